#include "LibraryFixture.h"
#include "TestPdfs.h"
#include "TestFiles.h"
#include "TestRecords.h"
#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "library/SearchForm.h"
#include "mainwindow/Commands.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "csl/CslStyle.h"
#include "exchange/BibFiles.h"
#include "styles/CslStyleChooser.h"
#include "shell/Options.h"
#include "shell/Config.h"
#include "shell/IniFile.h"
#include "viewer/PdfViewer.h"
#include "views/PaperCells.h"
#include "web/LocalStatus.h"

#include <QAction>
#include <QProcess>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPdfDocument>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// The real window on a real library in a temporary data folder.
class TestMainWindow : public QObject, private TLibraryFixture
{
    Q_OBJECT

    int FCarbon = 0;
    int FGraphene = 0;

    int AddPaper(int jid, const QString &title, const QString &last)
    {
        TPaperRecord paper;
        paper.JID = jid;
        paper.PType = u'J';
        paper.Title = title;
        paper.Volume = QStringLiteral("50");
        paper.AuthorList = {{0, QStringLiteral("I."), last}};
        FDm->UpdatePaper(paper);
        return paper.ID;
    }

    // The chosen references printed to a PDF file, as the text of its first page.
    QString PrintedText(TfrmMain &window)
    {
        const QString pdf = FDir->filePath(QStringLiteral("printed.pdf"));
        QFile::remove(pdf);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        window.PrintReferences(printer);
        QPdfDocument document;
        return document.load(pdf) == QPdfDocument::Error::None ? document.getAllText(0).text() : QString();
    }

    std::unique_ptr<TfrmMain> Window()
    {
        auto window = std::make_unique<TfrmMain>(*FConfig, *FDm, FPrompts);
        window->Start(true);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(OpenLibrary());
        FCarbon = AddJournal(QStringLiteral("Carbon"));
        AddJournal(QStringLiteral("Elsevier"), u'P');
        FGraphene = AddPaper(FCarbon, QStringLiteral("Graphene growth"), QStringLiteral("Ivanov"));
        AddPaper(FCarbon, QStringLiteral("Nanotube wear"), QStringLiteral("Petrov"));
        AddPaper(FCarbon, QStringLiteral("Graphite films"), QStringLiteral("Smith"));
    }

    // Settings that cannot be written (a folder stands under the settings file's name): the window starts, is
    // used and closes with the settings it has, each failed write handed to the program's handler, never thrown.
    void unwritableSettings()
    {
        QTemporaryDir dir;
        TConfig config(dir.filePath(QStringLiteral("prog")), dir.filePath(QStringLiteral("data")));
        QVERIFY(QDir().mkpath(config.IniFile().FileName()));
        int failures = 0;
        TIniFile::SetWriteFailureHandler([&failures](const QString &) { ++failures; });
        const auto forget = qScopeGuard([] { TIniFile::SetWriteFailureHandler({}); });
        try {
            auto window = std::make_unique<TfrmMain>(config, *FDm, FPrompts);
            window->Start(true);
            window->show();
            window->Commands()["NumberArabicDotActn"]->trigger();
            window->close();
        } catch (const EVarnelError &error) {
            QFAIL(qPrintable(error.Message()));
        }
        QVERIFY(failures > 0);
    }

