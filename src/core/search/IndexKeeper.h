#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Keeps the search index current with the library on a thread of its own, with a connection of its own: it
// catches up at once, whenever poked (after a change this program made) and every second (changes of other
// processes), papers' metadata first and then their PDFs' text a few at a time, so the window never waits for
// it. Another process that writes the index (a second window) keeps it instead; this one then only reads.
class TIndexKeeper final : public QObject
{
    Q_OBJECT

public:
    TIndexKeeper(QString indexFolder, QString language, QString dbFileName, QString libraryFolder,
        QObject *parent = nullptr);
    ~TIndexKeeper() override; // stops the work under way (what was done stays) and the thread
    Q_DISABLE_COPY_MOVE(TIndexKeeper)

    // Catch up soon. Any thread.
    void Poke();

Q_SIGNALS:
    // Work under way: "Indexing papers" or "Reading PDF texts", done of total.
    void Progress(const QString &what, int done, int total);
    // A catch-up that changed the index ended; the papers (re)indexed and taken out.
    void Changed(int indexed, int removed);
    // Nothing left to do.
    void Idle();
    void Failed(const QString &reason);

private:
    class TWorker;
    std::unique_ptr<QThread> FThread;
    TWorker *FWorker = nullptr; // lives on FThread
};
