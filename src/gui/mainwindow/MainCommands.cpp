// The main window's commands: what each ribbon button, shortcut and context-menu entry runs, and the menus.

#include "VarnelVersion.h"
#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "mainwindow/Commands.h"
#include "csl/CslStyle.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"
#include "styles/ReferenceText.h"
#include "updates/NewVersionInfo.h"
#include "updates/UpdateController.h"
#include "web/DownloadManagerThread.h"
#include "web/VersionChecker.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char *const HomePage = "https://www.varnel.org/";
const char *const SupportPage = "https://www.varnel.org/support";
const char *const WikiPage = "https://www.varnel.org/wiki/Varnel%3AMainPage";

} // namespace

// Binds each command name to its handler through TCommands::Bind. Three helper lambdas build the
// repeated kinds of handler: opening a fixed page, showing help at a context number, and switching
// to a library page.
void TfrmMain::BindCommands()
{
    TCommands &c = *FCommands;
    // Each helper returns a fresh lambda, so every bound command keeps its own copy of the url,
    // context or index.
    const auto open = [this](const char *url) { return [this, url] { FPrompts.OpenUrl(QString::fromLatin1(url)); }; };
    const auto help = [this](int context) { return [this, context] { ShowHelp(context); }; };
    const auto page = [this](int index) {
        return [this, index] {
            // While the Downloads ribbon tab is shown, the library tabs are hidden by
            // RibbonTabChanged. Switching the ribbon back first makes them visible again, and only
            // then is the page index set.
            if (FDownloadsShown)
                FRibbon->setCurrentIndex(0); // the library pages come back with the "Content" tab
            FPages->setCurrentIndex(index);
        };
    };

    c.Bind("actTreeUncheckAll", [this] {
        if (TPaperListModel *model = ActivePaperModel())
            model->UncheckAll();
    });
    // The selected row numbers are passed to the model. When CheckAll returns true, the selection
    // is dropped. ActivePaperModel is non-null here, because it and ActivePaperList accept the
    // same page range.
    c.Bind("TreeCheckAll", [this] {
        QTreeView *list = ActivePaperList();
        if (!list)
            return;
        QList<int> rows;
        for (const QModelIndex &row : list->selectionModel()->selectedRows())
            rows << row.row();
        if (ActivePaperModel()->CheckAll(rows))
            list->clearSelection();
    });
    c.Bind("actViewMode", [this] {
        // Only the three library pages have a wide mode, so the downloads page (index 3) is
        // skipped.
        const int index = FPages->currentIndex();
        if (index >= 0 && index < 3)
            SetWideMode(index, !FWideMode[index]);
    });
    c.Bind("actFastSearch", [this] { ShowQuickSearch(); });
    c.Bind("DwnlStart", [this] { FDownloadsPage->Start(); });
    c.Bind("DwnlPause", [this] { FDownloadsPage->Manager().Stop(); });
    c.Bind("DwnlDelete", [this] { DeleteSelectedDownloads(); });
    c.Bind("DwnlClear", [this] { FDownloadsPage->Queue().Clear(); });
    c.Bind("actDBStatistics", [this] { ShowStatistics(); });
    c.Bind("ImportFromClipboard", [this] { ImportFromClipboard(); });
    c.Bind("actAddPdfFiles", [this] { AddPdfFiles(); });
    c.Bind("actPaperReviewed", [this] { MarkReviewed(); });
    c.Bind("PaperAddSciDir", [this] { ImportFromWeb(); });
    c.Bind("acPaperFromFile", [this] { ImportFromFiles(); });
    c.Bind("actPaperAttachFile", [this] { AttachFile(); });
    c.Bind("actPaperDownloadPDF", [this] { DownloadFromUrl(); });
    c.Bind("PaperDownloadPDF", [this] { DownloadChecked(); });
    c.Bind("PaperRead", [this] { PaperRead(); });
    c.Bind("PaperAdd", [this] { PaperAdd(); });
    c.Bind("PaperEdit", [this] { PaperEdit(); });
    c.Bind("PaperDelete", [this] { PaperDelete(); });
    c.Bind("JournalAdd", [this] { JournalAdd(); });
    c.Bind("JournalEdit", [this] { JournalEdit(); });
    c.Bind("JournalDelete", [this] { JournalDelete(); });
    c.Bind("GroupAdd", [this] { GroupAdd(); });
    c.Bind("actGroupAddFolder", [this] { GroupAddFolder(); });
    c.Bind("GroupEdit", [this] { GroupEdit(); });
    c.Bind("GroupDelete", [this] { GroupDelete(); });
    c.Bind("GroupClear", [this] { GroupClear(); });
    c.Bind("PaperAddToFavorites", [this] { AddCheckedToGroup(1); });
    c.Bind("actPaperDeleteFromGroup", [this] { DeleteCheckedFromGroup(); });
    c.Bind("GroupFirst", [this] { SortGroupOrder(1); });
    c.Bind("GroupUp", [this] { SortGroupOrder(2); });
    c.Bind("GroupDown", [this] { SortGroupOrder(3); });
    c.Bind("GroupLast", [this] { SortGroupOrder(4); });
    c.Bind("PaperCopyRef", [this] { CopyReferences(); });
    c.Bind("DatabaseSelectTemplate", [this] { ManageStyles(); });
    c.Bind("FileOptions", [this] { ShowSettings(); });
    // The style combo box is wired directly rather than bound as a command. Qt emits activated
    // only for the user's own choice, never for setCurrentIndex calls made in code.
    connect(FRibbon->Templates(), &QComboBox::activated, this, &TfrmMain::StyleChosen);
    c.Bind("FilePrint", [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        // Nothing is printed when the print dialog is cancelled.
        if (dialog.exec() == QDialog::Accepted)
            PrintReferences(printer);
    });
    // The numbering commands do nothing when triggered. ChosenReferences reads which of them is
    // checked each time references are copied or printed.
    for (const char *numbering :
        {"NumberNoneActn", "NumberArabicParenActn", "NumberArabicDotActn", "NumberArabicSquareActn"})
        c.Bind(numbering, [] {}); // a choice read by the next copy
    c.Bind("DBUpdate", [this] { UpdateDatabase(); });
    c.Bind("FileSaveRIS", [this] { ExportRIS(); });
    c.Bind("FileSaveBib", [this] { ExportBib(); });
    c.Bind("FileSaveCslJson", [this] { ExportCslJson(); });
    c.Bind("PaperCopyCiteKey", [this] { CopyCiteKeys(); });
    c.Bind("PaperCopyBibTeX", [this] { CopyBibTeX(); });
    c.Bind("PaperRegenerateKeys", [this] { RegenerateCiteKeys(); });
    c.Bind("actGroupExportBib", [this] { ExportGroupBib(); });
    c.Bind("actGroupBindBib", [this] { BindGroupBib(); });
    c.Bind("actGroupUnbindBib", [this] { UnbindGroupBib(); });
    c.Bind("DatabaseExportBib", [this] { ExportLibraryBib(); });
    c.Bind("DatabaseBindBib", [this] { BindLibraryBib(); });
    c.Bind("WordPaste", [this] { WordPaste(); });
    c.Bind("WordPrepareList", [this] { WordPrepareList(); });
    c.Bind("WordConvertToText", [this] { WordConvertToText(); });
    c.Bind("actWordConvertToObj", [this] { WordConvertToObjects(); });
    c.Bind("actWordObjectsToGroup", [this] { WordObjectsToGroup(); });
    c.Bind("actWordUpdateRefernces", [this] { WordUpdateReferences(); });
    c.Bind("actWordFastMode", [this] {
        // When triggered fires, Qt has already toggled the checkable action, so its checked state
        // is the new setting to store.
        FConfig.GetOptions<TOtherOptions>().SetFastWordInsertion(
            FCommands->Get(QStringLiteral("actWordFastMode"))->isChecked());
    });
    c.Bind("acPaperExportPDF", [this] { ExportFullTexts(false); });
    c.Bind("actPaperExportPDFRIS", [this] { ExportFullTexts(true); });
    c.Bind("DatabaseExportAll", [this] { ExportAll(); });
    c.Bind("DatabaseBackup", [this] { BackupDatabase(); });
    c.Bind("DataBaseRestore", [this] { RestoreDatabase(); });
    c.Bind("DBRecreate", [this] { RecreateDatabase(); });
    c.Bind("DBSyncLocalFiles", [this] { SyncLibraryFiles(); });
    c.Bind("DBExportTemplates", [this] { ExportTemplates(); });
    c.Bind("DBImportTemplates", [this] { ImportTemplates(); });
    c.Bind("DBExportGroups", [this] { ExportGroups(); });
    c.Bind("DBImportGroups", [this] { ImportGroups(); });
    // The help and home-page commands open fixed addresses through the prompts, which run the call
    // on the main thread.
    c.Bind("actHelpHomePage", open(HomePage));
    c.Bind("actHelpSupport", open(SupportPage));
    c.Bind("actHelpWiki", open(WikiPage));
    // A context of 0 opens the help at its start; the other numbers become a fragment of the help
    // file's address (see ShowHelp).
    c.Bind("Help", help(0));
    c.Bind("actQuickStart", help(60));
    c.Bind("actHelpStyles", help(303));
    c.Bind("actHelpDataImport", help(700));
    c.Bind("actHelpMSWord", help(900));
    c.Bind("HelpAbout", [this] { ShowAbout(); });
    c.Bind("actHelpCheckUpdate", [this] { CheckForUpdate(false); });
    // Each of these switches the page list to its page, bringing back the Content ribbon tab first
    // when Downloads is shown.
    c.Bind("acJournalShow", page(pgJournals));
    c.Bind("acSearchShow", page(pgSearch));
    c.Bind("acGroupShow", page(pgGroups));
    c.Bind("FileExit", [this] { close(); });
    c.Bind("DatabaseSearch", [this] { DatabaseSearch(); });

    // Ctrl+Right and Ctrl+Left walk the page's tree.
    for (const auto &[key, next] : {std::pair {Qt::Key_Right, true}, std::pair {Qt::Key_Left, false}}) {
        auto *walk = new QAction(this);
        walk->setShortcut(QKeySequence(Qt::CTRL | key));
        // The init-capture copies the direction into the lambda, so each of the two actions keeps
        // its own value.
        connect(walk, &QAction::triggered, this, [this, next = next] { MoveInTree(next); });
        // The actions are added to the window, so the shortcuts work whichever child widget has
        // the focus.
        addAction(walk);
    }
}

