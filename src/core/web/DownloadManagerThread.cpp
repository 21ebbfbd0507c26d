/*
 * Runs the queued downloads on a worker thread, one entry at a time, while each change to the
 * queue and its page is made on the queue's thread through Step. Each pass selects an entry, finds
 * its PDF address when it is missing, downloads it, then finishes it and selects the next; ID,
 * FCurrentData, FError and FFailure carry the entry between these steps. FDownloaderLock guards
 * the pointer to the running downloader so that a transfer can be broken off from the other
 * thread. TDownloadManager creates a new worker for each run.
 */
#include "DownloadManagerThread.h"

#include "Downloader.h"
#include "WebParser.h"
#include "shell/UserPrompts.h"

#include <QCoreApplication>
#include <QMutexLocker>

TDownloadManagerThread::TDownloadManagerThread(TDownloadQueue &queue, TdmMain &dm, TUserPrompts &prompts,
    const TProxyOptions *proxy, TWebSites sites, QString rootPath, QList<QNetworkCookie> cookies)
    : FQueue(queue)
    , FDm(dm)
    , FPrompts(prompts)
    , FProxy(proxy)
    , FSites(std::move(sites))
    , FRootPath(std::move(rootPath))
    , FCookies(std::move(cookies))
{ }

TDownloadManagerThread::~TDownloadManagerThread()
{
    FCanceled = true;
    TerminateNow();
    // The worker may be waiting for a main-thread step: run them until it has ended.
    while (!wait(10)) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        TerminateNow(); // a transfer the worker began meanwhile
    }
}

void TDownloadManagerThread::Step(void (TDownloadManagerThread::*step)())
{
    // On that thread already, a blocking queued call would deadlock, so the step runs directly.
    if (QThread::currentThread() == FQueue.thread())
        (this->*step)();
    else
        QMetaObject::invokeMethod(
            &FQueue, [this, step] { (this->*step)(); }, Qt::BlockingQueuedConnection);
}

void TDownloadManagerThread::Stop()
{
    FCanceled = true;
    // The current entry is marked as stopped at once, before the worker notices the cancel.
    MarkStopped();
    FControlState = true;
    UpdateControls();
    requestInterruption();
}

void TDownloadManagerThread::TerminateNow()
{
    // Held so the downloader cannot be unpublished and destroyed between the check and the call to
    // Stop.
    QMutexLocker lock(&FDownloaderLock);
    if (FDownloader)
        FDownloader->Stop();
    requestInterruption();
}

void TDownloadManagerThread::Rest(int milliseconds)
{
    // Sleeps in 20 ms slices so a cancel ends the pause within one slice: a 50 ms pause sleeps 20,
    // 20 and then 10.
    for (int slept = 0; slept < milliseconds && !FCanceled; slept += 20)
        QThread::msleep(std::min(20, milliseconds - slept));
}

