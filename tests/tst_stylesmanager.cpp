/*
 * Tests the template composer, the styles manager and the main window's use of them, all on one
 * library that TLibraryFixture opens in initTestCase. The tests change that library and run in
 * declaration order, so later ones rely on earlier ones: windowTakesTheChosenStyle renames the
 * style that deleteThenCancelAndAddThenOk added. Styles reads the stored templates afresh, while
 * Style and Node find one by title in those records or in the manager's tree. Hooks such as
 * RunComposer, RunStylesManager and SetShowHelp let test code take the place of modal dialogs and
 * the help viewer.
 */
#include "LibraryFixture.h"
#include "library/DataModule.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainWindow.h"
#include "shell/Config.h"
#include "styles/StylesManager.h"
#include "styles/TemplateComposer.h"
#include "styles/Templater.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

// The template composer and the styles manager on a real library.
class TestStylesManager : public QObject, private TLibraryFixture
{
    Q_OBJECT

    TTemplates Styles()
    {
        // A fresh copy of the library's templates, so whatever the dialogs saved is seen.
        TTemplates styles;
        FDm->GetTemplates(styles);
        return styles;
    }

    // Returns a pointer into styles, valid only while that container lives, or null when no style
    // has the title.
    const TTemplateRecord *Style(const TTemplates &styles, const QString &title)
    {
        for (const auto &style : styles)
            if (style->Title == title)
                return style.get();
        return nullptr;
    }

    QTreeWidgetItem *Node(TfrmTemplate &manager, const QString &title)
    {
        // Searches every level of the tree for an exact title; value(0) gives null when none is
        // found.
        const QList<QTreeWidgetItem *> found = manager.Tree()->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(OpenLibrary()); }

