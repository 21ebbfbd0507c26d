/*
 * Tests drive the paper and author dialogs and the main window's paper commands against one
 * library, opened in initTestCase, where a journal and a publisher are also added. Modal dialogs
 * never run: RunAuthorEditor and RunPaperEditor are replaced by lambdas that fill fields, press
 * keys and return the dialog's result. FPrompts records the messages shown and hands out queued
 * answers and file names, so a test clears its Shown list before the action whose messages it
 * compares. All slots share the same data module and folder, so the papers one slot writes are
 * still there in the next.
 */
#include "LibraryFixture.h"
#include "TestFiles.h"
#include "editors/AuthorEditor.h"
#include "editors/PaperEditor.h"
#include "library/DataModule.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainWindow.h"
#include "records/TypeCodes.h"
#include "shell/Options.h"
#include "shell/Config.h"
#include "shell/PaperFiles.h"

#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// The paper and author editors, and the paper commands of the real window on a real library.
class TestPaperEditor : public QObject, private TLibraryFixture
{
    Q_OBJECT

    int FJournal = 0;
    int FPublisher = 0;

    // An author editor answer: the names typed, then Enter or Ctrl+Enter.
    static std::function<int(TfrmEditorAuthor &, TModifyMode)> Typing(QStringList names, bool more = false)
    {
        return [names, more](TfrmEditorAuthor &editor, TModifyMode mode) mutable {
            // Prepare clears the fields, so names set before it would be lost; authorEditor shows
            // the leftover text being cleared.
            editor.Prepare(mode);
            // value() gives an empty string for a missing index, so a list with one name leaves
            // the last name blank.
            editor.FirstEdit()->setText(names.value(0));
            editor.LastEdit()->setText(names.value(1));
            // The key goes to the dialog itself, not to a field; with Ctrl it asks for one more
            // author.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, more ? Qt::ControlModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(&editor, &enter);
            return editor.result();
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed open stops every later slot, since they all read and write this library.
        QVERIFY(OpenLibrary());
        FJournal = AddJournal(QStringLiteral("Wear"), u'J');
        FPublisher = AddJournal(QStringLiteral("Springer"), u'P');
    }

    // "Ok" needs a title, a whole-number year and an author; "Cancel" always closes.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("author");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("complete") << QStringLiteral("Friction") << QStringLiteral("2012") << true << true;
        QTest::newRow("no author") << QStringLiteral("Friction") << QStringLiteral("2012") << false << false;
        QTest::newRow("no title") << QString() << QStringLiteral("2012") << true << false;
        QTest::newRow("no year") << QStringLiteral("Friction") << QString() << true << false;
        // Trailing letters make the year refused like an empty one.
        QTest::newRow("year not a number") << QStringLiteral("Friction") << QStringLiteral("2012a") << true << false;
    }

    // The fields take what the library's columns hold, no more: a title typed longer is cut as it is typed.
    void fieldsTakeTheirColumnsWidths()
    {
        TfrmPaper editor(*FConfig, *FDm, FPrompts);
        editor.SetValues(TPaperRecord {});
        QLineEdit *title = editor.Field(QStringLiteral("Title"));
        // Typing 260 characters one by one lets maxLength cut the text, which the compare then
        // checks against the column width.
        QTest::keyClicks(title, QString(260, u'x'));
        QCOMPARE(title->text().size(), ColumnWidth::Title);
        QCOMPARE(editor.Field(QStringLiteral("Volume"))->maxLength(), ColumnWidth::Volume);
        QCOMPARE(editor.Field(QStringLiteral("PageEnd"))->maxLength(), ColumnWidth::Page);
        QCOMPARE(editor.Field(QStringLiteral("DOI"))->maxLength(), ColumnWidth::Link);
    }

    void requiredFields()
    {
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(bool, author);
        QFETCH(bool, accepted);
        TfrmPaper editor(*FConfig, *FDm, FPrompts);
        editor.SetValues(TPaperRecord {});
        editor.Field(QStringLiteral("Title"))->setText(title);
        editor.Field(QStringLiteral("Year"))->setText(year);
        if (author) {
            editor.RunAuthorEditor = Typing({QStringLiteral("I."), QStringLiteral("Ivanov")});
            editor.ModifyAuthor(TModifyMode::mmNew);
        }
        // The dialog is shown before accept so accept acts on a visible dialog.
        editor.show();
        // Earlier messages are dropped so only those from accept are compared.
        FPrompts.Shown.clear();
        editor.accept();
        // On refusal the dialog stays open and its result is not Accepted.
        QCOMPARE(editor.result() == QDialog::Accepted, accepted);
        QCOMPARE(FPrompts.Messages(),
            accepted ? QStringList() : QStringList {QStringLiteral("Please fill requred fields!")});
    }

