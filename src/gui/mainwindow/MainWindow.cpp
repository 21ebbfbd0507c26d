/*
 * Builds and runs the main window: a ribbon with a search field in its corner, and a tab widget
 * with journal, search, group and hidden downloads pages. Each library page is a paper list over
 * detail tabs, beside a viewer pane that starts hidden. The three library pages share parallel
 * arrays of models, views, info panels, viewers and detail tabs, indexed by page 0 to 2. Start
 * must follow construction to load options, styles, trees and layout, and OnLoading keeps paper
 * selection from acting until it ends. Timers poll for a replaced library and for bound files, and
 * eventFilter handles PDF drops, paper drags and the journal finder's keys.
 */
#include "mainwindow/MainWindow.h"

#include "VarnelVersion.h"
#include "downloads/DownloadsPage.h"
#include "editors/JournalEditor.h"
#include "editors/PaperEditor.h"
#include "exchange/ImportFile.h"
#include "exchange/TextFiles.h"
#include "library/DataModule.h"
#include "library/PaperInfoPanel.h"
#include "library/PaperListDelegate.h"
#include "library/SearchForm.h"
#include "search/IndexKeeper.h"
#include "search/SearchIndex.h"
#include "mainwindow/Commands.h"
#include "mainwindow/InfoPopup.h"
#include "mainwindow/Ribbon.h"
#include "settings/SettingsDialog.h"
#include "shell/Config.h"
#include "shell/PaperFiles.h"
#include "shell/TextUtils.h"
#include "shell/UserPrompts.h"
#include "csl/CslStyle.h"
#include "styles/CslStyleChooser.h"
#include "styles/StylesManager.h"
#include "updates/NewVersionInfo.h"
#include "updates/UpdateController.h"
#include "viewer/PdfViewer.h"
#include "views/ColumnLayouts.h"
#include "web/AddPaperFromWeb.h"
#include "web/DownloadManagerThread.h"
#include "web/LocalStatus.h"
#include "web/VersionChecker.h"
#include "web/WebParser.h"
#include "wordlink/WordDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

#include <numeric>

namespace {

// The small find window of F3: every change of its text and every Right press go to the main window.
class TfrmBookSearch final : public QDialog
{
public:
    explicit TfrmBookSearch(TfrmMain *owner)
        : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog)
        , FOwner(owner)
    {
        // An opacity of 200/255, about 0.78, lets the list show through the popup.
        setWindowOpacity(200.0 / 255.0);
        resize(258, 58);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Find by Author, Title or Journal")));
        FEdit = new QLineEdit;
        FEdit->setToolTip(QStringLiteral("Right : Next search result\nCtrl + Left : Clear\nESC : Close"));
        layout->addWidget(FEdit);
        connect(FEdit, &QLineEdit::textChanged, this, [this](const QString &text) { Report(text, false); });
        FEdit->installEventFilter(this);
    }

protected:
    // Right asks for the next match. Ctrl+Left clears the field, which fires textChanged and so
    // searches the empty text. Return, Enter and Escape close the popup.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FEdit && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Right) {
                Report(FEdit->text(), true);
                return true;
            }
            if (key->key() == Qt::Key_Left && key->modifiers() & Qt::ControlModifier) {
                FEdit->clear();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                accept();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // FBusy drops a call that arrives while LocatePaper is still running. raise brings the popup
    // back above the window after the list's selection changes.
    void Report(const QString &text, bool next)
    {
        if (FBusy)
            return;
        FBusy = true;
        FOwner->LocatePaper(text, next);
        FBusy = false;
        raise();
    }

    TfrmMain *FOwner;
    QLineEdit *FEdit;
    bool FBusy = false;
};

} // namespace

