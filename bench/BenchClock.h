#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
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

// The best of a few runs of the work, in milliseconds (the first runs warm the caches for the later ones).
inline double BestMilliseconds(int runs, const std::function<void()> &work)
{
    double best = Milliseconds(work);
    for (int run = 1; run < runs; ++run)
        best = std::min(best, Milliseconds(work));
    return best;
}

// Another program run to its end as a user runs it (start-up included), its output thrown away.
inline void RunQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
}

// Another tool's figure beside ours: "bibtool 221.0 ms   ratio 1.01", or "(bibtool not installed)" without one.
inline QString BesideText(const QString &tool, double ours, double theirs)
{
    return theirs > 0 ? QStringLiteral("%1 %2 ms   ratio %3").arg(tool).arg(theirs, 9, 'f', 1).arg(ours / theirs, 5, 'f', 2)
                      : QStringLiteral("(%1 not installed)").arg(tool);
}
