/*
 * Runs the work on its own thread while a local event loop, woken every 50 ms by a timer, carries
 * the dialog's Cancel into the shared control and copies progress into the dialog. The loop quits
 * once the worker sets finished. The thread is then joined, and any exception it caught is raised
 * again on the caller's thread.
 */
#include "mainwindow/BackgroundWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

void RunBackgroundWork(QWidget *parent, const QString &caption, const std::function<void(TWorkControl &)> &work)
{
    TWorkControl control;
    std::atomic<bool> finished {false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });

    QProgressDialog dialog(caption, QStringLiteral("Cancel"), 0, 100, parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The window's loop runs meanwhile; the work's figures are looked at a few times a second (the work never
    // waits for the window).
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (dialog.wasCanceled() && !control.Cancelled) {
            control.Cancelled = true;
            dialog.setLabelText(QStringLiteral("Stopping ..."));
        }
        const qint64 total = control.Total;
        if (total > 0)
            dialog.setValue(int(std::min<qint64>(99, control.Done * 100 / total)));
        if (finished)
            loop.quit();
    });
    poll.start(50);
    if (!finished)
        loop.exec(QEventLoop::AllEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