// The order of construction matters. The paper models exist before the pages that show them, and
// the ribbon and commands exist before BindCommands. BuildContextMenus runs after the pages,
// because its menus attach to their views.
TfrmMain::TfrmMain(TConfig &config, TdmMain &dm, TUserPrompts &prompts, QWidget *parent)
    : QMainWindow(parent)
    , FConfig(config)
    , FDm(dm)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Varnel"));
    for (auto &model : FPaperModels)
        model = std::make_unique<TPaperListModel>(this);
    FDownloadsPage = std::make_unique<TDownloadsPage>(FConfig, FDm, FPrompts, this);
    // The Run... members default to modal exec and can be replaced, since they are plain members.
    RunJournalEditor = [](TfrmJournal &editor) { return editor.exec() == QDialog::Accepted; };
    RunPaperEditor = [](TfrmPaper &editor) { return editor.exec() == QDialog::Accepted; };
    RunStylesManager = [](TfrmTemplate &manager) { return manager.exec() == QDialog::Accepted; };
    RunCslChooser = [](TfrmCslStyles &chooser) { return chooser.exec() == QDialog::Accepted; };
    RunSettings = [](TfrmSettings &settings) { return settings.exec() == QDialog::Accepted; };
    RunNewVersionDialog = [](TfrmNewVersionInfo &dialog) { dialog.exec(); };
    // Until a caller replaces this, every word-processor command gets this EVarnelError.
    OpenWordDocument = []() -> std::shared_ptr<TWordDocument> {
        throw EVarnelError(QStringLiteral("No word processor is linked to this window."));
    };
    // A library another program put in place of this one (an older version's restore, a copied file) is
    // opened again rather than read and written where nobody sees it.
    FReplacedWatch = new QTimer(this);
    // The library file is polled every 3000 ms, and the bound files every 1500 ms below.
    FReplacedWatch->setInterval(3000);
    connect(FReplacedWatch, &QTimer::timeout, this, [this] { CheckLibraryReplaced(); });
    FReplacedWatch->start();
    FBibWatch = new QTimer(this);
    FBibWatch->setInterval(1500);
    connect(FBibWatch, &QTimer::timeout, this, [this] { KeepBoundFilesCurrent(); });
    FBibWatch->start();
    FUpdates = std::make_unique<TUpdateController>(FConfig, FPrompts, this);
    FUpdates->RunNewVersionDialog = [this](TfrmNewVersionInfo &dialog) { RunNewVersionDialog(dialog); };

    FHeaderMenu = new QMenu(this);
    // Each column entry carries its numeric tag into HeaderMenuClick; the entry with tag 99 is
    // created but kept hidden.
    for (const auto &[caption, tag] : {std::pair {"ID", 91}, std::pair {"Author", 92}, std::pair {"Title", 93},
             std::pair {"Journal", 94}, std::pair {"Volume", 95}, std::pair {"Issue", 96}, std::pair {"Pages", 97},
             std::pair {"Year", 98}, std::pair {"Added", 100}, std::pair {"Key", 101}, std::pair {"Review", 102}, std::pair {"No", 99}}) {
        QAction *entry = FHeaderMenu->addAction(QString::fromLatin1(caption));
        entry->setCheckable(true);
        entry->setData(tag);
        entry->setVisible(tag != 99);
        connect(entry, &QAction::triggered, this, [this, tag] { HeaderMenuClick(tag); });
    }

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    FCommands = new TCommands(this);
    FRibbon = new TRibbon(*FCommands, this);
    FCitationGroup = FRibbon->Group(QStringLiteral("Content"), QStringLiteral("Citation"));
    FJournalGroup = FRibbon->Group(QStringLiteral("Content"), QStringLiteral("Journal"));
    layout->addWidget(FRibbon);
    layout->addWidget(FUpdates->Notice());
    FLibrarySearch = new QLineEdit;
    FLibrarySearch->setObjectName(QStringLiteral("LibrarySearch"));
    FLibrarySearch->setClearButtonEnabled(true);
    FLibrarySearch->setPlaceholderText(QStringLiteral("Search: words, \"a phrase\", author:, year:2010..2015, text:"));
    FLibrarySearch->setMinimumWidth(340);
    FLibrarySearch->setToolTip(QStringLiteral("Every word must occur (OR, NOT and prefix* too); accents and "
                                              "letter case do not matter; the list shows the papers found."));
    // A single-shot timer that every keystroke restarts, so typing quickly filters once, 120 ms
    // after the last change.
    FFilterTimer = new QTimer(this);
    FFilterTimer->setSingleShot(true);
    FFilterTimer->setInterval(120);
    connect(FFilterTimer, &QTimer::timeout, this, &TfrmMain::FilterActiveList);
    connect(FLibrarySearch, &QLineEdit::textChanged, FFilterTimer, qOverload<>(&QTimer::start));
    // Beside the ribbon's tabs: no height of its own. In a box, whose size hint (which the tabs go by) keeps the
    // field's width.
    auto *searchBox = new QWidget;
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(0, 1, 2, 1);
    searchLayout->addWidget(FLibrarySearch);
    FRibbon->setCornerWidget(searchBox, Qt::TopRightCorner);
    FPages = new QTabWidget;
    FPages->setTabPosition(QTabWidget::West);
    FPages->addTab(BuildJournalsPage(), QStringLiteral("All citations"));
    FPages->addTab(BuildSearchPage(), QStringLiteral("Search"));
    FPages->addTab(BuildGroupsPage(), QStringLiteral("Groups"));
    FPages->addTab(FDownloadsPage->Build(*FCommands), QStringLiteral("Downloads"));
    // After this, pgDownloads is 3; the library pages are 0 to 2 in the order they were added.
    FPages->setTabVisible(pgDownloads, false); // reached through the "Downloads" ribbon tab only
    layout->addWidget(FPages, 1);
    setCentralWidget(central);
    connect(FPages, &QTabWidget::currentChanged, this, &TfrmMain::PageChanged);
    connect(FRibbon, &QTabWidget::currentChanged, this, &TfrmMain::RibbonTabChanged);
    BindCommands();
    BuildContextMenus();
    // The queue is told about the page now that the download commands exist, so they start in
    // their idle state.
    FDownloadsPage->Queue().NotifyPage(); // the download commands as an idle page offers them

    statusBar()->addWidget(new QLabel(QStringLiteral(VARNEL_VERSION)));
    FStatus = new QLabel;
    statusBar()->addWidget(FStatus, 1);
    FUpdates->ShowStatus = [this](const QString &text) { FStatus->setText(text); };
    FProgress = new QProgressBar;
    FProgress->setMaximumWidth(160);
    FProgress->setValue(0);
    statusBar()->addWidget(FProgress);
    // The progress bar is added to the status bar but kept hidden until work runs.
    FProgress->hide(); // shown while something runs
    FIndexStatus = new QLabel;
    FIndexStatus->setObjectName(QStringLiteral("IndexStatus"));
    statusBar()->addWidget(FIndexStatus);
    FIndexStatus->hide();
    statusBar()->addWidget(new QLabel);
    resize(1024, 700);
    setWindowIcon(TCommands::CommandIcon(QStringLiteral("varnel")));

}

