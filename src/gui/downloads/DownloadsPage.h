#pragma once

#include "downloads/DownloadListModel.h"
#include "web/DownloadQueue.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>

#include <memory>

class QTreeView;
class QWidget;
class TCommands;
class TConfig;
class TDownloadManager;
class TdmMain;
class TUserPrompts;

// The download page: the queue of papers waiting for their PDFs, its list and status strip, and the manager
// whose worker fetches them. A paper whose file arrived is told to localStatusReceiver (the window).
class TDownloadsPage final : public QObject
{
    Q_OBJECT

public:
    TDownloadsPage(TConfig &config, TdmMain &dm, TUserPrompts &prompts, QObject *localStatusReceiver);
    ~TDownloadsPage() override;

    // The page's widgets; the commands of the page are offered as the queue's state allows.
    QWidget *Build(TCommands &commands);
    TDownloadQueue &Queue() { return FQueue; }
    TDownloadManager &Manager() const { return *FManager; }
    QTreeView *View() const { return FView; }
    // A run over the queue, with the attempts the settings allow now.
    void Start(const QList<QNetworkCookie> &cookies = {});
    // "Delete": the selected entries, except the one downloading.
    void DeleteSelected();

private:
    TConfig &FConfig;
    TDownloadQueue FQueue;
    TDownloadListModel FModel {FQueue};
    std::unique_ptr<TDownloadManager> FManager;
    QTreeView *FView = nullptr; // tvDownloadList
};