void TDownloadManagerThread::run()
{
    FControlState = false;
    Step(&TDownloadManagerThread::UpdateControls);
    FIgnoreErrors = false;
    FError = false;
    FProcessed = 0;
    // The downloader lives on this thread's stack for the whole run; FDownloader points to it only
    // between the two locked blocks below.
    TDownloader downloader(FDm, FPrompts, FProxy);
    downloader.Root = FRootPath;
    downloader.SetCookies(FCookies);
    downloader.LocalStatusReceiver = FQueue.LocalStatusReceiver;
    TDownloadQueue *queue = &FQueue;
    downloader.OnSetComment = [queue](const QString &text, const QString &) {
        // Queued to the queue's thread without waiting, so page updates do not hold up the
        // transfer.
        QMetaObject::invokeMethod(queue, [queue, text] {
            queue->EditPage().State = text;
            queue->NotifyPage();
        });
    };
    downloader.OnProgress = [queue](int percent, int) {
        QMetaObject::invokeMethod(queue, [queue, percent] {
            // Progress is dropped while the window is hidden, but state comments are still
            // applied.
            if (!queue->WindowVisible)
                return;
            queue->EditPage().Progress = percent;
            queue->NotifyPage();
        });
    };
    TWebParser parser(FProxy, FSites);
    {
        QMutexLocker lock(&FDownloaderLock);
        FDownloader = &downloader;
    }
    try {
        Step(&TDownloadManagerThread::SelectNextEntry);
        while (ID != 0 && !FCanceled) {
            // After a failure, the next entry first waits for FailurePause.
            if (FError)
                Rest(FailurePause);
            QThread::msleep(10);
            if (FCanceled)
                break;
            downloader.IgnoreErrors = true; // a failure is told once below, with the paper and its reason
            FFailure.clear();
            try {
                if (FCurrentData.PdfUrl.isEmpty()) {
                    QString pdfUrl;
                    // A missing PDF address is looked up here and handed to the queue with
                    // SetPdfUrl before the download starts.
                    parser.GetInfo(FCurrentData.URL, pdfUrl, nullptr, true);
                    FCurrentData.PdfUrl = pdfUrl;
                    FFoundPdfUrl = pdfUrl;
                    QMetaObject::invokeMethod(
                        &FQueue, [this] { FQueue.SetPdfUrl(ID, FFoundPdfUrl); }, Qt::BlockingQueuedConnection);
                    // The parser's cookies go to the downloader for the PDF request.
                    downloader.SetCookies(parser.Cookies());
                }
                if (FCurrentData.PdfUrl.isEmpty()) {
                    FError = true;
                    FFailure = QStringLiteral("no PDF address was found for it");
                } else {
                    FError = !downloader.Download(FCurrentData);
                    FFailure = downloader.LastError();
                }
            } catch (const EVarnelError &error) {
                // A step that fails (the network, a file, the library) fails this entry, not the whole run.
                FError = true;
                FFailure = error.Message();
            }
            if (FError) {
                FFailure.remove(QStringLiteral("Download failed! "));
                FFailure = FFailure.trimmed();
                if (FFailure.isEmpty())
                    FFailure = QStringLiteral("it was stopped");
            }
            // Copied because SelectNextEntry replaces FCurrentData before the prompt below.
            const QString title = FCurrentData.Title;
            const QString failure = FFailure;
            Step(&TDownloadManagerThread::FinishEntry);
            Step(&TDownloadManagerThread::SelectNextEntry);
            if (FError && !FIgnoreErrors && !FCanceled) {
                // Asked after the next entry has been picked: Cancel stops the run, Yes silences
                // later failures, and No asks again at the next failure.
                const TPromptAnswer answer = FPrompts.AskYesNoCancel(
                    QStringLiteral("\"%1\" was not downloaded: %2\r\n\r\nIgnore download errors ?").arg(title, failure),
                    QString());
                if (answer == TPromptAnswer::paCancel)
                    FCanceled = true;
                else if (answer == TPromptAnswer::paYes)
                    FIgnoreErrors = true;
            }
        }
        // Resets the page and updates the count one more time after the loop.
        Step(&TDownloadManagerThread::FinishEntry);
    } catch (const EVarnelError &) {
        // Only the main-thread steps can raise here; the controls are given back below either way.
    }
    {
        QMutexLocker lock(&FDownloaderLock);
        // Unpublished before the downloader goes out of scope, so TerminateNow cannot reach a
        // destroyed object.
        FDownloader = nullptr;
    }
    FFinished = true;
    FControlState = true;
    Step(&TDownloadManagerThread::UpdateControls);
}

void TDownloadManagerThread::UpdateControls()
{
    FQueue.EditPage().Idle = FControlState;
    FQueue.NotifyPage();
}

