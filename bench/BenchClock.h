#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <functional>

// The wall-clock time of one run of the work, in milliseconds.
inline double Milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A figure's line of a benchmark's table: its name, the figure, then its floor, ratio and goal.
inline void PrintFigure(QTextStream &out, const QString &name, const QString &figure, const QString &rest)
{
    out << qSetFieldWidth(44) << Qt::left << name << qSetFieldWidth(0) << figure << QStringLiteral("   ") << rest << Qt::endl;
}

inline QString MsText(double value)
{
    return QStringLiteral("%1 ms").arg(value, 9, 'f', 1);
}