// Builds the paper-list menus of the three library pages, the journal and group tree menus and the
// journal panel's menu. It also ties double-clicks to the read and edit commands.
void TfrmMain::BuildContextMenus()
{
    TCommands &c = *FCommands;
    // A context menu from its entries: a caption with the command it runs, "-" for a separator; "Go to Journal"
    // and the submenus "Add to Group" (filled when the groups are known) and "Move to Folder" are the window's
    // own. It opens over the view's items.
    using TEntry = std::pair<const char *, const char *>;
    // An entry with a command name is added through AddMenuEntry. An entry without one is chosen
    // by its caption: "-" makes a separator, and "Go to Journal" makes a direct action. Any other
    // caption makes an empty submenu, named AddToGroup for "Add to Group" and MoveToFolder for
    // everything else.
    const auto menu = [this, &c](const char *name, QAbstractItemView *view, std::initializer_list<TEntry> entries) {
        auto *result = new QMenu(this);
        result->setObjectName(QString::fromLatin1(name));
        for (const auto &[caption, command] : entries) {
            const QString text = QString::fromLatin1(caption);
            if (command)
                TCommands::AddMenuEntry(result, text, c[command]);
            else if (text == QLatin1String("-"))
                result->addSeparator();
            else if (text == QLatin1String("Go to Journal"))
                result->addAction(text, this, &TfrmMain::GoToJournal);
            else
                result->addMenu(text)->setObjectName(text == QLatin1String("Add to Group")
                        ? QStringLiteral("AddToGroup")
                        : QStringLiteral("MoveToFolder"));
        }
        // Under the custom policy, the view emits customContextMenuRequested with a point in
        // viewport coordinates, hence the viewport mapping below.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is the connection's context object, so the connection ends when the menu is
        // destroyed.
        connect(view, &QWidget::customContextMenuRequested, result,
            [result, view](const QPoint &at) { result->popup(view->viewport()->mapToGlobal(at)); });
        return result;
    };
    const TEntry separator {"-", nullptr};

    FPaperMenus[pgJournals] = menu("pmPapersJ", FPaperViews[pgJournals],
        {{"Read", "PaperRead"}, {"Copy as formatted text", "PaperCopyRef"}, {"Copy citation key", "PaperCopyCiteKey"},
            {"Copy BibTeX entry", "PaperCopyBibTeX"}, {"Regenerate citation keys", "PaperRegenerateKeys"},
            {"Edit description", "PaperEdit"}, {"Mark as reviewed", "actPaperReviewed"},
            {"Add to downloads", "PaperDownloadPDF"}, separator, {"Add To Favorites", "PaperAddToFavorites"},
            {"Add to Group", nullptr}, separator, {"Delete", "PaperDelete"}});
    FPaperMenus[pgSearch] = menu("pmPapersS", FPaperViews[pgSearch],
        {{"Read", "PaperRead"}, {"Copy Ref", "PaperCopyRef"}, {"Copy citation key", "PaperCopyCiteKey"},
            {"Copy BibTeX entry", "PaperCopyBibTeX"}, {"Edit", "PaperEdit"}, {"Mark as reviewed", "actPaperReviewed"},
            {"Download pdf", "PaperDownloadPDF"}, {"Go to Journal", nullptr}, separator,
            {"Add To Favorites", "PaperAddToFavorites"}, {"Add to Group", nullptr}, separator,
            {"Delete", "PaperDelete"}});
    FPaperMenus[pgGroups] = menu("pmPapersG", FPaperViews[pgGroups],
        {{"Read", "PaperRead"}, {"Copy as formatted text", "PaperCopyRef"}, {"Copy citation key", "PaperCopyCiteKey"},
            {"Copy BibTeX entry", "PaperCopyBibTeX"}, {"Edit", "PaperEdit"},
            {"Add to downloads", "PaperDownloadPDF"}, {"Go to Journal", nullptr}, separator,
            {"Delete from Group", "actPaperDeleteFromGroup"}, separator, {"Delete", "PaperDelete"}});
    // Double-clicking goes through the PaperRead action, and triggering a disabled action does
    // nothing, so disabling that command also stops double-click reading.
    for (QTreeView *list : FPaperViews)
        connect(list, &QAbstractItemView::doubleClicked, c["PaperRead"], &QAction::trigger);

    FJournalsMenu = menu("pmJournalsList", FJournalsView,
        {{"New ...", "JournalAdd"}, {"Edit ...", "JournalEdit"}, separator, {"Delete", "JournalDelete"}});
    connect(FJournalsView, &QAbstractItemView::doubleClicked, c["JournalEdit"], &QAction::trigger);
    FGroupsMenu = menu("pmGroupsList", FGroupsView,
        {{"Move to Folder", nullptr}, separator, {"Edit ...", "GroupEdit"}, {"Clear", "GroupClear"},
            {"Delete", "GroupDelete"}, separator, {"Export to BibTeX ...", "actGroupExportBib"},
            {"Keep a .bib file current ...", "actGroupBindBib"}, {"Stop keeping the .bib file", "actGroupUnbindBib"}});
    // The folder submenu is kept so the window can fill it later; findChild reaches it through the
    // object name the helper gave it.
    FMoveToFolder = FGroupsMenu->findChild<QMenu *>(QStringLiteral("MoveToFolder"));

    // The journal panel's "Copy" takes the label the menu was opened over: its text, or the journal's
    // address for the link; over the panel's background there is nothing to copy.
    FJournalPanelMenu = new QMenu(this);
    FJournalPanelMenu->setObjectName(QStringLiteral("pmJournalPanel"));
    QAction *copy = FJournalPanelMenu->addAction(QStringLiteral("Copy"));
    FJournalPanelMenu->addSeparator();
    TCommands::AddMenuEntry(FJournalPanelMenu, QStringLiteral("Edit ..."), c["JournalEdit"]);
    // The label under the pointer is stored in the Copy action's data when the menu opens; a null
    // label means the menu was opened over the background.
    connect(copy, &QAction::triggered, this, [this, copy] {
        const auto *label = qobject_cast<const QLabel *>(copy->data().value<QObject *>());
        if (!label)
            return;
        // For the link label, the stored "address" property is copied instead of the label's shown
        // text.
        QApplication::clipboard()->setText(
            label == FJournalUrl ? FJournalUrl->property("address").toString() : label->text());
    });
    QWidget *panel = FJournalTitle->parentWidget();
    // The panel itself and each of its four labels open the same menu; only the labels have
    // something to copy.
    for (QWidget *source : {panel, static_cast<QWidget *>(FJournalTitle), static_cast<QWidget *>(FJournalAbbrv),
             static_cast<QWidget *>(FJournalImpact), static_cast<QWidget *>(FJournalUrl)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this, [this, source, panel, copy](const QPoint &at) {
            // Over the background, the data is set to null and Copy is disabled, so the handler
            // above returns without touching the clipboard.
            copy->setData(QVariant::fromValue<QObject *>(source == panel ? nullptr : source));
            copy->setEnabled(source != panel);
            FJournalPanelMenu->popup(source->mapToGlobal(at));
        });
    }
}

