#pragma once

#include <QElapsedTimer>

#include <functional>

// The wall-clock time of one run of the work, in milliseconds.
inline double Milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}
