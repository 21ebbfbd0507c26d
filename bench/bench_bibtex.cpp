// BibTeX benchmarks: reading a .bib file into citation records (syntax, macros, crossrefs, LaTeX, names) beside
// a C BibTeX tool (bibtool, parsing the same file and writing it to nowhere) in the same run; then importing the
// file into an empty library and writing the library back out as BibTeX.
//
//   bench_bibtex FILE.bib

#include "BenchClock.h"
#include "RecordingPrompts.h"
#include "exchange/BibTeXRecords.h"
#include "exchange/BibTeXWriter.h"
#include "exchange/RISImporter.h"
#include "exchange/TextFiles.h"
#include "library/DataModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString input = QCoreApplication::arguments().value(1);
    QFile file(input);
    if (input.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        out << "usage: bench_bibtex FILE.bib" << Qt::endl;
        return 2;
    }
    const QByteArray bytes = file.readAll();

    // The C tool first, three runs, the best one (the file is in the page cache by then).
    double tool = -1;
    const QString bibtool = QStandardPaths::findExecutable(QStringLiteral("bibtool"));
    if (!bibtool.isEmpty())
        tool = BestMilliseconds(3, [&] {
            RunQuietly(bibtool, {QStringLiteral("-q"), QStringLiteral("--"), QStringLiteral("new.entry.type{online}"),
                                    QStringLiteral("-o"), QStringLiteral("/dev/null"), input});
        });

    // Ours: decoding the bytes, the syntax, inheritance, LaTeX and names, to records; the best of three.
    int records = 0;
    const double read = BestMilliseconds(3, [&] {
        records = 0;
        ReadBibTeXRecords(DecodeText(bytes), QString(), [&records](TCitationRecord &&) { ++records; });
    });

    QTemporaryDir dir;
    TRecordingPrompts prompts;
    TdmMain dm(prompts, [&dir]() -> QString { return dir.filePath(QStringLiteral("Library/")); });
    dm.SetDBFileName(dir.filePath(QStringLiteral("Database/bench.gdb")));
    if (!dm.CreateDatabase()) {
        out << "cannot create the database" << Qt::endl;
        return 1;
    }
    TRISImporter::TOutcome outcome;
    const double import = Milliseconds([&] {
        TRISImporter importer(dm);
        outcome = importer.Parse(SplitLines(DecodeText(bytes)), false);
    });
    TPapers papers;
    QString written;
    const double load = Milliseconds([&] {
        dm.PrepareAllPaperList();
        dm.GetPapers(papers);
    });
    const double write = Milliseconds([&] { written = BibTeXText(PaperRefs(papers), {}); });

    out << QStringLiteral("BibTeX benchmarks: %1 entries read, %2 stored, %3 skipped; %4 KB written")
               .arg(records)
               .arg(outcome.Stored)
               .arg(outcome.Failed)
               .arg(written.toUtf8().size() / 1024)
        << Qt::endl;
    PrintFigure(out, QStringLiteral("read to records (no database)"), MsText(read),
        BesideText(QStringLiteral("bibtool"), read, tool) + QStringLiteral("   goal: ratio <= 2"));
    PrintFigure(out, QStringLiteral("import into the library (one transaction)"), MsText(import), QStringLiteral("goal: < 10000 ms"));
    PrintFigure(out, QStringLiteral("load the library"), MsText(load), QString());
    PrintFigure(out, QStringLiteral("write the library as BibTeX"), MsText(write), QStringLiteral("goal: < 1000 ms"));
    return 0;
}