    // A first start selects nothing; the finder, the selection flows and the page rules then work on the library.
    void firstStartAndSelections()
    {
        auto window = Window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Varnel"));
        QCOMPARE(window->objectName(), QStringLiteral("TfrmMain"));
        // No INI file yet: the default place and size, the normal layout everywhere, the default style.
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->geometry()), qPrintable(QStringLiteral("%1x%2 screen").arg(available.width()).arg(available.height())));
        QCOMPARE(window->width(), std::min(900, available.width() - 16));
        for (int page = 0; page < 3; ++page)
            QVERIFY(!window->WideMode(page) && window->PdfSheet(page));
        QCOMPARE(window->Ribbon()->Templates()->currentText(), QStringLiteral("Thin Solid Films"));
        QCOMPARE(window->Templater().Template()->Title, QStringLiteral("Thin Solid Films"));
        QAbstractItemModel *journals = window->JournalsTree()->model();
        QCOMPARE(journals->rowCount(), 5);
        QCOMPARE(journals->index(0, 0, journals->index(0, 0)).data().toString(), QStringLiteral("Carbon"));
        QCOMPARE(journals->index(0, 0, journals->index(1, 0)).data().toString(), QStringLiteral("Elsevier"));
        QCOMPARE(window->PaperModel(TfrmMain::pgJournals).rowCount(), 0);

        window->JournalFinder()->setText(QStringLiteral("carb"));
        QCOMPARE(window->PaperModel(TfrmMain::pgJournals).rowCount(), 3);
        QCOMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("Graphene growth"));
        QVERIFY(window->CitationGroup()->isEnabled());
        QVERIFY(window->JournalGroup()->isEnabled());

        // A category disables the paper commands; another page enables them; back on the journals page they
        // are as the selection left them.
        window->JournalsTree()->setCurrentIndex(journals->index(0, 0));
        QVERIFY(!window->CitationGroup()->isEnabled());
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        QVERIFY(window->CitationGroup()->isEnabled());
        QVERIFY(!window->JournalGroup()->isEnabled());
        window->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        QVERIFY(!window->CitationGroup()->isEnabled());

        // Search page.
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        window->SearchField(QStringLiteral("Title"))->setText(QStringLiteral("Graph"));
        window->DatabaseSearch();
        QCOMPARE(window->PaperModel(TfrmMain::pgSearch).rowCount(), 2);
        QCOMPARE(window->InfoPanel(TfrmMain::pgSearch)->TitleLabel()->text(), QStringLiteral("Graphene growth"));

        // Quick search on the active list, with its wrap.
        window->LocatePaper(QStringLiteral("graph"), false);
        QCOMPARE(window->ActivePaperList()->currentIndex().row(), 0);
        window->LocatePaper(QStringLiteral("graph"), true);
        QCOMPARE(window->ActivePaperList()->currentIndex().row(), 1);
        window->LocatePaper(QStringLiteral("graph"), true);
        QCOMPARE(window->ActivePaperList()->currentIndex().row(), 0);

        // A finished download marks the paper in every list showing it.
        QCoreApplication::postEvent(window.get(), new TLocalStatusEvent({FGraphene, true}));
        QCoreApplication::sendPostedEvents(window.get());
        QVERIFY(window->PaperModel(TfrmMain::pgSearch).Paper(0)->Local);

        // The "Downloads" ribbon tab shows the downloads page; another tab brings the last page back.
        window->Ribbon()->setCurrentIndex(1);
        QCOMPARE(window->Pages()->currentIndex(), int(TfrmMain::pgDownloads));
        window->Ribbon()->setCurrentIndex(0);
        QCOMPARE(window->Pages()->currentIndex(), int(TfrmMain::pgSearch));

        // Back to Carbon for the next start; closing writes the column layouts.
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        window->JournalFinder()->clear();
        window->JournalFinder()->setText(QStringLiteral("carb"));
        window->PaperList(TfrmMain::pgJournals)->setCurrentIndex(window->PaperModel(TfrmMain::pgJournals).index(2, 0));
        window->close();
        QVERIFY(
            ReadTestFile(FConfig->GetSystemFileName(TVarnelSystemFile::sfColumnsStore)).contains("[COLUMNS_JOURNALS]"));
    }

    // The header menu: checked for the shown columns, "Journal" and "No" on the groups list only; choosing
    // "Pages" removes the column and rewrites the layouts at once, choosing it again adds it at the end.
    void headerMenu()
    {
        auto window = Window();
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        window->SyncHeaderMenu();
        const auto entry = [&window](const QString &caption) {
            for (QAction *action : window->HeaderMenu()->actions())
                if (action->text() == caption)
                    return action;
            return static_cast<QAction *>(nullptr);
        };
        QVERIFY(entry(QStringLiteral("Pages"))->isChecked());
        QVERIFY(!entry(QStringLiteral("Journal"))->isVisible());
        QVERIFY(!entry(QStringLiteral("No"))->isVisible());
        window->HeaderMenuClick(97);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        QCOMPARE(model.ColumnOfTag(97), -1);
        QVERIFY(!entry(QStringLiteral("Pages"))->isChecked());
        // All three sections are written at once; the journals section has one column fewer.
        TColumns saved(FConfig->GetSystemFileName(TVarnelSystemFile::sfColumnsStore));
        saved.Load(TColumns::JournalsSection);
        QCOMPARE(saved.Count(), model.columnCount());
        for (int i = 0; i < saved.Count(); ++i)
            QVERIFY(saved.GetColumn(i).Tag != 97);
        QVERIFY(
            ReadTestFile(FConfig->GetSystemFileName(TVarnelSystemFile::sfColumnsStore)).contains("[COLUMNS_GROUPS]"));
        window->HeaderMenuClick(97);
        QCOMPARE(model.ColumnOfTag(97), model.columnCount() - 1);
        QCOMPARE(model.headerData(model.columnCount() - 1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Pages"));
        window->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        window->SyncHeaderMenu();
        QVERIFY(entry(QStringLiteral("Journal"))->isVisible() && entry(QStringLiteral("Journal"))->isChecked());
        QVERIFY(entry(QStringLiteral("No"))->isVisible() && entry(QStringLiteral("No"))->isChecked());
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
    }

    // A second start brings back the page, the journal and the paper.
    void restartRestoresSelections()
    {
        auto window = Window();
        QCOMPARE(window->Pages()->currentIndex(), int(TfrmMain::pgJournals));
        const QModelIndex journal = window->JournalsTree()->currentIndex();
        QCOMPARE(journal.data().toString(), QStringLiteral("Carbon"));
        QCOMPARE(window->PaperList(TfrmMain::pgJournals)->currentIndex().row(), 2);
        QCOMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(),
            window->PaperModel(TfrmMain::pgJournals).Paper(2)->Title);
    }

    // Moving one splitter brings back that splitter alone at the next start; the others keep their places.
    void splittersRestored()
    {
        TWindowOptions &options = FConfig->GetOptions<TWindowOptions>();
        const int search = options.SplitterS();
        options.SetSplitterJ(65); // as the last run left it
        {
            auto window = Window();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        QVERIFY2(std::abs(options.SplitterJ() - 65) <= 1, qPrintable(QString::number(options.SplitterJ())));
        QVERIFY2(std::abs(options.SplitterS() - search) <= 1, qPrintable(QString::number(options.SplitterS())));
    }

    // A start whose argument is a citation file imports it and selects its paper instead of the last one.
    void startWithACitationFile()
    {
        const QString file = FDir->filePath(QStringLiteral("new.ris"));
        QVERIFY(WriteTestFile(file, "TY  - JOUR\r\nT1  - Diamond coatings\r\nJO  - Carbon\r\nER  - \r\n"));
        TfrmMain window(*FConfig, *FDm, FPrompts);
        TStartupRequest request;
        request.ImportFile = file;
        window.Start(true, request);
        QCOMPARE(window.JournalsTree()->currentIndex().data().toString(), QStringLiteral("Carbon"));
        QCOMPARE(window.InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("Diamond coatings"));
    }

    // Every command has its place, caption, shortcut and screen tip; one with no work behind it yet is shown
    // but cannot be chosen (the download ordering buttons never can).
    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group"); // "tab/group" on the ribbon, empty for a command without a button
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("read") << QStringLiteral("PaperRead") << QStringLiteral("Content/Citation")
                              << QStringLiteral("&Read") << QStringLiteral("Shift+Return")
                              << QStringLiteral("Open selected paper in the external PDF Viewer") << true;
        QTest::newRow("delete journal in the drop-down")
            << QStringLiteral("JournalDelete") << QStringLiteral("Content/Journal") << QStringLiteral("&Delete journal")
            << QStringLiteral("") << QStringLiteral("all sub-entries will be deleted") << false;
        QTest::newRow("copy") << QStringLiteral("PaperCopyRef") << QStringLiteral("Content/Export")
                              << QStringLiteral("&Copy") << QStringLiteral("Ctrl+C")
                              << QStringLiteral("Copy formatted reference to clipboard") << true;
        QTest::newRow("export ris") << QStringLiteral("FileSaveRIS") << QStringLiteral("Content/Export")
                                    << QStringLiteral("Export &RIS ...") << QStringLiteral("Ctrl+S")
                                    << QStringLiteral("Export selected entries") << true;
        QTest::newRow("word") << QStringLiteral("WordPaste") << QStringLiteral("Content/Export")
                              << QStringLiteral("&Word") << QStringLiteral("")
                              << QStringLiteral("Paste selected papers as citations") << true;
        QTest::newRow("favorites") << QStringLiteral("PaperAddToFavorites") << QStringLiteral("Content/Manage group")
                                   << QStringLiteral("F&avorites") << QStringLiteral("Ctrl+0")
                                   << QStringLiteral("Add selected entry to Favorites") << true;
        QTest::newRow("wide") << QStringLiteral("actViewMode") << QStringLiteral("Content/View")
                              << QStringLiteral("&Wide") << QStringLiteral("")
                              << QStringLiteral("Toggle layout  between normal/wide screen") << true;
        QTest::newRow("uncheck") << QStringLiteral("actTreeUncheckAll") << QStringLiteral("Content/Citation")
                                 << QStringLiteral("&UnCheck") << QStringLiteral("")
                                 << QStringLiteral("UnCheck all items") << true;
        QTest::newRow("quick search") << QStringLiteral("actFastSearch") << QStringLiteral("Tools/Search")
                                      << QStringLiteral("&In active\nlist") << QStringLiteral("F3")
                                      << QStringLiteral("(F3)") << true;
        QTest::newRow("download order") << QStringLiteral("DwnlUp") << QStringLiteral("Downloads/Organize")
                                        << QStringLiteral("&Up") << QStringLiteral("")
                                        << QStringLiteral("Move the selected download up") << false;
        QTest::newRow("exit") << QStringLiteral("FileExit") << QStringLiteral("Tools/Program") << QStringLiteral("E&xit")
                              << QStringLiteral("Ctrl+Q") << QStringLiteral("Close Varnel") << true;
        QTest::newRow("first is last") << QStringLiteral("DwnlLast") << QStringLiteral("Downloads/Organize")
                                       << QStringLiteral("&First") << QStringLiteral("") << QStringLiteral("") << false;
        QTest::newRow("clear downloads") << QStringLiteral("DwnlClear") << QStringLiteral("Downloads/List")
                                         << QStringLiteral("&Clear") << QStringLiteral("")
                                         << QStringLiteral("Clear the list of downloads") << true;
        QTest::newRow("update database") << QStringLiteral("DBUpdate") << QStringLiteral("Tools/Database")
                                         << QStringLiteral("&Update") << QStringLiteral("")
                                         << QStringLiteral("Make a backup first!") << true;
        QTest::newRow("help") << QStringLiteral("Help") << QStringLiteral("Help/Help")
                              << QStringLiteral("&Help content") << QStringLiteral("F1") << QStringLiteral("") << true;
        QTest::newRow("groups page") << QStringLiteral("acGroupShow") << QStringLiteral("") << QStringLiteral("Groups")
                                     << QStringLiteral("Ctrl+Alt+G") << QStringLiteral("") << true;
        QTest::newRow("never shown") << QStringLiteral("TemplateEdit") << QStringLiteral("") << QStringLiteral("Edit")
                                     << QStringLiteral("") << QStringLiteral("") << false;
    }

    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, tip);
        QFETCH(bool, enabled);
        auto window = Window();
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch); // the page rules apply last
        QAction *command = window->Commands().Get(name);
        QCOMPARE(command->iconText(), QString(caption).replace(QLatin1String("\\n"), QLatin1String("\n")));
        QCOMPARE(command->shortcut().toString(QKeySequence::PortableText), shortcut);
        QVERIFY2(command->toolTip().contains(tip), qPrintable(command->toolTip()));
        QCOMPARE(command->isEnabled(), enabled);
        if (group.isEmpty())
            return;
        const QStringList place = group.split(QLatin1Char('/'));
        QWidget *box = window->Ribbon()->Group(place[0], place[1]);
        QVERIFY(box);
        bool placed = false;
        for (QToolButton *button : box->findChildren<QToolButton *>()) {
            placed = placed || button->defaultAction() == command;
            if (button->menu())
                placed = placed || button->menu()->actions().contains(command);
        }
        QVERIFY(placed);
    }

    // The commands of this window at work: the tree walk of Ctrl+Right, the wide layout, "Go to Journal", the
    // statistics, the help pages at their anchors, the database update and the journal panel's "Copy".
    void commandsAtWork()
    {
        FDm->AddGroup(QStringLiteral("Reading"), 0);
        TGroups groups;
        FDm->GetGroups(groups);
        TPapers papers;
        FDm->PreparePaperJID(FCarbon);
        FDm->GetPapers(papers, false);
        papers.resize(2);
        // "Reading" (a new group outside any folder) comes before "Favorites" in the tree.
        const auto byTitle = [&groups](const QString &title) {
            return (*std::find_if(groups.begin(), groups.end(), [&title](const auto &g) {
                return g->Title == title;
            }))->ID;
        };
        FDm->AddToGroup(byTitle(QStringLiteral("Reading")), papers);
        FConfig->GetOptions<TLastOptions>().SetLastGroup(byTitle(QStringLiteral("Favorites")));

        auto window = Window();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Pages()->setCurrentIndex(TfrmMain::pgGroups);
        QCOMPARE(window->GroupsTree()->currentIndex().data().toString(), QStringLiteral("Favorites"));
        QTest::keyClick(window->GroupsTree(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(window->GroupsTree()->currentIndex().data().toString(), QStringLiteral("Reading"));
        QCOMPARE(window->PaperList(TfrmMain::pgGroups)->currentIndex().row(), 0);
        QCOMPARE(window->InfoPanel(TfrmMain::pgGroups)->TitleLabel()->text(),
            window->PaperModel(TfrmMain::pgGroups).Paper(0)->Title);
        QTest::keyClick(window->GroupsTree(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(window->GroupsTree()->currentIndex().data().toString(), QStringLiteral("Favorites"));
        QTest::keyClick(window->GroupsTree(), Qt::Key_Left, Qt::ControlModifier);

        // The wide layout takes away the "View PDF" tab and shows the viewer beside the list; back to normal,
        // the tab comes back as the last one.
        window->Commands()["actViewMode"]->trigger();
        QVERIFY(window->WideMode(TfrmMain::pgGroups));
        QVERIFY(!window->PdfSheet(TfrmMain::pgGroups));
        QCOMPARE(window->DetailTabs(TfrmMain::pgGroups)->count(), 1);
        QVERIFY(window->Viewer(TfrmMain::pgGroups)->isVisible());
        window->Commands()["actViewMode"]->trigger();
        QTabWidget *tabs = window->DetailTabs(TfrmMain::pgGroups);
        QCOMPARE(tabs->indexOf(window->PdfSheet(TfrmMain::pgGroups)), tabs->count() - 1);
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("View PDF"));
        QVERIFY(window->Viewer(TfrmMain::pgGroups)->isVisibleTo(window->PdfSheet(TfrmMain::pgGroups)));

        // "Go to Journal" from the groups list.
        window->PaperMenu(TfrmMain::pgGroups)->actions().at(6)->trigger();
        QCOMPARE(window->Pages()->currentIndex(), int(TfrmMain::pgJournals));
        QCOMPARE(window->JournalsTree()->currentIndex().data().toString(), QStringLiteral("Carbon"));
        QCOMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(),
            window->PaperModel(TfrmMain::pgGroups).Paper(0)->Title);
        QStringList captions;
        for (QAction *entry : window->PaperMenu(TfrmMain::pgGroups)->actions())
            captions << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        QCOMPARE(captions,
            QStringLiteral(
                "Read|Copy as formatted text|Copy citation key|Copy BibTeX entry|Edit|Add to downloads|Go to Journal|-|"
                "Delete from Group|-|Delete")
                .split(QLatin1Char('|')));

        FPrompts.Shown.clear();
        window->Commands()["actDBStatistics"]->trigger();
        QCOMPARE(FPrompts.Messages().value(0), QStringLiteral("Database contents:\n\nJournals: 4\nPapers: 4"));

        // Help: without the pages the user is told; with them each context number has its anchor.
        window->Commands()["Help"]->trigger();
        QVERIFY(FPrompts.Messages().last().startsWith(QStringLiteral("The help pages were not found")));
        const QString help = FConfig->ProgramFolder() + QStringLiteral("help/index.html");
        QVERIFY(QDir().mkpath(FConfig->ProgramFolder() + QStringLiteral("help")));
        QVERIFY(QFile::copy(QStringLiteral(VARNEL_FIXTURES "/../../docs/help/index.html"), help));
        window->Commands()["actQuickStart"]->trigger();
        QCOMPARE(FPrompts.Opened.last(), QUrl::fromLocalFile(help).toString() + QStringLiteral("#context-60"));
        window->Commands()["Help"]->trigger();
        QCOMPARE(FPrompts.Opened.last(), QUrl::fromLocalFile(help).toString());
        const QByteArray pages = ReadTestFile(help);
        for (int context : {60, 133, 143, 144, 303, 304, 700, 900})
            QVERIFY2(pages.contains(QByteArray(QByteArray("id=\"context-") + QByteArray::number(context) + '"')),
                qPrintable(QString::number(context)));

        // The update action: the script the user picks runs; an unreadable one is reported, not called done.
        FPrompts.Shown.clear();
        const QString script = FDir->filePath(QStringLiteral("extra.sql"));
        QVERIFY(WriteTestFile(script,
            "INSERT INTO GROUPS (ID, TITLE, CODE, ORD) VALUES (GEN_ID(GEN_GROUPS_ID, 1), 'From script', 0, 0);\n"));
        FPrompts.SetNextFileName(script);
        window->Commands()["DBUpdate"]->trigger();
        QCOMPARE(FPrompts.Shown.value(0).Caption, QStringLiteral("Open update file"));
        QCOMPARE(FPrompts.Messages().last(), QStringLiteral("Database update complete!"));
        FDm->GetGroups(groups);
        QVERIFY(std::any_of(
            groups.begin(), groups.end(), [](const auto &g) { return g->Title == QStringLiteral("From script"); }));
        FPrompts.SetNextFileName(FDir->filePath(QStringLiteral("missing.sql")));
        window->Commands()["DBUpdate"]->trigger();
        QVERIFY(FPrompts.Messages().last() != QStringLiteral("Database update complete!"));
        QCOMPARE(FPrompts.Shown.last().MessageKind, TMessageKind::mkError);

        // The journal panel's "Copy": the label's text; nothing to copy over the panel's background.
        QLabel *title = window->JournalTitleLabel();
        QAction *copy = window->JournalPanelMenu()->actions().first();
        Q_EMIT title->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Carbon"));
        window->JournalPanelMenu()->hide();
        Q_EMIT title->parentWidget()->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(!copy->isEnabled());
        window->JournalPanelMenu()->hide();
    }

    // Copy: the chosen papers' references numbered in list order, as text and as RTF with one hanging-indent
    // paragraph each; the gallery's numbering stands in for the style's. Print: the same lines on the printer.
    void copyAndPrint()
    {
        auto window = Window();
        window->JournalFinder()->setText(QStringLiteral("carb"));
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        // Graphene growth (Ivanov) checked, Graphite films (Smith) selected: list order decides the numbers.
        int graphite = 0;
        while (model.Paper(graphite)->Title != QStringLiteral("Graphite films"))
            ++graphite;
        const int graphene = model.RowOfPaper(FGraphene);
        const int first = std::min(graphene, graphite);
        const int second = std::max(graphene, graphite);
        const auto choose = [&] {
            list->clearSelection();
            list->selectionModel()->select(
                model.index(graphite, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            model.setData(model.index(graphene, model.ColumnOfTag(90)), Qt::Checked, Qt::CheckStateRole);
        };
        choose();
        window->Commands()["NumberArabicSquareActn"]->setChecked(true);
        window->Commands()["PaperCopyRef"]->trigger();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        const QStringList lines = copied->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3); // two references, each followed by CR LF
        QVERIFY2(lines[0].startsWith(QStringLiteral("[1] "))
                && lines[0].contains(model.Paper(first)->AuthorList.front().Last),
            qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("[2] "))
                && lines[1].contains(model.Paper(second)->AuthorList.front().Last),
            qPrintable(lines[1]));
        const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
        QVERIFY(rtf.startsWith("{\\rtf1") && rtf.contains("\\fi-426\\li426"));
        QCOMPARE(rtf.count("\\par "), 2);
        QCOMPARE(model.CheckedPapers(std::nullopt).size(), size_t(0)); // the checks were taken

        choose();
        window->Commands()["NumberNoneActn"]->setChecked(true);
        window->Commands()["PaperCopyRef"]->trigger();
        const QStringList unnumbered = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(unnumbered[0], lines[0].mid(4));
        QCOMPARE(unnumbered[1], lines[1].mid(4));

        choose();
        window->Commands()["NumberArabicDotActn"]->setChecked(true);
        const QString printed = PrintedText(*window);
        QVERIFY2(
            printed.contains(QStringLiteral("1. ")) && printed.contains(QStringLiteral("2. ")), qPrintable(printed));
        QVERIFY(printed.contains(model.Paper(second)->AuthorList.front().Last));
    }

    // CSL styles: the selector offers the short list's installed styles and "More styles…"; the chooser finds the
    // user's own style by a search, previews the focused paper in it and makes it current, in the short list;
    // copying then gives the style's bibliography as text, HTML and RTF; a template style chosen ends it.
    void cslStyles()
    {
        const QString file = FDir->filePath(QStringLiteral("lab-house-style.csl"));
        QFile style(file);
        QVERIFY(style.open(QIODevice::WriteOnly));
        style.write(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<style xmlns=\"http://purl.org/net/xbiblio/csl\" class=\"in-text\" version=\"1.0\">\n"
            "  <info><title>Lab House Style</title><title-short>LHS</title-short><id>lab-house-style</id></info>\n"
            "  <citation><layout prefix=\"(\" suffix=\")\"><names variable=\"author\"><name form=\"short\"/></names></layout></citation>\n"
            "  <bibliography><sort><key variable=\"author\"/></sort>\n"
            "    <layout suffix=\".\"><names variable=\"author\"/><text variable=\"title\" prefix=\", \" font-style=\"italic\"/></layout>\n"
            "  </bibliography>\n"
            "</style>");
        style.close();
        const QString own = CslOwnFolder(FConfig->DataFolder());
        QString name, error;
        QVERIFY2(AddOwnCslStyle(QStringLiteral(VARNEL_FIXTURES "/csl/numbered-journal.csl"), own, &name, &error), qPrintable(error));
        TOtherOptions &options = FConfig->GetOptions<TOtherOptions>();
        options.SetCslStyles({QStringLiteral("numbered-journal"), QStringLiteral("no-such-style")});
        const auto cleanup = qScopeGuard([&] {
            QDir(own).removeRecursively();
            FConfig->GetOptions<TLastOptions>().SetLastCslStyle(QString());
        });

        auto window = Window();
        QComboBox *selector = window->Ribbon()->Templates();
        QStringList items;
        for (int i = 0; i < selector->count(); ++i)
            items << selector->itemText(i);
        QVERIFY2(items.contains(QStringLiteral("CSL: NJT")) && items.last() == QStringLiteral("More styles…"), qPrintable(items.join(u'|')));
        QVERIFY(!items.join(u'|').contains(QStringLiteral("no-such-style")));
        QCOMPARE(selector->currentText(), QStringLiteral("Thin Solid Films"));

        window->JournalFinder()->setText(QStringLiteral("carb"));
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        list->setCurrentIndex(model.index(model.RowOfPaper(FGraphene), 0));
        QString preview;
        bool hidden = false;
        window->RunCslChooser = [&](TfrmCslStyles &chooser) {
            hidden = chooser.Missing()->isHidden();
            FPrompts.SetNextFileName(file);
            chooser.AddOwnStyle();
            chooser.Search(QStringLiteral("house lab"));
            int shown = 0;
            for (int row = 0; row < chooser.List()->topLevelItemCount(); ++row)
                shown += chooser.List()->topLevelItem(row)->isHidden() ? 0 : 1;
            if (shown != 1 || chooser.Chosen() != QStringLiteral("lab-house-style"))
                return false;
            preview = chooser.Preview()->toPlainText();
            return true;
        };
        selector->setCurrentIndex(selector->count() - 1);
        Q_EMIT selector->activated(selector->count() - 1);
        QVERIFY(hidden);
        QVERIFY2(preview.contains(QStringLiteral("Lab House Style")) && preview.contains(QStringLiteral("I. Ivanov, Graphene growth."))
                && preview.contains(QStringLiteral("In the text: (Ivanov)")),
            qPrintable(preview));
        QVERIFY(window->CslStyle());
        QCOMPARE(window->CslStyle()->Name(), QStringLiteral("lab-house-style"));
        QCOMPARE(selector->currentText(), QStringLiteral("CSL: LHS"));
        QCOMPARE(options.CslStyles().value(0), QStringLiteral("lab-house-style"));
        QCOMPARE(FConfig->GetOptions<TLastOptions>().LastCslStyle(), QStringLiteral("lab-house-style"));

        for (int row : {model.RowOfPaper(FGraphene), 0})
            model.setData(model.index(row, model.ColumnOfTag(90)), Qt::Checked, Qt::CheckStateRole);
        window->Commands()["PaperCopyRef"]->trigger();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY2(copied->text().startsWith(QStringLiteral("I. Ivanov, Graphene growth.\n")), qPrintable(copied->text()));
        QCOMPARE(copied->text().count(u'\n'), model.Paper(0)->ID == FGraphene ? 1 : 2);
        QVERIFY(copied->html().contains(QStringLiteral("<div class=\"csl-entry\">I. Ivanov, <i>Graphene growth</i>.</div>")));
        QVERIFY(copied->data(QStringLiteral("text/rtf")).contains("I. Ivanov, {\\i Graphene growth}."));
        // Printed through the style too.
        model.setData(model.index(model.RowOfPaper(FGraphene), model.ColumnOfTag(90)), Qt::Checked, Qt::CheckStateRole);
        const QString printed = PrintedText(*window);
        QVERIFY2(printed.contains(QStringLiteral("I. Ivanov, Graphene growth.")), qPrintable(printed));

        // A restart keeps the style; a template style chosen in the selector ends it.
        window = Window();
        selector = window->Ribbon()->Templates();
        QVERIFY(window->CslStyle());
        QCOMPARE(selector->currentText(), QStringLiteral("CSL: LHS"));
        const int thin = selector->findText(QStringLiteral("Thin Solid Films"));
        selector->setCurrentIndex(thin);
        Q_EMIT selector->activated(thin);
        QVERIFY(!window->CslStyle());
        QCOMPARE(FConfig->GetOptions<TLastOptions>().LastCslStyle(), QString());
    }

    // The chosen papers' citation keys and BibTeX entries on the clipboard; a group bound to a .bib file is
    // rewritten by the window a moment after its papers change, and shows its binding.
    void bibtexCommands()
    {
        const int bound = AddTestGroup(*FDm, QStringLiteral("Bound"));
        const QString file = FDir->filePath(QStringLiteral("bound.bib"));
        BindBibFile(*FDm, FConfig->GetOptions<TOtherOptions>(), bound, file);
        const auto cleanup = qScopeGuard([&] { FDm->DeleteGoup(bound); });

        auto window = Window();
        window->JournalFinder()->setText(QStringLiteral("carb"));
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        const int graphene = model.RowOfPaper(FGraphene);
        QVERIFY(graphene >= 0);
        list->setCurrentIndex(model.index(graphene, 0));
        list->selectionModel()->select(model.index(graphene, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->Commands()["PaperCopyCiteKey"]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ivanovgraphene")); // no year given
        FConfig->GetOptions<TOtherOptions>().SetCopyKeyAsCite(true);
        window->Commands()["PaperCopyCiteKey"]->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\\cite{ivanovgraphene}"));
        FConfig->GetOptions<TOtherOptions>().SetCopyKeyAsCite(false);
        window->Commands()["PaperCopyBibTeX"]->trigger();
        QVERIFY2(QApplication::clipboard()->text().startsWith(QStringLiteral("@article{ivanovgraphene,\n  author = {Ivanov, I.}")),
            qPrintable(QApplication::clipboard()->text()));

        QAbstractItemModel *tree = window->GroupsTree()->model();
        QModelIndex node;
        for (int row = 0; row < tree->rowCount() && !node.isValid(); ++row)
            if (tree->index(row, 0).data().toString() == u"Bound")
                node = tree->index(row, 0);
        QVERIFY(node.isValid());
        QCOMPARE(node.data(Qt::ToolTipRole).toString(), QStringLiteral("Kept current in ") + file);
        QVERIFY(!node.data(Qt::DecorationRole).isNull());
        // A change of the group's papers on the library the window works on reaches the file a moment later.
        TPapers papers;
        FDm->PreparePaper(FGraphene);
        FDm->GetPapers(papers);
        FDm->AddToGroup(bound, papers);
        QTRY_VERIFY_WITH_TIMEOUT(ReadTestFile(file).startsWith("@article{ivanovgraphene,"), 20000);
        FDm->DeleteFromGroup(bound, papers);
        QTRY_COMPARE_WITH_TIMEOUT(ReadTestFile(file), QByteArray(), 20000);
    }

    // RIS text on the clipboard becomes a paper, selected in its journal.
    void importFromClipboard()
    {
        TfrmMain window(*FConfig, *FDm, FPrompts);
        window.Start(true);
        QApplication::clipboard()->setText(
            QStringLiteral("TY  - JOUR\r\nT1  - Boron nitride sheets\r\nJO  - Ceramics\r\nER  - \r\n"));
        window.Commands()["ImportFromClipboard"]->trigger();
        QCOMPARE(window.JournalsTree()->currentIndex().data().toString(), QStringLiteral("Ceramics"));
        QCOMPARE(window.InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("Boron nitride sheets"));
    }

    // The search field over the lists, kept current by the index's keeper (changes of the window's library and of
    // another process), the search page's "Full text" and "Marked for review", and "Add PDF files" with its report.
    void librarySearchAndPdfs()
    {
        const int journal = AddJournal(QStringLiteral("Acta Fermentationis"));
        AddPaper(journal, QStringLiteral("Hop resins"), QStringLiteral("Müller"));
        AddPaper(journal, QStringLiteral("Malt sugars"), QStringLiteral("Ruiz"));
        auto window = Window();
        QVERIFY(window->IndexKeeper());
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        window->JournalFinder()->setText(QStringLiteral("Acta Fermentationis"));
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        QTRY_COMPARE(model.rowCount(), 2);
        const auto shown = [&] {
            QStringList titles;
            for (int row = 0; row < model.rowCount(); ++row)
                if (!list->isRowHidden(row, QModelIndex()))
                    titles << model.Paper(row)->Title;
            titles.sort();
            return titles;
        };
        // Typed as a user types it: accents and case do not matter, the last word is a prefix.
        window->LibrarySearchField()->setText(QStringLiteral("MULLER hop res"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringList {QStringLiteral("Hop resins")}, 30000);
        window->LibrarySearchField()->setText(QStringLiteral("hop OR malt"));
        QTRY_COMPARE(shown(), (QStringList {QStringLiteral("Hop resins"), QStringLiteral("Malt sugars")}));
        window->LibrarySearchField()->setText(QStringLiteral("author:muller"));
        QTRY_COMPARE(shown(), QStringList {QStringLiteral("Hop resins")});

        // A paper the window's library gains is found once the keeper has it, the list reloaded or not.
        AddPaper(journal, QStringLiteral("Hop aroma"), QStringLiteral("Müller"));
        window->ReloadLibraryViews();
        window->JournalFinder()->clear();
        window->JournalFinder()->setText(QStringLiteral("Acta Fermentationis"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(), (QStringList {QStringLiteral("Hop aroma"), QStringLiteral("Hop resins")}), 10000);
        window->LibrarySearchField()->clear();
        QTRY_COMPARE(shown().size(), model.rowCount());

        // Another process's paper, through the search page's full text field.
        QProcess peer;
        peer.start(QStringLiteral(VARNEL_DB_PEER), {FDm->DBFileName(), QString::number(journal)});
        QVERIFY(peer.waitForFinished(60000));
        QCOMPARE(peer.exitCode(), 0);
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        window->SearchField(QStringLiteral("FullText"))->setText(QStringLiteral("\"other process\""));
        TPaperListModel &found = window->PaperModel(TfrmMain::pgSearch);
        QTRY_VERIFY_WITH_TIMEOUT(
            (window->DatabaseSearch(), found.rowCount() == 1 && found.Paper(0)->Title == u"From the other process"), 10000);
        // Full text with a paper field: what both find.
        window->SearchField(QStringLiteral("FullText"))->setText(QStringLiteral("hop"));
        window->SearchField(QStringLiteral("Title"))->setText(QStringLiteral("aroma"));
        window->DatabaseSearch();
        QCOMPARE(found.rowCount(), 1);
        QCOMPARE(found.Paper(0)->Title, QStringLiteral("Hop aroma"));
        window->SearchField(QStringLiteral("Title"))->clear();
        window->SearchField(QStringLiteral("FullText"))->clear();

        // PDF files: one without an identifier becomes a paper to review; the same file again is no new paper.
        const QString pdf = FDir->filePath(QStringLiteral("in/cellar-notes.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(pdf).absolutePath()));
        QVERIFY(WriteTestPdf(pdf, {QStringLiteral("Notes on barrel hygiene, with no identifier at all.")},
            QStringLiteral("Cellar notes")));
        FPrompts.Shown.clear();
        FPrompts.Answers.enqueue(TPromptAnswer::paYes); // copy the files, and keep that answer
        window->AddPdfFiles({pdf, pdf});
        const auto restore = qScopeGuard([this] {
            FConfig->GetOptions<TOtherOptions>().SetAttachFileAction(TOtherOptions::afAsk);
        });
        QVERIFY(QFileInfo::exists(pdf));
        const QStringList messages = FPrompts.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("1 of 2 PDF files were added as papers. 1 of them had no citation "
                                                       "found: they are in \"Unsorted PDFs\", marked for review.")),
            qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(QStringLiteral("cellar-notes.pdf: already in the library (paper ")), qPrintable(messages[0]));
        TPaperRecord *added = window->FocusedPaper();
        QVERIFY(added);
        QCOMPARE(added->Title, QStringLiteral("Cellar notes"));
        QCOMPARE(added->JournalTitle(), QStringLiteral("Unsorted PDFs"));
        QVERIFY(added->Review && added->Local);

        // "Marked for review" on the search page, and the list's "Review" column.
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        window->SearchForm()->ReviewBox()->setChecked(true);
        window->DatabaseSearch();
        QCOMPARE(found.rowCount(), 1);
        QCOMPARE(found.Paper(0)->Title, QStringLiteral("Cellar notes"));
        window->HeaderMenuClick(pcReview);
        const int reviewColumn = found.ColumnOfTag(pcReview);
        QVERIFY(reviewColumn >= 0);
        QCOMPARE(found.data(found.index(0, reviewColumn), Qt::DisplayRole).toString(), QStringLiteral("Review"));
        // Reviewed: the mark goes, from the list and the library.
        window->PaperList(TfrmMain::pgSearch)->selectionModel()->select(
            found.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->Commands()["actPaperReviewed"]->trigger();
        QCOMPARE(found.data(found.index(0, reviewColumn), Qt::DisplayRole).toString(), QString());
        window->DatabaseSearch();
        QCOMPARE(found.rowCount(), 0);
        window->SearchForm()->ReviewBox()->setChecked(false);
        window->HeaderMenuClick(pcReview);
    }

    // Sorting keeps the focused and selected papers (not their row numbers) and shows its arrow; "Delete" takes
    // the paper focused in the active list, named in the question, not the one last shown on another page; a
    // deleted journal leaves the journal panel; group titles with "&" and empty folders read right in menus,
    // and "Add to Group" with nothing chosen says so.
    void commandsActOnWhatIsShown()
    {
        const int letters = AddJournal(QStringLiteral("Sorting Letters"));
        const int gone = AddJournal(QStringLiteral("Gone Letters"));
        const int doomed = AddPaper(letters, QStringLiteral("Doomed paper"), QStringLiteral("Zeta"));
        const int shown = AddPaper(letters, QStringLiteral("Kept paper"), QStringLiteral("Alpha"));
        AddPaper(letters, QStringLiteral("Middle paper"), QStringLiteral("Mu"));
        FDm->AddGroup(QStringLiteral("Tea & Cakes"), 0);
        FDm->AddGroup(QStringLiteral("Empty folder"), GroupFolderBase + 7);
        TGroups groups;
        FDm->GetGroups(groups);
        const auto tea = std::find_if(groups.begin(), groups.end(), [](const auto &g) { return g->Title.startsWith(u"Tea"); });
        QVERIFY(tea != groups.end());
        auto window = Window();
        window->JournalFinder()->setText(QStringLiteral("Sorting"));
        QTreeView *list = window->PaperList(TfrmMain::pgJournals);
        TPaperListModel &model = window->PaperModel(TfrmMain::pgJournals);
        const int doomedRow = model.RowOfPaper(doomed);
        list->setCurrentIndex(model.index(doomedRow, 0));
        list->selectionModel()->select(model.index(doomedRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const int titleColumn = [&] {
            for (int column = 0; column < model.columnCount(); ++column)
                if (model.Columns()[column].Tag == pcTitle)
                    return column;
            return -1;
        }();
        QVERIFY(titleColumn >= 0);
        for (int click = 0; click < 2; ++click) {
            Q_EMIT list->header()->sectionClicked(titleColumn);
            QCOMPARE(model.Paper(list->currentIndex().row())->ID, doomed);
            const QModelIndexList selected = list->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(model.Paper(selected.front().row())->ID, doomed);
            QCOMPARE(window->InfoPanel(TfrmMain::pgJournals)->TitleLabel()->text(), QStringLiteral("Doomed paper"));
            QVERIFY(list->header()->isSortIndicatorShown());
            QCOMPARE(list->header()->sortIndicatorSection(), titleColumn);
        }

        // Another paper shown on the groups page, then back: "Delete" asks for the journal list's focused one.
        window->Pages()->setCurrentIndex(TfrmMain::pgSearch);
        window->SearchField(QStringLiteral("Title"))->setText(QStringLiteral("Kept"));
        window->DatabaseSearch();
        QCOMPARE(window->InfoPanel(TfrmMain::pgSearch)->TitleLabel()->text(), QStringLiteral("Kept paper"));
        window->Pages()->setCurrentIndex(TfrmMain::pgJournals);
        FPrompts.Shown.clear();
        FPrompts.SetNextAnswer(true);
        window->PaperDelete();
        QCOMPARE(FPrompts.Shown.size(), 1);
        QCOMPARE(FPrompts.Shown.front().Text, QStringLiteral("Delete \"Doomed paper\" by Zeta?"));
        QCOMPARE(FDm->Open(QStringLiteral("SELECT ID FROM Papers WHERE ID = %1").arg(doomed)), 0);
        QCOMPARE(FDm->Open(QStringLiteral("SELECT ID FROM Papers WHERE ID = %1").arg(shown)), 1);

        // Group menus: "&" is shown as it is written; an empty folder is an entry without a submenu.
        QMenu *favorites = window->Ribbon()->FavoritesMenu();
        QStringList captions;
        const QList<QAction *> entries = favorites->actions();
        for (QAction *entry : entries)
            captions << entry->text();
        QVERIFY2(captions.contains(QStringLiteral("Tea && Cakes")), qPrintable(captions.join(u'|')));
        const auto folder = std::find_if(entries.begin(), entries.end(),
            [](QAction *entry) { return entry->text() == QStringLiteral("Empty folder"); });
        QVERIFY(folder != entries.end());
        QVERIFY(!(*folder)->menu());
        QVERIFY(!(*folder)->isEnabled());
        list->selectionModel()->clearSelection();
        list->setCurrentIndex({});
        FPrompts.Shown.clear();
        window->AddCheckedToGroup((*tea)->ID);
        QCOMPARE(FPrompts.Messages(), QStringList {QStringLiteral("Select or check the papers to add to the group first.")});

        // A deleted journal leaves the panel.
        window->JournalFinder()->clear();
        window->JournalFinder()->setText(QStringLiteral("Gone"));
        QCOMPARE(window->JournalTitleLabel()->text(), QStringLiteral("Gone Letters"));
        window->JournalsTree()->selectionModel()->select(
            window->JournalsTree()->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        FPrompts.SetNextAnswer(true);
        window->JournalDelete();
        QCOMPARE(FDm->Open(QStringLiteral("SELECT ID FROM Journals WHERE ID = %1").arg(gone)), 0);
        QCOMPARE(window->JournalTitleLabel()->text(), QString());
        FDm->ExecTransaction(QStringLiteral("DELETE FROM Groups WHERE Title IN ('Tea & Cakes', 'Empty folder')"));
        FDm->DeleteJournal(letters);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