    // The insert buttons: an element replaces the selection, brackets and codes wrap it; one blank follows.
    void insertButtons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // The codes wrap the six selected characters from 2, a blank follows, and the caret lands
        // at 4, right after the opening code.
        QTest::newRow("bold around a selection")
            << QStringLiteral("x Ivanov y") << 2 << 6 << 20 << QStringLiteral("x \\b Ivanov\\b0  y") << 4;
        // With nothing selected, a block is an empty pair of brackets with the caret between them
        // at 1.
        QTest::newRow("empty block") << QString() << 0 << 0 << 4 << QStringLiteral("[] ") << 1;
        // The element replaces the 3 characters from 2; its blank plus the blank already there
        // leave two blanks, and the caret is at 5, right after %pt.
        QTest::newRow("element replaces")
            << QStringLiteral("a old b") << 2 << 3 << 7 << QStringLiteral("a %pt  b") << 5;
        QTest::newRow("strike") << QStringLiteral("t") << 0 << 1 << 22 << QStringLiteral("\\strike t\\strike0 ") << 7;
        // At the end of the text the element and its blank are appended, and the caret is at 4,
        // after %fn.
        QTest::newRow("authors at the end") << QStringLiteral("x") << 1 << 0 << 1 << QStringLiteral("x%fn ") << 4;
    }

    void insertButtons()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, tag);
        QFETCH(QString, result);
        QFETCH(int, caret);
        // Works on the text and selection alone, so no dialog is needed.
        const TInsertion done = InsertElement(text, start, length, tag);
        QCOMPARE(done.Text, result);
        QCOMPARE(done.Caret, caret);
    }

    // The preview formats the demo paper; a book switches the demo container; invalid text says so; saving
    // validates.
    void composer()
    {
        TfrmCreateMask composer(FPrompts);
        // Bracketed parts are blocks; the issue block prints (1-2) here because the demo issue is
        // not empty.
        composer.SetTemplate(QStringLiteral("%fn, %ja %jv [(%ji)] (%jy) %pe."));
        composer.Types()->setCurrentIndex(0);
        composer.Pages()->setCurrentIndex(1);
        QCOMPARE(
            composer.PreviewText(), QStringLiteral("[1] I. Ivanov, P. Petrov, App. Phys. Lett. 512 (1-2) (2012) 147."));
        composer.SetTemplate(QStringLiteral("\\b %pt\\b0"));
        // Formats the preview again after a change of template or type.
        composer.ParseTestTemplate();
        QCOMPARE(composer.PreviewText(), QStringLiteral("[1] New impressive results"));
        // Switching to Book changes the demo record: the field read as Abbreviation holds a
        // publisher and is labelled Publisher, and the city is filled.
        composer.Types()->setCurrentIndex(1); // Book
        composer.ParseTestTemplate();
        QCOMPARE(composer.Demo(QStringLiteral("Abbreviation"))->text(), QStringLiteral("AIP Publishing"));
        QCOMPARE(composer.Demo(QStringLiteral("City"))->text(), QStringLiteral("San-Diego"));
        QCOMPARE(composer.DemoLabel(QStringLiteral("Abbreviation"))->text(), QStringLiteral("Publisher"));
        composer.SetTemplate(QStringLiteral("[%jv]"));
        composer.ParseTestTemplate();
        // A template that fails validation shows this text instead of a preview.
        QCOMPARE(composer.PreviewText(), QStringLiteral("Template error!"));

        // A year typed half-way is told above the preview, never in a box; a whole one formats again.
        FPrompts.Shown.clear();
        composer.SetTemplate(QStringLiteral("%pt (%jy)"));
        QLineEdit *year = composer.Demo(QStringLiteral("Year"));
        year->setFocus();
        year->selectAll();
        // selectAll and then typing replace the whole year with 19x. The composer reports it in
        // its problem line and empties the preview, without showing a prompt.
        QTest::keyClicks(year, QStringLiteral("19x"));
        QCOMPARE(FPrompts.Shown.size(), 0);
        QCOMPARE(composer.PreviewProblem(), QStringLiteral("\"19x\" is not a valid year"));
        QCOMPARE(composer.PreviewText(), QString());
        // One backspace removes the x, and 99 completes 1999, which clears the problem and formats
        // the preview again.
        QTest::keyClick(year, Qt::Key_Backspace);
        QTest::keyClicks(year, QStringLiteral("99"));
        QCOMPARE(composer.PreviewProblem(), QString());
        QCOMPARE(composer.PreviewText(), QStringLiteral("[1] New impressive results (1999)"));

        // The Help page says what each element stands for, and the rule of blocks.
        const QString help = composer.findChild<QTextEdit *>(QStringLiteral("HelpText"))->toPlainText();
        // The help text is compared piece by piece, line breaks and trailing blanks included.
        QVERIFY(help.contains(QStringLiteral("%fn - First name, Last name\n")));
        QVERIFY(help.contains(QStringLiteral("%jy  - year\n")));
        QVERIFY(help.endsWith(QStringLiteral("Only single element could be inside of the block. If element value is \n"
                                             "empty, the block will not be shown. ")));

        composer.SetTemplate(QStringLiteral("[%jv]"));
        // Shown so that the dialog staying visible after a failed save can be checked.
        composer.show();
        FPrompts.Shown.clear();
        // An invalid template gives one message and keeps the dialog open; a valid one then closes
        // it as accepted.
        composer.SaveMask();
        QCOMPARE(FPrompts.Messages(), QStringList {QStringLiteral("Wrong template format!")});
        QVERIFY(composer.isVisible());
        composer.SetTemplate(QStringLiteral("%pt, %jy."));
        composer.SaveMask();
        QCOMPARE(composer.result(), int(QDialog::Accepted));
    }

    // No style of the active title: nothing chosen, and "Ok" asks for one. A field of an unknown type reads
    // "Paper".
    void openingAndChoosing()
    {
        TTemplates styles = Styles();
        QVERIFY(!styles.empty());
        // The field of type Q is added only to the copy in memory; the library is not changed.
        styles.front()->Fields.append({0, u'Q', QStringLiteral("%pt")});
        TfrmTemplate manager(*FDm, FPrompts);
        // No style has this title, so nothing is chosen.
        manager.FillList(styles, QStringLiteral("No such style"));
        QVERIFY(manager.LastTemplateTitle().isEmpty());
        QTreeWidgetItem *first = manager.Tree()->topLevelItem(0);
        // The added field is the first style's last child, and its type column reads Paper.
        QCOMPARE(first->child(first->childCount() - 1)->text(1), QStringLiteral("Paper"));
        manager.show();
        FPrompts.Shown.clear();
        manager.accept();
        QCOMPARE(FPrompts.Messages(), QStringList {QStringLiteral("Please select template!")});
        // Choosing a field chooses its style: the title becomes that of the parent row.
        manager.Tree()->setCurrentItem(first->child(0));
        QCOMPARE(manager.LastTemplateTitle(), first->text(0));
    }

    // The help pages' account of templates is the program's: every element they show is one the composer
    // accepts, every element is shown, and their example is a valid template.
    void helpPagesMatchTheProgram()
    {
        // The help page is found relative to the fixtures folder whose path VARNEL_FIXTURES gives.
        QFile file(QStringLiteral(VARNEL_FIXTURES "/../../docs/help/index.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        // The section runs from the heading with id context-304 to the first Template Parameters
        // after it; both must be found, in that order.
        const qsizetype from = page.indexOf(QStringLiteral("<h2 id=\"context-304\">"));
        const qsizetype to = page.indexOf(QStringLiteral("Template Parameters"), from);
        QVERIFY(from >= 0 && to > from);
        const QString section = page.mid(from, to - from);
        QStringList shown;
        static const QRegularExpression element(QStringLiteral("%([A-Za-z]+)"));
        for (const QRegularExpressionMatch &match : element.globalMatch(section)) {
            // Each element the section shows must be a known name in any case; names are collected
            // in lower case.
            QVERIFY2(TTemplater::ElementNames().contains(match.captured(1), Qt::CaseInsensitive),
                qPrintable(match.captured(0)));
            shown << match.captured(1).toLower();
        }
        // In the other direction, every known element must appear in the section.
        for (const QString &name : TTemplater::ElementNames())
            QVERIFY2(shown.contains(name), qPrintable(name));
        // The example is the text of the code element just before prints; the pattern stops at the
        // first <, and the template must validate as ErFine.
        static const QRegularExpression example(QStringLiteral("so <code>([^<]+)</code> prints"));
        const QString text = example.match(section).captured(1);
        QVERIFY(!text.isEmpty());
        TTemplater templater;
        QCOMPARE(templater.ValidateTemplate(text), TErrorType::ErFine);
    }

    // "&Help" opens the styles topic, the composer's "Help" the composer's.
    void helpTopics()
    {
        TfrmTemplate manager(*FDm, FPrompts);
        QList<int> shown;
        // Help requests are recorded rather than opened.
        manager.SetShowHelp([&shown](int context) { shown << context; });
        // Every button below the manager labelled Help or &Help is clicked, the composer's
        // included, so two topics are recorded.
        for (QPushButton *button : manager.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("&Help") || button->text() == QStringLiteral("Help"))
                button->click();
        // Sorted because the click order follows findChildren rather than the expected order.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, QList<int>({303, 304}));
    }

    // A deletion reaches the library at once, whatever the dialog's end; a new style saved with "Ok" is the
    // chosen one, fields and all.
    void deleteThenCancelAndAddThenOk()
    {
        TfrmTemplate manager(*FDm, FPrompts);
        manager.FillList(Styles(), QStringLiteral("Thin Solid Films"));
        QCOMPARE(manager.LastTemplateTitle(), QStringLiteral("Thin Solid Films"));
        QTreeWidgetItem *style = Node(manager, QStringLiteral("Thin Solid Films"));
        const int fields = style->childCount();
        QVERIFY(fields > 0);
        // A field of the style is selected and the confirmation answered yes, so Delete removes it
        // from the library before the dialog ends.
        manager.Tree()->setCurrentItem(style->child(0));
        FPrompts.SetNextAnswer(true);
        manager.Delete();
        manager.reject();
        // The temporary from Styles lives until the end of this statement, so the pointer from
        // Style is still valid; the style now has one field fewer.
        QCOMPARE(Style(Styles(), QStringLiteral("Thin Solid Films"))->Fields.size(), fields - 1);

        // Refilled from the library, since the deletion changed the stored styles.
        manager.FillList(Styles(), QStringLiteral("Thin Solid Films"));
        FPrompts.SetNextInput(QStringLiteral("My journal style"));
        manager.AddStyle();
        QCOMPARE(manager.LastTemplateTitle(), QStringLiteral("My journal style"));
        // Runs in place of the modal composer: it saves a template with type index 1 and returns
        // whether the composer accepted.
        manager.RunComposer = [](TfrmCreateMask &composer) {
            composer.SetTemplate(QStringLiteral("%ln %pt (%jy)"));
            composer.Types()->setCurrentIndex(1);
            composer.SaveMask();
            return composer.result() == QDialog::Accepted;
        };
        manager.AddField();
        // Shown so that accept ends the dialog as Ok would; the new style is saved with its field.
        manager.show();
        manager.accept();
        const TTemplates saved = Styles();
        const TTemplateRecord *added = Style(saved, QStringLiteral("My journal style"));
        QVERIFY(added);
        // The new style gets the numbering format [%d], and type index 1 is stored as field type
        // B.
        QCOMPARE(added->NumFormat, QStringLiteral("[%d]"));
        QCOMPARE(added->Fields.size(), 1);
        QCOMPARE(added->Fields.front().TType, QChar(u'B'));
        QCOMPARE(added->Fields.front().Value, QStringLiteral("%ln %pt (%jy)"));
    }

    // Several styles changed: the window makes the chosen style active under its new title.
    void windowTakesTheChosenStyle()
    {
        // A main window over the same config and library, started before its command is triggered.
        TfrmMain window(*FConfig, *FDm, FPrompts);
        window.Start(true);
        window.RunStylesManager = [this](TfrmTemplate &manager) {
            // Looked up before any rename; afterwards the renamed style is found by its new title.
            QTreeWidgetItem *mine = Node(manager, QStringLiteral("My journal style"));
            manager.Tree()->setCurrentItem(Node(manager, QStringLiteral("Thin Solid Films")));
            FPrompts.SetNextInput(QStringLiteral("Thin Films Renamed"));
            manager.ModifyTemplate();
            manager.Tree()->setCurrentItem(mine);
            FPrompts.SetNextInput(QStringLiteral("Mine"));
            manager.ModifyTemplate();
            manager.Tree()->setCurrentItem(Node(manager, QStringLiteral("Thin Films Renamed")));
            // The renamed style is chosen last, so it is the one the window has to take.
            manager.accept();
            return manager.result() == QDialog::Accepted;
        };
        // The command runs the manager through RunStylesManager; afterwards the templater, the
        // stored options and the library all show the new titles.
        window.Commands()["DatabaseSelectTemplate"]->trigger();
        QCOMPARE(window.Templater().Template()->Title, QStringLiteral("Thin Films Renamed"));
        QCOMPARE(FConfig->GetOptions<TLastOptions>().LastTemplateTitle(), QStringLiteral("Thin Films Renamed"));
        QVERIFY(Style(Styles(), QStringLiteral("Mine")));
    }
};

QTEST_MAIN(TestStylesManager)
#include "tst_stylesmanager.moc"
