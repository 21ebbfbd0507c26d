// Exchange benchmarks: importing a RIS file into an empty library, backing the library up and restoring it.
// The import stands beside bibutils' ris2xml on the same file (a parse-only converter, no database), measured
// in the same run.
//
//   bench_exchange FILE.ris

#include "BenchClock.h"
#include "RecordingPrompts.h"
#include "exchange/Backup.h"
#include "exchange/RISImporter.h"
#include "exchange/TextFiles.h"
#include "library/DataModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <sys/resource.h>

namespace {

// On Linux, ru_maxrss is the process's peak resident size in kilobytes, so dividing by 1024 gives
// MB (153600 KB is 150 MB). It is a lifetime peak, covering everything done before the call as
// well.
long PeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString input = QCoreApplication::arguments().value(1);
    if (input.isEmpty()) {
        out << "usage: bench_exchange FILE.ris" << Qt::endl;
        return 2;
    }
    QTemporaryDir dir;
    TRecordingPrompts prompts;
    TdmMain dm(prompts, [&dir]() -> QString { return dir.filePath(QStringLiteral("Library/")); });
    dm.SetDBFileName(dir.filePath(QStringLiteral("Database/bench.gdb")));
    if (!dm.CreateDatabase()) {
        out << "cannot create the database" << Qt::endl;
        return 1;
    }

    double converter = -1;
    const QString ris2xml = QStandardPaths::findExecutable(QStringLiteral("ris2xml"));
    if (!ris2xml.isEmpty())
        converter = Milliseconds([&] { RunQuietly(ris2xml, {QStringLiteral("-i"), QStringLiteral("utf8"), input}); });
    TRISImporter::TOutcome outcome;
    const double import = Milliseconds([&] {
        TRISImporter importer(dm);
        // Reading and splitting the file into lines is inside the timed import, as the converter's
        // reading is inside its own time.
        outcome = importer.Parse(ReadTextLines(input), false);
    });
    // Read right after the import, so the peak covers start-up, database creation, the converter
    // launch and the import, but not the backup or restore.
    const long importPeak = PeakMegabytes();
    const QString archive = dir.filePath(QStringLiteral("bench.vbk"));
    const double backup = Milliseconds([&] { BackupLibrary(dm, archive); });
    const double restore
        = Milliseconds([&] { RestoreLibrary(dm, prompts, archive, dir.filePath(QStringLiteral("Library/"))); });
    TStatRecord stats;
    // The statistics are read after the restore, so the reported paper count is the restored
    // library's.
    dm.GetStats(stats);

    out << QStringLiteral("exchange benchmarks: %1 records read, %2 stored, %3 failed; %4 papers after restore")
               .arg(outcome.Records)
               .arg(outcome.Stored)
               .arg(outcome.Failed)
               .arg(stats.Papers)
        << Qt::endl;
    PrintFigure(out, QStringLiteral("import (one transaction)"), MsText(import),
        BesideText(QStringLiteral("ris2xml"), import, converter) + QStringLiteral("   goal: ratio <= 2, < 5000 ms"));
    // The width of 9 lines the MB figure up with the nine-character millisecond figures from
    // MsText.
    PrintFigure(out, QStringLiteral("import peak memory"), QStringLiteral("%1 MB").arg(importPeak, 9), QStringLiteral("goal: < 200 MB"));
    PrintFigure(out, QStringLiteral("backup"), MsText(backup), QStringLiteral("goal: < 10000 ms"));
    PrintFigure(out, QStringLiteral("restore"), MsText(restore), QStringLiteral("goal: < 10000 ms"));
    return 0;
}