// Background work is stopped first: the index keeper, then the downloads page and the update
// controller. Only then is the layout saved.
TfrmMain::~TfrmMain()
{
    StopIndexKeeper();
    FDownloadsPage.reset(); // ends a run that is still going
    FUpdates.reset(); // a check still running ends without showing anything more
    SaveLayout();
}

QTreeView *TfrmMain::NewPaperList(TPaperListModel &model, int tag)
{
    auto *view = new QTreeView;
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true); // long lists scroll without measuring every row
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setModel(&model);
    view->setItemDelegate(new TPaperListDelegate(view));
    view->setProperty("listTag", tag);
    view->header()->setSectionsClickable(true);
    view->header()->setSectionsMovable(true);
    view->header()->setStretchLastSection(false); // every column keeps the width the layout gives it
    view->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->header(), &QHeaderView::customContextMenuRequested, this, [this, view](const QPoint &at) {
        SyncHeaderMenu();
        FHeaderMenu->exec(view->header()->mapToGlobal(at));
    });
    // The model sorts on the clicked column and the header shows its direction. An active filter
    // runs again because the rows it found have moved.
    connect(view->header(), &QHeaderView::sectionClicked, this, [this, view, &model](int logical) {
        model.HeaderClicked(logical);
        view->header()->setSortIndicatorShown(true); // until the next list comes, unsorted
        view->header()->setSortIndicator(logical, model.SortDirection());
        if (!FLibrarySearch->text().trimmed().isEmpty())
            FilterActiveList(); // the rows found moved
    });
    // The list's tag is ltJournals plus the page, so subtracting gives the page back for
    // PaperSelected.
    const int page = tag - ltJournals;
    connect(
        view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, page] { PaperSelected(page); });
    return view;
}

QSplitter *TfrmMain::BuildListAndDetails(int page, QWidget *searchForm)
{
    // Fills the page's slot in each parallel array, so this must run once for every page from 0 to
    // 2.
    FPaperViews[page] = NewPaperList(*FPaperModels[page], ltJournals + page);
    FInfoPanels[page] = new TPaperInfoPanel;
    FDetailTabs[page] = new QTabWidget;
    if (searchForm)
        FDetailTabs[page]->addTab(searchForm, QStringLiteral("Search Query"));
    FDetailTabs[page]->addTab(FInfoPanels[page], QStringLiteral("Description"));
    FViewers[page] = new TPdfViewer;
    // The name takes one letter of "JSG" by page, e.g. page 1 gives "PdfViewerS".
    FViewers[page]->setObjectName(QStringLiteral("PdfViewer") + QLatin1Char("JSG"[page]));
    FPdfSheets[page] = new QWidget;
    (new QVBoxLayout(FPdfSheets[page]))->setContentsMargins(0, 0, 0, 0);
    FPdfSheets[page]->layout()->addWidget(FViewers[page]);
    FDetailTabs[page]->addTab(FPdfSheets[page], QStringLiteral("View PDF"));
    connect(FDetailTabs[page], &QTabWidget::currentChanged, this, [this, page] { DetailTabChanged(page); });

    // The panes may be made small: the splitter's place is the user's, and comes back as it was left.
    FDetailTabs[page]->setMinimumHeight(60);
    FPaperViews[page]->setMinimumHeight(60);
    auto *listAndDetails = new QSplitter(Qt::Vertical);
    listAndDetails->addWidget(FPaperViews[page]);
    listAndDetails->addWidget(FDetailTabs[page]);
    // The vertical splitters go to slots 1, 2 and 4 of FSplitters; slots 0 and 3 hold the
    // horizontal splitters of the journals and groups pages.
    const int vertical[] = {1, 2, 4};
    FSplitters[vertical[page]] = listAndDetails;
    FViewerPanels[page] = new QWidget;
    (new QVBoxLayout(FViewerPanels[page]))->setContentsMargins(0, 0, 0, 0);
    FSplittersH[page] = new QSplitter(Qt::Horizontal);
    FSplittersH[page]->addWidget(listAndDetails);
    FSplittersH[page]->addWidget(FViewerPanels[page]);
    // The side viewer pane starts hidden.
    FViewerPanels[page]->hide();
    return FSplittersH[page];
}