void TfrmMain::MoveInTree(bool next)
{
    const int index = FPages->currentIndex();
    // Only the journals and groups pages have a tree; on the search and downloads pages this does
    // nothing.
    QTreeView *tree = index == pgJournals ? FJournalsView : index == pgGroups ? FGroupsView : nullptr;
    if (!tree)
        return;
    // NodeInTreeOrder gives the neighbouring node in the given direction. The selection is cleared
    // first so that only the new node ends up selected.
    const QModelIndex chosen = NodeInTreeOrder(*tree->model(), tree->currentIndex(), next);
    tree->selectionModel()->clearSelection();
    if (chosen.isValid()) {
        tree->setCurrentIndex(chosen);
        // The parent is expanded so a child node that becomes current is visible.
        if (chosen.parent().isValid())
            tree->expand(chosen.parent());
    }
    // Afterwards the active paper list, if it has rows, gets its first row made current.
    if (QTreeView *list = ActivePaperList(); list && list->model()->rowCount() > 0)
        list->setCurrentIndex(list->model()->index(0, 0));
}

void TfrmMain::GoToJournal()
{
    if (!LastPaper)
        return;
    // The IDs are copied first: SelectJournalAndPaper may reload the lists, and a reload drops the
    // record that LastPaper points to.
    const int paperId = LastPaper->ID;
    const int journalId = LastPaper->JID;
    SelectJournalAndPaper(paperId, journalId);
    FPages->setCurrentIndex(pgJournals);
}

