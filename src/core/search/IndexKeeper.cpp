#include "IndexKeeper.h"
#include "SearchIndex.h"

#include "library/DataModule.h"
#include "shell/UserPrompts.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {


// PDF texts read in one go before the keeper looks at the library's changes again.
constexpr int TextsPerRound = 10;
constexpr int IntervalMs = 1000;
constexpr qint64 VerifyAfterMs = 20000;

} // namespace

class TIndexKeeper::TWorker final : public QObject
{
public:
    TWorker(TIndexKeeper &keeper, QString indexFolder, QString language, QString dbFileName, QString libraryFolder)
        : FKeeper(keeper)
        , FIndex(std::move(indexFolder), std::move(language))
        , FDm(FPrompts, [libraryFolder] { return libraryFolder; })
    {
        FDm.SetDBFileName(dbFileName);
        FPrompts.OnMessage = [this](const QString &text) { Q_EMIT FKeeper.Failed(text); };
    }

    std::atomic<bool> Stop {false};

    void Begin()
    {
        FSince.start();
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        connect(FTimer, &QTimer::timeout, this, [this] { Work(); });
        Work();
    }

    void Work()
    {
        if (Stop)
            return;
        bool more = false;
        try {
            more = Round();
        } catch (const EVarnelError &e) {
            Q_EMIT FKeeper.Failed(e.Message());
        } catch (const std::exception &e) {
            Q_EMIT FKeeper.Failed(QString::fromUtf8(e.what()));
        }
        if (!Stop)
            FTimer->start(more ? 0 : IntervalMs);
    }

private:
    // One round: the library's changes, then a few PDF texts. True when texts are still waiting.
    bool Round()
    {
        if (!FDm.Connected() && !FDm.Connect())
            return false;
        if (!FIndex.Writable() && !FIndex.OpenForWriting())
            return false; // another process keeps it
        const TSearchIndex::TCatchUp caught = FIndex.CatchUp(FDm,
            [this](int done, int total) { Q_EMIT FKeeper.Progress(QStringLiteral("Indexing papers"), done, total); }, &Stop);
        if (caught.Indexed || caught.Removed)
            Q_EMIT FKeeper.Changed(caught.Indexed, caught.Removed);
        if (!FVerified && !Stop && FSince.elapsed() >= VerifyAfterMs) {
            // Once a start, when the window's first steps are done: what the change log could not tell (another
            // process's long transaction). Reading every paper's number takes the engine a while on a large
            // library, which the window's first lists need more.
            const TSearchIndex::TCatchUp mended = FIndex.Verify(FDm, &Stop);
            FVerified = !Stop;
            if (mended.Indexed || mended.Removed)
                Q_EMIT FKeeper.Changed(mended.Indexed, mended.Removed);
        }
        const int pending = FIndex.TextsPending();
        if (pending == 0) {
            if (FBusy)
                Q_EMIT FKeeper.Idle();
            FBusy = false;
            FTextsDone = 0;
            return false;
        }
        FBusy = true;
        const int read = FIndex.IndexTexts(FDm, TextsPerRound, {}, &Stop);
        FTextsDone += read;
        Q_EMIT FKeeper.Progress(QStringLiteral("Reading PDF texts"), FTextsDone, FTextsDone + pending - read);
        if (read)
            Q_EMIT FKeeper.Changed(read, 0);
        return read > 0;
    }

    TIndexKeeper &FKeeper;
    TSilentPrompts FPrompts; // its connection asks nobody anything: a message is passed on as a failure
    TSearchIndex FIndex;
    TdmMain FDm;
    QTimer *FTimer = nullptr;
    bool FBusy = false;
    bool FVerified = false;
    QElapsedTimer FSince; // since the keeper began
    int FTextsDone = 0;
};

TIndexKeeper::TIndexKeeper(
    QString indexFolder, QString language, QString dbFileName, QString libraryFolder, QObject *parent)
    : QObject(parent)
    , FThread(std::make_unique<QThread>())
{
    FThread->setObjectName(QStringLiteral("Search index"));
    FWorker = new TWorker(*this, std::move(indexFolder), std::move(language), std::move(dbFileName), std::move(libraryFolder));
    FWorker->moveToThread(FThread.get());
    connect(FThread.get(), &QThread::started, FWorker, [this] { FWorker->Begin(); });
    connect(FThread.get(), &QThread::finished, FWorker, &QObject::deleteLater);
    FThread->start(QThread::LowPriority);
}

TIndexKeeper::~TIndexKeeper()
{
    FWorker->Stop = true;
    FThread->quit();
    FThread->wait();
}

void TIndexKeeper::Poke()
{
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Work(); }, Qt::QueuedConnection);
}