QWidget *TfrmMain::BuildJournalsPage()
{
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *finder = new QHBoxLayout;
    finder->addWidget(new QLabel(QStringLiteral("Find")));
    FJournalFinder = new QLineEdit;
    FJournalFinder->setClearButtonEnabled(true);
    finder->addWidget(FJournalFinder, 1);
    leftLayout->addLayout(finder);
    connect(FJournalFinder, &QLineEdit::textChanged, this, &TfrmMain::FindJournal);
    // The finder's arrow and Enter keys are handled in eventFilter.
    FJournalFinder->installEventFilter(this);
    FJournalsView = new QTreeView;
    FJournalsView->setModel(&FJournals);
    leftLayout->addWidget(FJournalsView, 1);
    connect(FJournalsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { JournalSelected(current); });
    auto *info = new QGroupBox;
    auto *infoLayout = new QGridLayout(info);
    FJournalTitle = new QLabel;
    QFont bold = FJournalTitle->font();
    bold.setBold(true);
    FJournalTitle->setFont(bold);
    FJournalTitle->setWordWrap(true);
    FJournalImpact = new QLabel;
    FJournalImpact->setAlignment(Qt::AlignRight);
    FJournalAbbrv = new QLabel;
    QFont italic = FJournalAbbrv->font();
    italic.setItalic(true);
    FJournalAbbrv->setFont(italic);
    FJournalUrl = new QLabel;
    FJournalUrl->setOpenExternalLinks(true);
    infoLayout->addWidget(FJournalTitle, 0, 0);
    infoLayout->addWidget(FJournalImpact, 0, 1);
    infoLayout->addWidget(FJournalAbbrv, 1, 0, 1, 2);
    infoLayout->addWidget(FJournalUrl, 2, 0, 1, 2);
    leftLayout->addWidget(info);

    FSplitters[0] = new QSplitter(Qt::Horizontal);
    FSplitters[0]->addWidget(left);
    FSplitters[0]->addWidget(BuildListAndDetails(pgJournals));
    return FSplitters[0];
}

QWidget *TfrmMain::BuildSearchPage()
{
    FSearchForm = new TSearchForm((*FCommands)["DatabaseSearch"]);
    QWidget *page = BuildListAndDetails(pgSearch, FSearchForm);
    // The journals list exists at this point, because BuildJournalsPage runs before
    // BuildSearchPage in the constructor. The groups list gets its drop handling in
    // BuildGroupsPage.
    for (const int list : {pgJournals, pgSearch}) {
        FPaperViews[list]->viewport()->setAcceptDrops(true); // PDF files
        FPaperViews[list]->viewport()->installEventFilter(this);
    }
    return page;
}