void TfrmMain::ShowStatistics()
{
    TStatRecord stats;
    // GetStats fills the record with the journal and paper counts shown in the message.
    FDm.GetStats(stats);
    FPrompts.ShowMessage(
        QStringLiteral("Database contents:\n\nJournals: %1\nPapers: %2").arg(stats.Journals).arg(stats.Papers));
}

void TfrmMain::ShowAbout()
{
    // The dialog lives on the stack. Its labels and buttons are owned through the layout and are
    // destroyed with it when the method returns.
    QDialog about(this);
    about.setObjectName(QStringLiteral("frmAbout"));
    about.setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(&about);
    auto *icon = new QLabel;
    icon->setPixmap(windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *name = new QLabel(QStringLiteral("<h2>Varnel</h2>"));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto *version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(VARNEL_VERSION)));
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    layout->addWidget(new QLabel(QStringLiteral("A reference manager for scientific literature.")));
    auto *buttons = new QDialogButtonBox;
    // The only button has the reject role, so both Close and Escape end exec.
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, &about, &QDialog::reject);
    layout->addWidget(buttons);
    about.exec();
}

void TfrmMain::ShowHelp(int context)
{
    const QString file = FConfig.GetSystemFileName(TVarnelSystemFile::sfAppHelp);
    // A missing help file is reported with its path, and no opening is tried.
    if (!QFileInfo::exists(file)) {
        FPrompts.ShowMessage(QStringLiteral("The help pages were not found (%1).").arg(file), TMessageKind::mkError);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    // Context 0 opens the file at its start; any other number becomes a fragment, e.g. 60 gives
    // "#context-60".
    if (context != 0)
        url.setFragment(QStringLiteral("context-%1").arg(context));
    if (!FPrompts.OpenUrl(url.toString()))
        FPrompts.ShowMessage(
            QStringLiteral("No program could open the help pages (%1).").arg(file), TMessageKind::mkError);
}

void TfrmMain::UpdateDatabase()
{
    // The configured update script is used when it exists. Otherwise the user picks one, and
    // cancelling (an empty name) returns without a message.
    QString file = FConfig.GetSystemFileName(TVarnelSystemFile::sfDBUpdateFile);
    if (!QFileInfo::exists(file))
        file = FPrompts.OpenFileName(QStringLiteral("Open update file"), FConfig.DataFolder(),
            QStringLiteral("SQL scripts (*.sql);;All files (*)"));
    if (file.isEmpty())
        return;
    try {
        // The success message is reached only when UpdateDB throws no EVarnelError.
        FDm.UpdateDB(file);
    } catch (const EVarnelError &error) {
        // A script that cannot be read is said, not taken for a finished update.
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
        return;
    }
    FPrompts.ShowMessage(QStringLiteral("Database update complete!"));
}

// The style is copied so that the gallery's number format never changes the stored FTemplate. If
// none of the three numbered formats is checked, the style's own NumFormat stays.
QString TfrmMain::ChosenReferences(const TPaperRefs &papers, bool plain)
{
    // The gallery's number formats; "None" leaves the number out.
    TTemplateRecord style = FTemplate;
    TTemplater templater;
    const TCommands &c = *FCommands;
    if (c["NumberArabicParenActn"]->isChecked())
        style.NumFormat = QStringLiteral("%d)");
    else if (c["NumberArabicDotActn"]->isChecked())
        style.NumFormat = QStringLiteral("%d.");
    else if (c["NumberArabicSquareActn"]->isChecked())
        style.NumFormat = QStringLiteral("[%d]");
    // "None" turns numbering off through SetNumbered rather than by changing the format.
    templater.SetNumbered(!c["NumberNoneActn"]->isChecked());
    templater.SetPlainText(plain);
    // Any result other than ErFine becomes an EVarnelError, which each caller catches and shows.
    if (templater.SetTemplate(&style) != TErrorType::ErFine)
        throw EVarnelError(QStringLiteral("The style \"%1\" cannot format references.").arg(FTemplate.Title));
    return FormatReferences(templater, papers);
}

void TfrmMain::CopyReferences()
{
    QString text, html;
    QByteArray rtf;
    try {
        const TPaperRefs papers = CheckedPapers();
        // With a CSL style active, its output supplies text, RTF and HTML. Otherwise the templater
        // formats the papers twice, as plain text and in formatted form, and no HTML is offered.
        if (FCsl) {
            TCslReferences references = CslReferences(papers);
            // Lines are joined and ended with a newline, e.g. references "A" and "B" give
            // "A\nB\n".
            text = references.Text.join(u'\n') + u'\n';
            rtf = std::move(references.Rtf);
            html = std::move(references.Html);
        } else {
            text = ChosenReferences(papers, true);
            rtf = ReferenceRtf(ChosenReferences(papers, false));
        }
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
        return;
    }
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(text);
    if (!html.isEmpty())
        data->setHtml(html);
    // The RTF is offered under both RTF MIME names, so programs that look for either one find it.
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("application/rtf"), rtf);
    QApplication::clipboard()->setMimeData(data);
}

