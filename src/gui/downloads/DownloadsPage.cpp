/*
 * Owns the download queue, its list model and the manager that works through the queue. The
 * constructor gives the manager the proxy options, the web sites read from the ini file and a way
 * to ask for the library folder. Build creates the list and status strip and ties their texts and
 * the commands' enabled state to the queue's page-state signal. The view pointer is set only by
 * Build, so DeleteSelected needs Build to have run first.
 */
#include "downloads/DownloadsPage.h"

#include "mainwindow/Commands.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "web/DownloadManagerThread.h"
#include "web/WebParser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

TDownloadsPage::TDownloadsPage(TConfig &config, TdmMain &dm, TUserPrompts &prompts, QObject *localStatusReceiver)
    : FConfig(config)
{
    FQueue.LocalStatusReceiver = localStatusReceiver;
    // The folder is asked of the config each time the lambda runs, so a later change of folder is
    // picked up; the config must outlive the manager.
    FManager = std::make_unique<TDownloadManager>(FQueue, dm, prompts, &config.GetOptions<TProxyOptions>(),
        TWebSites::FromIni(config.IniFile()), [&config] { return config.LibraryFolder(); });
}

TDownloadsPage::~TDownloadsPage()
{
    FManager.reset(); // ends a run that is still going
}

QWidget *TDownloadsPage::Build(TCommands &commands)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *list = new QTreeView;
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setModel(&FModel);
    // The title takes the room; journal, size and state as much as they hold (a long reason is cut at 40 em).
    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setMaximumSectionSize(list->fontMetrics().averageCharWidth() * 40);
    layout->addWidget(list, 1);
    FView = list;
    auto *strip = new QHBoxLayout;
    auto *state = new QLabel(QStringLiteral("Waiting"));
    auto *author = new QLabel(QStringLiteral("Author"));
    auto *title = new QLabel(QStringLiteral("Title"));
    auto *count = new QLabel(QStringLiteral("(0)"));
    auto *progress = new QProgressBar;
    strip->addWidget(state);
    strip->addWidget(author);
    strip->addWidget(title, 1);
    strip->addWidget(progress);
    strip->addWidget(count);
    layout->addLayout(strip);
    // The page widget is the connection's context, so destroying it ends the updates; the captured
    // commands must stay alive as long as the page.
    connect(&FQueue, &TDownloadQueue::PageChanged, page, [this, &commands, state, author, title, count, progress] {
        const TDownloadQueue::TPageState &shown = FQueue.Page();
        state->setText(shown.State);
        author->setText(shown.Author);
        title->setText(shown.Title);
        count->setText(shown.Count);
        progress->setValue(shown.Progress);
        progress->setVisible(shown.ProgressVisible);
        // A run going keeps the list as it is: only Stop is offered.
        for (const char *name : {"DwnlStart", "DwnlDelete", "DwnlClear", "DwnlFirst", "DwnlUp", "DwnlDown", "DwnlLast"})
            commands.SetEnabled(name, shown.Idle);
        commands.SetEnabled("DwnlPause", !shown.Idle);
    });
    // The bar stays hidden until a page state says it should be visible.
    progress->setVisible(false);
    return page;
}

void TDownloadsPage::Start(const QList<QNetworkCookie> &cookies)
{
    // The attempt count is read at each start, so a setting changed since the last run applies.
    FManager->MaxAttempts = FConfig.GetOptions<TOtherOptions>().DownloadAttempts();
    FManager->Start(cookies);
}

void TDownloadsPage::DeleteSelected()
{
    QSet<int> ids;
    // Rows are turned into entry IDs before anything is deleted, because each deletion would shift
    // the rows that follow; all IDs go to the queue at once.
    for (const QModelIndex &row : FView->selectionModel()->selectedRows())
        ids.insert(FQueue.Entry(row.row()).ID);
    FQueue.Delete(ids); // the entry downloading stays
}