void TDownloadManagerThread::SelectNextEntry()
{
    // FFinished stays true unless an entry is picked below, and that includes the case of a
    // cancel.
    FFinished = true;
    if (FCanceled)
        return;
    const int count = FQueue.Count();
    // Done entries and those that failed as often as allowed are left alone.
    const auto settled = [this](int row) {
        const TDownloadState state = FQueue.Entry(row).State;
        return state == TDownloadState::dsOk || state == TDownloadState::dsFailed;
    };
    // The search continues after the current entry; a failed entry keeps its ID, so the entry
    // after it is tried first.
    int row = ID != 0 ? FQueue.RowOf(ID) : -1;
    if (row >= 0)
        ++row;
    if (row < 0 || row >= count) {
        // From the top, past entries that failed this run; when only those are left, they are tried again.
        row = 0;
        // Example: with states Ok, Error, Waiting the search stops at row 2; with states Ok, Error
        // it runs past the end, restarts at row 0, and the loop below settles on the Error row to
        // retry it.
        while (row < count && (settled(row) || FQueue.Entry(row).State == TDownloadState::dsError))
            ++row;
        if (row >= count)
            row = 0;
    }
    while (row < count && settled(row))
        ++row;
    if (row >= count) {
        ID = 0;
        return;
    }
    FCurrentData = FQueue.Entry(row);
    ID = FCurrentData.ID;
    FQueue.SetEntryState(ID, TDownloadState::dsRun);
    if (FQueue.WindowVisible) {
        TDownloadQueue::TPageState &page = FQueue.EditPage();
        page.State = QStringLiteral("Connection ...");
        page.Author = FCurrentData.Journal;
        page.Title = FCurrentData.Title;
        page.ProgressVisible = true;
        FQueue.NotifyPage();
    }
    FFinished = false;
}

void TDownloadManagerThread::ResetPage()
{
    TDownloadQueue::TPageState &page = FQueue.EditPage();
    page.Progress = 0;
    page.State = QStringLiteral("Done");
    page.Author.clear();
    page.Title.clear();
}

void TDownloadManagerThread::FinishEntry()
{
    if (ID != 0) {
        // An entry deleted meanwhile is gone: its outcome is dropped.
        if (!FError) {
            if (FQueue.RowOf(ID) >= 0) {
                FQueue.SetEntryState(ID, TDownloadState::dsOk);
                FQueue.RemoveEntry(ID);
            }
            // Only success clears ID; after a failure ID stays set, so SelectNextEntry resumes
            // from the row after it.
            ID = 0;
            ++FProcessed;
        } else if (FCanceled) {
            FQueue.SetEntryState(ID, TDownloadState::dsError); // stopped by the user: no failed attempt
        } else {
            FQueue.CountFailure(ID, FFailure, MaxAttempts);
        }
    }
    ResetPage();
    FQueue.UpdateCount();
    FQueue.NotifyPage();
}

void TDownloadManagerThread::MarkStopped()
{
    // Runs on the queue's thread from Stop: marks the current entry as stopped and blanks the
    // page.
    if (ID != 0)
        FQueue.SetEntryState(ID, TDownloadState::dsError);
    ResetPage();
    FQueue.NotifyPage();
}

TDownloadManager::TDownloadManager(TDownloadQueue &queue, TdmMain &dm, TUserPrompts &prompts,
    const TProxyOptions *proxy, TWebSites sites, std::function<QString()> libraryFolder)
    : FQueue(queue)
    , FDm(dm)
    , FPrompts(prompts)
    , FProxy(proxy)
    , FSites(std::move(sites))
    , FLibraryFolder(std::move(libraryFolder))
{ }

TDownloadManager::~TDownloadManager() = default;

void TDownloadManager::Start(const QList<QNetworkCookie> &cookies)
{
    // Ignored when the queue is empty or while a run is still going on.
    if (FQueue.Count() == 0 || Busy())
        return;
    FWorker.reset(); // a finished run's worker ends before the next one starts
    // The library folder is read at each start, so a changed folder applies to the next run.
    FWorker
        = std::make_unique<TDownloadManagerThread>(FQueue, FDm, FPrompts, FProxy, FSites, FLibraryFolder(), cookies);
    FWorker->FailurePause = FailurePause;
    FWorker->MaxAttempts = MaxAttempts;
    FWorker->start();
}

void TDownloadManager::Stop()
{
    if (FWorker)
        FWorker->Stop();
}