QWidget *TfrmMain::BuildGroupsPage()
{
    FGroupsView = new QTreeView;
    FGroupsView->setModel(&FGroups);
    connect(FGroupsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { GroupSelected(current); });
    FSplitters[3] = new QSplitter(Qt::Horizontal);
    FSplitters[3]->addWidget(FGroupsView);
    FSplitters[3]->addWidget(BuildListAndDetails(pgGroups));
    // Papers are dragged within the group's list and onto other groups.
    FPaperViews[pgGroups]->setDragEnabled(true);
    for (QWidget *target : {FPaperViews[pgGroups]->viewport(), FGroupsView->viewport()}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
    return FSplitters[3];
}

void TfrmMain::Start(bool connected, const TStartupRequest &request)
{
    // OnLoading makes PaperSelected return at once, so building the lists does not overwrite the
    // remembered papers.
    OnLoading = true;
    const TLastOptions &last = FConfig.GetOptions<TLastOptions>();
    FDetailTabs[pgJournals]->setCurrentIndex(last.JInfoIndx());
    FDetailTabs[pgGroups]->setCurrentIndex(last.GInfoIndx());
    FDetailTabs[pgSearch]->setCurrentIndex(0);
    // Clamping keeps the stored page within the library pages, e.g. 3 or more gives 2 and a
    // negative value gives 0.
    const int activePage = std::clamp(last.ActivePage(), 0, int(pgGroups));
    ApplyViewerOptions();
    LoadColumnLayouts();
    SyncHeaderMenu();
    (*FCommands)["actWordFastMode"]->setChecked(FConfig.GetOptions<TOtherOptions>().FastWordInsertion());
    FUpdates->Start();
    // Without a connection, only the page is restored, and the library's last error is shown when
    // there is one.
    if (!connected) {
        FStatus->setText(QStringLiteral("DB is not connected. Check settings"));
        FPages->setCurrentIndex(activePage);
        if (!FDm.LastError().isEmpty())
            FPrompts.ShowMessage(QStringLiteral("The library \"%1\" cannot be opened: %2").arg(FDm.DBFileName(), FDm.LastError()),
                TMessageKind::mkError);
        return;
    }
    FDm.GetTemplateByTitle(last.LastTemplateTitle(), FTemplate);
    FTemplater.SetTemplate(&FTemplate);
    FillStyleList();
    FRibbon->Templates()->setCurrentText(last.LastTemplateTitle());
    // A remembered CSL style is tried first. If it cannot be activated, the template is taken
    // again through ActivateStyle, which also clears the remembered CSL name.
    if (!last.LastCslStyle().isEmpty() && !ActivateCslStyle(last.LastCslStyle()))
        ActivateStyle(last.LastTemplateTitle());
    BuildJournalTree();
    BuildGroupTree();
    RestoreLayout();
    // The page change's rules run once, whether or not the page is the current one already.
    if (FPages->currentIndex() == activePage)
        PageChanged(activePage);
    else
        FPages->setCurrentIndex(activePage);
    // CheckParams returns true only when a file was imported, and the import selects its own
    // paper; otherwise the last journal and group papers are selected again.
    if (!CheckParams(request)) {
        SelectJournalAndPaper(last.LastPaper(), last.LastJournal());
        SelectGroupAndPaper(last.LastGroupPaper(), last.LastGroup());
    }
    OnLoading = false;
    StartIndexKeeper();
}

QTreeView *TfrmMain::PaperList(int page) const
{
    return page >= 0 && page < 3 ? FPaperViews[page] : nullptr;
}

// No range check is made here; the page must be 0 to 2.
TPaperListModel &TfrmMain::PaperModel(int page) const
{
    return *FPaperModels[page];
}

TPaperInfoPanel *TfrmMain::InfoPanel(int page) const
{
    return page >= 0 && page < 3 ? FInfoPanels[page] : nullptr;
}

QTreeView *TfrmMain::ActivePaperList() const
{
    return PaperList(FPages->currentIndex());
}

TPaperListModel *TfrmMain::ActivePaperModel() const
{
    const int page = FPages->currentIndex();
    return page >= 0 && page < 3 ? FPaperModels[page].get() : nullptr;
}

QLineEdit *TfrmMain::SearchField(const QString &name) const
{
    return FSearchForm->Field(name);
}

void TfrmMain::LoadPaperList(int page, bool selectFirst, bool withOrder)
{
    TPapers papers;
    FDm.GetPapers(papers, withOrder);
    // SetPapers replaces the rows, so a LastPaper that belongs to this list's old rows would be
    // left dangling.
    if (LastPaper && FPaperModels[page]->RowOfPaper(LastPaper->ID) >= 0)
        LastPaper = nullptr; // its record goes with the old rows
    FPaperModels[page]->SetPapers(std::move(papers));
    FPaperViews[page]->header()->setSortIndicatorShown(false);
    // An active filter runs again through the timer once the new rows are in.
    if (!FLibrarySearch->text().trimmed().isEmpty())
        FFilterTimer->start();
    if (selectFirst && FPaperModels[page]->rowCount() > 0)
        FPaperViews[page]->setCurrentIndex(FPaperModels[page]->index(0, 0));
}

void TfrmMain::PaperSelected(int page)
{
    if (OnLoading)
        return;
    // A row with no paper, such as when nothing is current, ends here without changing the
    // details.
    TPaperRecord *paper = FPaperModels[page]->Paper(FPaperViews[page]->currentIndex().row());
    if (!paper)
        return;
    const TJournalRecord *journal = paper->Journal.get();
    FInfoPanels[page]->SetBookInfo(paper->ID, paper->PType, AuthorsText(*paper), paper->Title,
        journal ? journal->Title : QString(), journal ? journal->Abbrv : QString(), paper->Volume, paper->Issue,
        QStringLiteral("%1 - %2").arg(paper->PS, paper->PE), QString::number(paper->Year), paper->URL, paper->Abst,
        paper->FileName);
    LastPaper = paper;
    TPdfViewer *viewer = FViewers[page];
    viewer->Clear();
    viewer->SetPdfFileName(PaperPath(FConfig.LibraryFolder(), *paper));
    // The groups page remembers its paper separately from the other two pages.
    if (page == pgGroups)
        FConfig.GetOptions<TLastOptions>().SetLastGroupPaper(paper->ID);
    else
        FConfig.GetOptions<TLastOptions>().SetLastPaper(paper->ID);
    // The PDF is opened only when the "View PDF" tab is the current detail tab and the paper's
    // file is local.
    const bool showPdf = !FPdfSheets[page] || FDetailTabs[page]->currentWidget() == FPdfSheets[page];
    if (showPdf && paper->Local)
        viewer->View();
}

void TfrmMain::ManageStyles()
{
    TTemplates styles;
    FDm.GetTemplates(styles);
    TfrmTemplate manager(FDm, FPrompts, this);
    manager.SetShowHelp([this](int context) { ShowHelp(context); });
    manager.FillList(styles, FRibbon->Templates()->currentText());
    // A cancelled manager changes nothing.
    if (!RunStylesManager(manager))
        return;
    FillStyleList();
    ActivateStyle(manager.LastTemplateTitle());
}

void TfrmMain::ShowSettings()
{
    TfrmSettings settings(FConfig, FPrompts, this);
    settings.ShowHelp = [this](int context) { ShowHelp(context); };
    if (RunSettings(settings)) {
        ApplyViewerOptions();
        FDm.SetCiteKeyPattern(FConfig.GetOptions<TOtherOptions>().CiteKeyPattern());
        // The bound files follow a changed dialect or "file" setting at the next look.
        FBibChangesWritten = ~quint64(0);
    }
}

void TfrmMain::ActivateStyle(const QString &title)
{
    // The combo box's signals are held back while its index is set in code.
    const QSignalBlocker quiet(FRibbon->Templates());
    FCsl.reset();
    // The CSL style is dropped and its remembered name emptied, so the next start takes this
    // template.
    FConfig.GetOptions<TLastOptions>().SetLastCslStyle(QString());
    // findText gives -1 when the title is missing, and then the box shows no current item.
    FRibbon->Templates()->setCurrentIndex(FRibbon->Templates()->findText(title));
    FDm.GetTemplateByTitle(title, FTemplate);
    FTemplater.SetTemplate(&FTemplate);
    FConfig.GetOptions<TLastOptions>().SetLastTemplateTitle(title);
}

void TfrmMain::FillStyleList()
{
    TTemplates styles;
    FDm.GetTemplates(styles);
    QComboBox *selector = FRibbon->Templates();
    const QSignalBlocker quiet(selector);
    selector->clear();
    for (const auto &style : styles)
        selector->addItem(style->Title);
    selector->setCurrentIndex(selector->findText(FTemplate.Title));
    // The CSL styles are added after the templates, while the signals are still blocked.
    FillCslStyles(selector);
}

TPaperRecord *TfrmMain::FocusedPaper(int *row) const
{
    const QTreeView *list = ActivePaperList();
    if (!list)
        return nullptr;
    const int focused = list->currentIndex().row();
    if (row)
        *row = focused;
    return ActivePaperModel()->Paper(focused);
}

// Gives the smallest selected row, e.g. rows 5, 2 and 7 give 2; with no selection the result is
// empty.
std::optional<int> TfrmMain::FirstSelectedRow() const
{
    std::optional<int> first;
    if (const QTreeView *list = ActivePaperList())
        for (const QModelIndex &row : list->selectionModel()->selectedRows())
            first = std::min(first.value_or(row.row()), row.row());
    return first;
}

TPaperRefs TfrmMain::CheckedPapers()
{
    TPaperListModel *model = ActivePaperModel();
    return model ? model->CheckedPapers(FirstSelectedRow()) : TPaperRefs {};
}

// The paper of that ID in a page's list, or else its first paper; its details are shown even while loading.
void TfrmMain::SelectPaperInList(int page, int paperId)
{
    TPaperListModel &model = *FPaperModels[page];
    if (model.rowCount() == 0)
        return;
    // A paper that is not in the list (RowOfPaper below zero) falls back to row 0.
    const int row = std::max(0, model.RowOfPaper(paperId));
    FPaperViews[page]->setCurrentIndex(model.index(row, 0));
    // OnLoading is cleared just for this call, so the details show even during Start, and then it
    // is restored.
    const bool loading = std::exchange(OnLoading, false);
    PaperSelected(page);
    OnLoading = loading;
}

void TfrmMain::ReloadLibraryViews()
{
    // LastPaper is cleared before the models drop their rows, so it never points at a freed
    // record.
    LastPaper = nullptr;
    for (int page = 0; page < 3; ++page) {
        FPaperModels[page]->SetPapers({});
        FInfoPanels[page]->Clear();
    }
    ReleaseViewers();
    BuildJournalTree();
    // The journal tree is rebuilt, and the groups list is refilled by repeating the current
    // group's selection.
    GroupSelected(FGroupsView->currentIndex());
}

bool TfrmMain::CheckParams(const TStartupRequest &request)
{
    // A web address is added whether or not a file is also given; only a file import makes the
    // result true.
    if (!request.AddUrl.isEmpty())
        AddPaperFromWeb(request.AddUrl, true);
    if (!request.ImportFile.isEmpty()) {
        ImportFile(request.ImportFile);
        return true;
    }
    return false;
}

void TfrmMain::ImportFile(const QString &fileName)
{
    int jid = 0, pid = 0;
    TRISImporter::TOutcome outcome;
    if (!ImportInBackground({fileName}, {}, outcome, jid, pid))
        return;
    FPages->setCurrentIndex(pgJournals);
    ReloadLibraryViews();
    SelectJournalAndPaper(pid, jid);
    // After the hand-over's answer: a later start waits for it, and must not wait for the user to read this.
    QMetaObject::invokeMethod(this, [this, outcome] { ReportImport(FPrompts, outcome, true); }, Qt::QueuedConnection);
}

void TfrmMain::ImportFromClipboard()
{
    int jid = 0, pid = 0;
    TRISImporter::TOutcome outcome;
    if (!ImportInBackground({}, SplitLines(QApplication::clipboard()->text()), outcome, jid, pid))
        return;
    ReloadLibraryViews();
    SelectJournalAndPaper(pid, jid);
    // The report goes into detail only when the clipboard held more than one record.
    ReportImport(FPrompts, outcome, outcome.Records > 1);
}

void TfrmMain::AddPaperFromWeb(const QString &url, bool startDownload)
{
    FStatus->setText(QStringLiteral("Getting data from web ..."));
    int jid = 0, pid = 0;
    try {
        // The busy cursor and the popup are scope objects, so both end when the try block ends,
        // before any error message is shown.
        const TCursorSaver busy;
        const TInfoPopupScope popup(QStringLiteral("Getting data from web ..."));
        TWebParser retriever(&FConfig.GetOptions<TProxyOptions>(), TWebSites::FromIni(FConfig.IniFile()));
        const TWebImport found = ::AddPaperFromWeb(FDm, FPrompts, retriever, url, jid, pid);
        ReloadLibraryViews();
        SelectJournalAndPaper(pid, jid);
        // The download is queued when the web data names a PDF and the queue accepts it. It starts
        // only when requested, with the parser's cookies.
        if (LastPaper && FDownloadsPage->Queue().Add(*LastPaper, found.PdfURL) && startDownload)
            FDownloadsPage->Start(retriever.Cookies());
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
    }
    // "Done" is shown after an error too.
    FStatus->setText(QStringLiteral("Done"));
}

bool TfrmMain::CheckLibraryReplaced()
{
    // The check is skipped during an import. The result is true whenever a replacement was found,
    // even if reconnecting failed.
    if (FImporting || !FDm.FileReplaced())
        return false;
    // The viewers are released before disconnecting.
    ReleaseViewers();
    FDm.Disconnect();
    if (FDm.Connect()) {
        RefreshWholeLibrary();
        FStatus->setText(QStringLiteral("Another program replaced the library: it was opened again."));
    } else {
        FStatus->setText(QStringLiteral("DB is not connected. Check settings"));
        FPrompts.ShowMessage(QStringLiteral("Another program replaced the library, and it cannot be opened again: %1")
                                 .arg(FDm.LastError()),
            TMessageKind::mkError);
    }
    return true;
}

void TfrmMain::SetBookLocalStatus(int id, bool local)
{
    // Every page's model is updated, since the same paper can be listed on several pages.
    for (auto &model : FPaperModels)
        model->SetLocal(id, local);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The finder's events come while the window is still being built.
    const bool onList = FPaperViews[pgGroups] && watched == FPaperViews[pgGroups]->viewport();
    const QEvent::Type type = event->type();
    // PDF files dropped on a paper list become papers.
    const bool onAnyList = std::any_of(std::begin(FPaperViews), std::end(FPaperViews),
        [watched](QTreeView *view) { return view && watched == view->viewport(); });
    // PDF drops are checked first and on every list, including the groups list. A drag carrying no
    // PDF falls through to the paper-drag handling.
    if (onAnyList && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto *drag = static_cast<QDropEvent *>(event);
        QStringList pdfs;
        // Only local files ending in ".pdf" in any letter case count, e.g. "A.PDF" is taken and
        // "a.txt" is not.
        for (const QUrl &url : drag->mimeData()->urls())
            if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                pdfs << url.toLocalFile();
        if (!pdfs.isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            if (type == QEvent::Drop)
                QTimer::singleShot(0, this, [this, pdfs] { AddPdfFiles(pdfs); }); // after the drag has ended
            return true;
        }
    }
    if ((onList || (FGroupsView && watched == FGroupsView->viewport()))
        && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto *drag = static_cast<QDropEvent *>(event);
        // Drags without the papers MIME type are refused here and do not reach the views.
        if (!drag->mimeData()->hasFormat(TPaperListModel::PapersMimeType)) {
            drag->ignore();
            return true;
        }
        QTreeView *view = onList ? FPaperViews[pgGroups] : FGroupsView;
        const QModelIndex at = view->indexAt(drag->position().toPoint());
        const bool allowed = onList ? CanDropOnGroupList(at.row()) : CanDropOnGroup(at);
        // The drag always ends as a copy: the list's rows are never removed by the view, only reloaded here.
        drag->setDropAction(Qt::CopyAction);
        // DragEnter is always accepted so that DragMove events keep coming; each move then accepts
        // or refuses by the row or group under the pointer.
        if (type == QEvent::DragEnter || allowed)
            drag->accept();
        else
            drag->ignore();
        if (type == QEvent::Drop && allowed) {
            if (onList)
                DropOnGroupList(at.row());
            else
                DropOnGroup(at, drag->modifiers().testFlag(Qt::ControlModifier));
        }
        return true;
    }
    if (watched == FJournalFinder && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Up and Down are sent as a copy to the journal tree, so the focus stays in the finder
            // while the selection moves.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(FJournalsView, &copy);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FPaperViews[pgJournals]->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::customEvent(QEvent *event)
{
    // Local-status records arrive as custom events and are applied to every model through
    // SetBookLocalStatus.
    if (event->type() == TLocalStatusEvent::EventType()) {
        const TLocalStatusRecord record = static_cast<TLocalStatusEvent *>(event)->Record;
        SetBookLocalStatus(record.ID, record.IsLocal);
    }
}

void TfrmMain::DatabaseSearch()
{
    FInfoPanels[pgSearch]->Clear();
    FViewers[pgSearch]->Clear();
    TPapers papers;
    try {
        // A search error leaves the previous results in place.
        FSearchForm->Search(FDm, FSearchReader.get(), papers);
    } catch (const EVarnelError &error) {
        FPrompts.ShowMessage(error.Message(), TMessageKind::mkError);
        return;
    }
    if (LastPaper && FPaperModels[pgSearch]->RowOfPaper(LastPaper->ID) >= 0)
        LastPaper = nullptr; // its record goes with the old rows
    FPaperModels[pgSearch]->SetPapers(std::move(papers));
    FPaperViews[pgSearch]->header()->setSortIndicatorShown(false);
    if (FPaperModels[pgSearch]->rowCount() > 0)
        FPaperViews[pgSearch]->setCurrentIndex(FPaperModels[pgSearch]->index(0, 0));
    if (!FLibrarySearch->text().trimmed().isEmpty())
        FFilterTimer->start();
}

void TfrmMain::LocatePaper(const QString &text, bool next)
{
    QTreeView *view = ActivePaperList();
    TPaperListModel *model = ActivePaperModel();
    if (!view || !model)
        return;
    // The old selection is cleared, so a failed search leaves nothing selected.
    view->clearSelection();
    const int row = FQuickSearch.Locate(
        text, next, model->rowCount(), [model](int r) -> const TPaperRecord * { return model->Paper(r); });
    if (row >= 0) {
        view->setCurrentIndex(model->index(row, 0));
        view->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TfrmMain::ShowQuickSearch()
{
    TfrmBookSearch popup(this);
    popup.exec();
}

void TfrmMain::PageChanged(int page)
{
    // The paper commands' state is what the journal selection left; it is kept while another page is shown
    // (taking it again on every later page change would bring back a state that no selection made).
    if (page != pgJournals) {
        // The citation group's enabled state is saved only when the journals page is left. Coming
        // back restores that saved state.
        if (FCurrentPage == pgJournals)
            FrgPaperState = FCitationGroup->isEnabled();
        FRibbon->SetGroupEnabled(FJournalGroup, false);
        FRibbon->SetGroupEnabled(FCitationGroup, true);
    } else {
        FRibbon->SetGroupEnabled(FCitationGroup, FrgPaperState);
        FRibbon->SetGroupEnabled(FJournalGroup, true);
    }
    FCurrentPage = page;
    if (FLibrarySearch && !FLibrarySearch->text().trimmed().isEmpty())
        FilterActiveList();
    // The group commands are enabled only on the groups page.
    for (const char *name : {"GroupEdit", "GroupClear", "GroupDelete", "GroupFirst", "GroupLast", "GroupUp",
             "GroupDown", "actPaperDeleteFromGroup", "actGroupExportBib", "actGroupBindBib", "actGroupUnbindBib"})
        FCommands->SetEnabled(name, page == pgGroups);
    // The downloads page is never remembered, so a restart always opens a library page.
    if (page != pgDownloads)
        FConfig.GetOptions<TLastOptions>().SetActivePage(page);
}

void TfrmMain::RibbonTabChanged(int tab)
{
    const bool downloads = FRibbon->tabText(tab) == QLatin1String("Downloads");
    // Only a switch to or from the Downloads tab does anything; a change between other ribbon tabs
    // returns here.
    if (downloads == FDownloadsShown)
        return;
    FDownloadsShown = downloads;
    if (downloads)
        FLastActivePage = FPages->currentIndex();
    // The tab bar moves away from a tab it hides: the page to show is set once the tabs are as they should be.
    for (int page = 0; page < 3; ++page)
        FPages->setTabVisible(page, !downloads);
    // Leaving Downloads returns to the page that was active before it, or to the journals page
    // when none was recorded.
    FPages->setCurrentIndex(downloads ? int(pgDownloads) : FLastActivePage >= 0 ? FLastActivePage : int(pgJournals));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The column layouts are saved here; the other layout is saved in the destructor.
    SaveColumnLayouts();
    event->accept();
}