    // The author editor: Ctrl+Enter asks for one more author (only for a new one), "Replace" swaps the names.
    void authorEditor()
    {
        TfrmEditorAuthor editor;
        editor.FirstEdit()->setText(QStringLiteral("left over"));
        editor.Prepare(TModifyMode::mmNew);
        QVERIFY(editor.FirstEdit()->text().isEmpty());
        QVERIFY(!editor.OneMoreButton()->isHidden());
        QVERIFY(editor.StaticTip()->text().contains(
            QStringLiteral("Press <Ctrl+Enter> to save author and add another one.")));
        editor.FirstEdit()->setText(QStringLiteral("Smith,"));
        editor.LastEdit()->setText(QStringLiteral("John"));
        // "Smith," with its trailing comma becomes "Smith" once swapped.
        editor.Replace();
        QCOMPARE(editor.FirstEdit()->text(), QStringLiteral("John"));
        QCOMPARE(editor.LastEdit()->text(), QStringLiteral("Smith"));
        // The key is sent to the last-name field and still reaches the dialog's Ctrl+Enter
        // handling.
        QTest::keyClick(editor.LastEdit(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(editor.Continue);
        QCOMPARE(editor.result(), int(QDialog::Accepted));

        // The same dialog is reused; Prepare alone resets the button and tip for edit mode.
        editor.Prepare(TModifyMode::mmEdit);
        QVERIFY(editor.OneMoreButton()->isHidden());
        QCOMPARE(editor.StaticTip()->text(), QStringLiteral("Press <Enter> to finish input and save data."));
        QTest::keyClick(editor.FirstEdit(), Qt::Key_Return, Qt::ControlModifier); // acts as Enter here
        QVERIFY(!editor.Continue);
    }

    // "Add" with Ctrl+Enter adds the author and asks again; Enter adds the second and stops. Names are
    // trimmed. "Delete" takes the author out of the library at once, even when the editor is then cancelled.
    void authorsInThePaperEditor()
    {
        TPaperRecord paper;
        paper.JID = FJournal;
        paper.Title = QStringLiteral("Wear of coatings");
        paper.Year = 2010;
        // The author goes in with ID 0; the reload below must give it a positive id, which proves
        // the author row was written.
        paper.AuthorList = {{0, QStringLiteral("P."), QStringLiteral("Petrov")}};
        FDm->UpdatePaper(paper);
        TPapers loaded;
        FDm->PreparePaper(paper.ID);
        FDm->GetPapers(loaded);
        QVERIFY(loaded.front()->AuthorList.front().ID > 0);

        TfrmPaper editor(*FConfig, *FDm, FPrompts);
        editor.SetValues(*loaded.front());
        // Each answer is split on '|' into first and last name; the spaces test trimming.
        QStringList answers = {QStringLiteral(" A. | Smith "), QStringLiteral("B.|Jones")};
        int calls = 0;
        editor.RunAuthorEditor = [&](TfrmEditorAuthor &author, TModifyMode mode) {
            const QStringList names = answers.value(calls).split(u'|');
            // calls++ == 0 makes only the first answer use Ctrl+Enter, so the second stops the
            // loop and calls ends at 2.
            return Typing(names, calls++ == 0)(author, mode);
        };
        editor.ModifyAuthor(TModifyMode::mmNew);
        QCOMPARE(calls, 2);
        QTreeWidget *authors = editor.Authors();
        // Three rows: the stored Petrov plus the two added.
        QCOMPARE(authors->topLevelItemCount(), 3);
        QCOMPARE(authors->topLevelItem(1)->text(0), QStringLiteral("A."));
        QCOMPARE(authors->topLevelItem(1)->text(1), QStringLiteral("Smith"));
        QCOMPARE(authors->topLevelItem(2)->text(1), QStringLiteral("Jones"));

        // Petrov is selected and the confirmation is answered yes before deleting.
        authors->topLevelItem(0)->setSelected(true);
        FPrompts.SetNextAnswer(true);
        editor.DeleteAuthor();
        QCOMPARE(authors->topLevelItemCount(), 2);
        editor.reject();
        TPapers stored;
        FDm->PreparePaper(paper.ID);
        FDm->GetPapers(stored);
        // An empty list after cancelling shows Petrov's removal was written at once, while Smith
        // and Jones were never stored.
        QVERIFY(stored.front()->AuthorList.isEmpty());
    }

    // "Add file ..." moves the picked file into the library under the paper's name when the editor is read;
    // picking the paper's own library file keeps it.
    void addFile()
    {
        TPaperRecord paper;
        paper.JID = FJournal;
        paper.Title = QStringLiteral("Filed paper");
        paper.Volume = QStringLiteral("3");
        // The journal is loaded into the record because PaperFullPath builds the target from the
        // record.
        paper.Journal = FDm->GetJournal(FJournal);
        const QString picked = FDir->filePath(QStringLiteral("Downloads/fulltext.pdf"));
        QVERIFY(WriteTestFile(picked, "%PDF-1.4 full text"));
        TfrmPaper editor(*FConfig, *FDm, FPrompts);
        editor.SetValues(paper);
        FPrompts.SetNextFileName(picked);
        // The queued file name and answer are taken by PickFile's file dialog and move-or-copy
        // question.
        FPrompts.SetNextAnswer(false); // moved, not copied
        editor.PickFile();
        QCOMPARE(FConfig->GetOptions<TOtherOptions>().AttachFileAction(), TOtherOptions::afMove);
        QCOMPARE(
            FConfig->GetOptions<TPathOptions>().LastAddPaperFolder(), FDir->filePath(QStringLiteral("Downloads/")));
        editor.GetValues(paper);
        const QString target = PaperFullPath(FConfig->LibraryFolder(), paper);
        QVERIFY(paper.Local);
        QCOMPARE(ReadTestFile(target), QByteArray("%PDF-1.4 full text"));
        // The source being gone tells a move from a copy.
        QVERIFY(!QFileInfo::exists(picked));

        // The record read back, now marked Local, is loaded again before its own file is picked.
        editor.SetValues(paper);
        FPrompts.SetNextFileName(target);
        editor.PickFile();
        editor.GetValues(paper);
        QCOMPARE(ReadTestFile(target), QByteArray("%PDF-1.4 full text"));
    }

    // The window's commands: a new paper takes its type from the journal chosen (a patent in "Patents", a book
    // with a publisher) and the current year; a category of entries takes none; delete asks and reloads.
    void paperCommands()
    {
        TfrmMain window(*FConfig, *FDm, FPrompts);
        window.Start(true);
        window.Pages()->setCurrentIndex(TfrmMain::pgJournals);
        QAbstractItemModel *tree = window.JournalsTree()->model();
        QChar shownType;
        // shownType is read from the type combo before any edit, so it holds the type the editor
        // chose from the journal.
        window.RunPaperEditor = [&](TfrmPaper &editor) {
            shownType = QChar(PaperTypeCodes[std::size_t(editor.Types()->currentIndex())]);
            editor.Field(QStringLiteral("Title"))->setText(QStringLiteral("Added by hand"));
            editor.RunAuthorEditor = Typing({QStringLiteral("K."), QStringLiteral("Kim")});
            editor.ModifyAuthor(TModifyMode::mmNew);
            // accept is subject to the same required-field check, so title and author are filled
            // first.
            editor.accept();
            return editor.result() == QDialog::Accepted;
        };
        window.JournalsTree()->setCurrentIndex(tree->index(3, 0)); // "Patents"
        // Commands are looked up by name; trigger runs the same path as the menu.
        window.Commands()["PaperAdd"]->trigger();
        TPaperListModel &list = window.PaperModel(TfrmMain::pgJournals);
        TPaperRecord *added = list.Paper(list.rowCount() - 1);
        QCOMPARE(added->Title, QStringLiteral("Added by hand"));
        QCOMPARE(added->PType, QChar(u'P'));
        QCOMPARE(added->JID, 1);
        // An added paper takes the current year, as the title comment says.
        QCOMPARE(added->Year, QDate::currentDate().year());
        QVERIFY(added->ID > 0);
        QCOMPARE(shownType, QChar(u'P'));

        // Filtering by name makes the publisher current in the tree before the second add.
        window.JournalFinder()->setText(QStringLiteral("Springer"));
        window.Commands()["PaperAdd"]->trigger();
        // The second call overwrites shownType; the publisher gives a book.
        QCOMPARE(shownType, QChar(u'B'));

        FPrompts.Shown.clear();
        window.JournalsTree()->setCurrentIndex(tree->index(2, 0)); // "Proceedings": no journal of its own
        // Calling PaperAdd directly with a category selected shows the message instead of an
        // editor.
        window.PaperAdd();
        QCOMPARE(FPrompts.Messages(),
            QStringList {QStringLiteral("Choose the journal, publisher or conference of the new paper first.")});

        window.JournalFinder()->clear();
        // The filter is cleared and set again so the list shows Springer's paper added above.
        window.JournalFinder()->setText(QStringLiteral("Springer"));
        QCOMPARE(list.rowCount(), 1);
        // The delete confirmation is answered yes.
        FPrompts.SetNextAnswer(true);
        window.Commands()["PaperDelete"]->trigger();
        QCOMPARE(window.JournalsTree()->currentIndex().data().toString(), QStringLiteral("Springer"));
        // After the reload the tree stays on Springer and its list is empty.
        QCOMPARE(window.PaperModel(TfrmMain::pgJournals).rowCount(), 0);
    }
};

// QTEST_MAIN creates the application and runs the slots in order; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestPaperEditor)
#include "tst_papereditor.moc"