void TfrmMain::PrintReferences(QPrinter &printer)
{
    QStringList lines;
    try {
        // The CSL branch prints the HTML through QTextDocument and returns early; the painter code
        // below serves only the templater.
        if (FCsl) {
            // The style's italics and bold reach the paper through its HTML.
            QTextDocument document;
            document.setHtml(CslReferences(CheckedPapers()).Html);
            document.print(&printer);
            return;
        }
        // Plain templater output is split at CRLF, and empty lines are dropped, so each element is
        // one reference.
        lines = ChosenReferences(CheckedPapers(), true).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        FPrompts.ShowMessage(QStringLiteral("The printer could not be started."), TMessageKind::mkError);
        return;
    }
    // One reference per line, wrapped at the page's width, a new page when the next one does not fit.
    const QRect page = painter.viewport();
    // Example with a page 1000 high and references 300 high each: they go at tops 0, 300 and 600,
    // and the fourth (900 + 300 > 1000) starts a new page. The top > 0 test keeps a reference
    // taller than a page from starting endless new pages.
    int top = 0;
    for (const QString &line : std::as_const(lines)) {
        const QRect needed = painter.boundingRect(QRect(0, 0, page.width(), page.height()), Qt::TextWordWrap, line);
        if (top > 0 && top + needed.height() > page.height()) {
            printer.newPage();
            top = 0;
        }
        painter.drawText(QRect(0, top, page.width(), needed.height()), Qt::TextWordWrap, line);
        top += needed.height();
    }
    painter.end();
}

void TfrmMain::CheckForUpdate(bool hidden)
{
    // The update controller does the check; the flag is passed on unchanged.
    FUpdates->Check(hidden);
}

QTimer *TfrmMain::UpdateTimer() const
{
    // These accessors only expose parts owned by the update controller.
    return FUpdates->Timer();
}

QWidget *TfrmMain::UpdateNotice() const
{
    return FUpdates->Notice();
}

const std::vector<std::unique_ptr<TVersionCheckerThread>> &TfrmMain::VersionCheckers() const
{
    return FUpdates->Checkers();
}
