#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// What long work and the window share while it runs: how far it got, and whether the user asked it to stop.
struct TWorkControl
{
    std::atomic<qint64> Done {0};
    std::atomic<qint64> Total {0};
    std::atomic<bool> Cancelled {false};

    // For the work: records progress; false once the user asked to stop.
    bool Progress(qint64 done, qint64 total)
    {
        Total = total;
        Done = done;
        return !Cancelled;
    }
};

// Runs work on a thread of its own while a window-modal progress dialog (shown after half a second) keeps the
// window painted and answering; its Cancel asks the work to stop. Returns when the work is done; an exception
// of the work is raised again here. The work may use the data module (its operations lock) and the prompts
// (they run on the window's thread); the window does not touch the library meanwhile.
void RunBackgroundWork(QWidget *parent, const QString &caption, const std::function<void(TWorkControl &)> &work);
