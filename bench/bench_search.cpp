// Search and scale benchmark: libraries of 100,000 and 1,000,000 papers filled through the data module and kept
// between runs (in build/bench/search-N, or VARNEL_BENCH_DATA); for each, the search index built (its time and
// size on disk), queries of one to three common and rare words through the index (median of many) beside the
// search page's title statement (LIKE) over the same library, and the index caught up after one edit; for the
// largest, the desktop program's start to its first page (the last journal, of 10,000 papers, selected), a
// journal of 10,000 papers shown, and its resident memory; then the text of 1,000 ten-page PDFs indexed.
//
//   bench_search [papers...]          (default: 100000 1000000)

#include "BenchClock.h"
#include "LibraryFixture.h"
#include "TestPdfs.h"
#include "library/DataModule.h"
#include "library/SearchBuilders.h"
#include "mainwindow/MainWindow.h"
#include "search/SearchIndex.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTreeView>

namespace {

// Words of titles and abstracts: a few hundred common ones and a long tail of rare ones, drawn with a skew so
// that some words are in a third of the papers and most in a handful.
const QStringList &CommonWords()
{
    // Built once, on the first call, by splitting the literal on single spaces; every later call
    // returns the same list.
    static const QStringList words = QStringLiteral(
        "thin film coating stress friction wear graphene oxide silicon carbon nitride polymer surface interface "
        "layer growth deposition sputtering annealing crystal grain boundary diffusion temperature pressure "
        "mechanical thermal electrical optical magnetic property structure phase transition model simulation "
        "analysis measurement spectroscopy microscopy diffraction scattering electron photon phonon plasma ion "
        "beam laser energy density strain hardness modulus adhesion corrosion oxidation catalyst reaction kinetics "
        "solution particle nanoparticle nanotube nanowire quantum dot semiconductor metal alloy ceramic glass "
        "composite fiber membrane protein cell tissue gene expression patient clinical trial therapy treatment "
        "outcome risk cohort review systematic meta effect response dose exposure network learning neural data "
        "method approach framework theory experiment evidence study")
                                          .split(u' ');
    return words;
}

// Seven draws in ten take a common word. Squaring a uniform value in [0,1) crowds picks toward the
// front of the list: half of the common draws land in its first quarter, since x² < 0.25 exactly
// when x < 0.5. Because the value stays below 1, the index stays below the list's size.
QString Word(QRandomGenerator &random)
{
    const double u = random.generateDouble();
    // Cubing skews the rare words harder: x³ < 0.001 when x < 0.1, so a tenth of rare draws fall
    // on w0x to w199x, the first 200 of the 200,000.
    if (u < 0.7)
        return CommonWords()[int(std::pow(random.generateDouble(), 2.0) * CommonWords().size())];
    // The tail: 200,000 rare words.
    return QStringLiteral("w%1x").arg(int(std::pow(random.generateDouble(), 3.0) * 200000));
}

// Words joined by single spaces; a count of 0 gives an empty string.
QString Words(QRandomGenerator &random, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << Word(random);
    return words.join(u' ');
}

// Reads the VmRSS line of the Linux process status file, whose value is in KiB, e.g. "VmRSS:
// 123456 kB" gives 123456. Returns 0 when the file cannot be opened or holds no such line.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Takes the list by value, so sorting leaves the caller's list as it was. For an even count it
// returns the upper middle (four values give index 2), and 0 for none.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// A library of that many papers in its data folder, made when missing: 1,000 journals, the first of them with
// 10,000 papers (stored together, as an import would), two or three authors a paper.
struct TBenchLibrary
{
    QString Folder;
    std::unique_ptr<TConfig> Config;
    TRecordingPrompts Prompts;
    std::unique_ptr<TdmMain> Dm;
    // ID of the journal named "Journal 0", which holds the first 10,000 papers; 0 counts as not
    // found.
    int BigJournal = 0;

    bool Open(const QString &folder, int papers, QTextStream &out)
    {
        Folder = folder;
        Config = std::make_unique<TConfig>(folder + QStringLiteral("/prog"), TConfig::TDataFolder {folder + QStringLiteral("/data")});
        Config->GetOptions<TOtherOptions>().SetCheckForUpdates(false);
        // The folder lambda captures this, so the object must stay in place for as long as Dm
        // lives.
        Dm = std::make_unique<TdmMain>(Prompts, [this] { return Config->LibraryFolder(); });
        // On failure Open prints nothing and returns false, and main then ends with 1.
        if (!Dm->OpenLibrary(Config->GetSystemFileName(TVarnelSystemFile::sfDBFileName), QString(), false))
            return false;
        TStatRecord stats;
        Dm->GetStats(stats);
        BigJournal = Dm->GetJournalID(QStringLiteral("Journal 0"));
        // A kept library is reused only when its paper count matches and Journal 0 exists.
        if (stats.Papers == papers && BigJournal)
            return true;
        // A library holding a different number of papers is refused, not topped up or refilled;
        // only an empty one is filled.
        if (stats.Papers != 0) {
            out << "the library in " << folder << " holds " << stats.Papers << " papers, not " << papers << Qt::endl;
            return false;
        }
        out << "filling a library of " << papers << " papers in " << folder << " (kept for later runs) ..." << Qt::endl;
        // Seeded with the paper count, so a library of a given size gets the same words each time
        // it is filled.
        QRandomGenerator random(papers);
        QList<int> journals;
        for (int j = 0; j < 1000; ++j)
            journals << AddTestJournal(*Dm, QStringLiteral("Journal %1").arg(j));
        BigJournal = journals[0];
        constexpr int BigCount = 10000;
        const double ms = Milliseconds([&] {
            // Papers go in batches of 10,000, each committed on its own, with a progress line
            // rewritten in place by the carriage return.
            for (int from = 0; from < papers; from += 10000) {
                TdmMain::TBatch batch(*Dm);
                for (int i = from; i < std::min(papers, from + 10000); ++i) {
                    TPaperRecord paper;
                    // Papers 0 to 9,999 go to Journal 0; the rest spread over journals 1 to 999,
                    // e.g. paper 10,000 goes to journals[1 + 10000 % 999] = journals[11].
                    paper.JID = i < BigCount ? journals[0] : journals[1 + i % 999];
                    paper.PType = u'J';
                    paper.Title = Words(random, 6 + int(random.bounded(6)));
                    paper.Volume = QString::number(i % 300);
                    // bounded(56) gives 0 to 55, so years run from 1970 to 2025.
                    paper.Year = 1970 + int(random.bounded(56));
                    paper.Abst = Words(random, 60 + int(random.bounded(60)));
                    paper.Keywords = Words(random, 4);
                    paper.CiteKey = QStringLiteral("k%1").arg(i);
                    const int authors = 2 + int(random.bounded(2));
                    for (int a = 0; a < authors; ++a)
                        paper.AuthorList.append({0, QStringLiteral("A."), QStringLiteral("Author%1").arg(random.bounded(50000))});
                    Dm->UpdatePaper(paper);
                }
                batch.Commit();
                out << "\r  " << std::min(papers, from + 10000) << " of " << papers << Qt::flush;
            }
        });
        out << Qt::endl << QStringLiteral("  filled in %1 s").arg(ms / 1000, 0, 'f', 1) << Qt::endl;
        // Stored as the last journal, so the desktop program starts with the large journal
        // selected.
        Config->GetOptions<TLastOptions>().SetLastJournal(BigJournal);
        return true;
    }
};

void SearchFigures(QTextStream &out, TBenchLibrary &library, int papers, double goalMs)
{
    TdmMain &dm = *library.Dm;
    TSearchIndex index(TSearchIndex::FolderIn(library.Config->DataFolder()));
    if (!index.OpenForWriting()) {
        out << "the index cannot be opened" << Qt::endl;
        return;
    }
    TSearchIndex::TCatchUp caught;
    // Times a full build when the index is new or rebuilt, else only the catch-up of a kept index;
    // Rebuilt tells which.
    const double buildMs = Milliseconds([&] { caught = index.CatchUp(dm); });
    out << QStringLiteral("search over %1 papers").arg(papers) << Qt::endl;
    if (caught.Rebuilt)
        PrintFigure(out, QStringLiteral("index built (metadata)"), MsText(buildMs),
            papers == 100000 ? QStringLiteral("goal: < 60000 ms") : QString());
    else
        PrintFigure(out, QStringLiteral("index built (metadata)"), QStringLiteral("(kept from an earlier run)"), QString());
    // Beside it: the walk over the library alone, as the build reads it.
    const double readMs = Milliseconds([&] {
        // Each slice of up to 2,000 papers starts after the last ID of the one before; the walk
        // ends at the first empty slice.
        int after = 0;
        for (;;) {
            TPapers slice;
            dm.PreparePapersAfter(after, 2000);
            dm.GetPapers(slice);
            if (slice.empty())
                break;
            after = slice.back()->ID;
        }
    });
    PrintFigure(out, QStringLiteral("  beside it: reading the papers alone"), MsText(readMs), QString());
    // Bytes over 1,048,576 give MB, with the library file's size beside it.
    PrintFigure(out, QStringLiteral("index size on disk"),
        QStringLiteral("%1 MB").arg(double(index.SizeOnDisk()) / 1048576.0, 9, 'f', 1),
        QStringLiteral("library file %1 MB").arg(double(QFileInfo(dm.DBFileName()).size()) / 1048576.0, 0, 'f', 1));

    // Queries of one to three words, common and rare alike; the first of each warms nothing but itself.
    QRandomGenerator random(7);
    QList<double> times;
    qint64 hits = 0;
    // A fixed seed gives the same 300 queries each run; their word counts cycle 1, 2, 3. Each
    // search asks for at most 50 hits, and the hits are summed.
    for (int q = 0; q < 300; ++q) {
        const QString query = Words(random, 1 + q % 3);
        times << Milliseconds([&] { hits += index.Search(query, 50).size(); });
    }
    // The search page's title statement for single words, over the same library.
    QList<double> likeTimes;
    // Three common words and two in the rare-word form, each timed with its papers fetched.
    for (const QString &word : {QStringLiteral("coating"), QStringLiteral("w123x"), QStringLiteral("quantum"),
             QStringLiteral("w9999x"), QStringLiteral("review")}) {
        TSearchFields fields;
        fields.Title = word;
        likeTimes << Milliseconds([&] {
            dm.Search(fields);
            TPapers found;
            dm.GetPapers(found);
        });
    }
    const double median = Median(times);
    const double likeMedian = Median(likeTimes);
    // The ratio is the LIKE median over the index median, e.g. 40 ms against 2 ms prints 20; it is
    // 0 when the index median is 0, which keeps it from dividing by zero.
    PrintFigure(out, QStringLiteral("search 1-3 words (median of 300)"), MsText(median),
        QStringLiteral("title LIKE statement %1 ms   ratio %2   goal: < %3 ms")
            .arg(likeMedian, 0, 'f', 1)
            .arg(median > 0 ? likeMedian / median : 0, 0, 'f', 0)
            .arg(goalMs, 0, 'f', 0));
    // times always holds 300 values here, so max_element has an element to point at.
    out << QStringLiteral("  (slowest query %1 ms; %2 hits shown in all)").arg(*std::max_element(times.begin(), times.end()), 0, 'f', 1).arg(hits) << Qt::endl;

    // One edit, then the index caught up (median of 11).
    QList<double> edits;
    // Only the catch-up is timed, not the edit. IDs from 1 to papers come from the same generator;
    // an ID that finds no paper is skipped, so fewer than 11 edits may be timed.
    for (int i = 0; i < 11; ++i) {
        TPapers one;
        dm.GetPapersById({1 + int(random.bounded(papers))}, one);
        if (one.empty())
            continue;
        one.front()->Title = Words(random, 8);
        dm.UpdatePaper(*one.front());
        edits << Milliseconds([&] { index.CatchUp(dm); });
    }
    PrintFigure(out, QStringLiteral("index caught up after one edit (median)"), MsText(Median(edits)), QStringLiteral("goal: < 50 ms"));
}

void DesktopFigures(QTextStream &out, TBenchLibrary &library, int papers)
{
    // Set before the window is made, so that Start opens the journals page on the large journal.
    library.Config->GetOptions<TLastOptions>().SetLastJournal(library.BigJournal);
    library.Config->GetOptions<TLastOptions>().SetActivePage(TfrmMain::pgJournals);
    std::unique_ptr<TfrmMain> window;
    // Covers the window's construction, Start, show and one pass of pending events.
    const double startMs = Milliseconds([&] {
        window = std::make_unique<TfrmMain>(*library.Config, *library.Dm, library.Prompts);
        window->Start(true);
        window->show();
        QApplication::processEvents();
    });
    out << QStringLiteral("desktop program on %1 papers").arg(papers) << Qt::endl;
    const int shown = window->PaperModel(TfrmMain::pgJournals).rowCount();
    PrintFigure(out, QStringLiteral("start to first page shown"), MsText(startMs),
        QStringLiteral("goal: < 1500 ms (%1 papers listed)").arg(shown));
    QList<double> rounds;
    // Each round switches the finder to Journal 5 without timing, then times the switch back to
    // Journal 0 with a forced repaint, so every timed round loads the large journal afresh.
    for (int round = 0; round < 5; ++round) {
        window->JournalFinder()->setText(QStringLiteral("Journal 5"));
        QApplication::processEvents();
        rounds << Milliseconds([&] {
            window->JournalFinder()->setText(QStringLiteral("Journal 0"));
            window->PaperList(TfrmMain::pgJournals)->viewport()->repaint();
        });
        QApplication::processEvents();
    }
    PrintFigure(out, QStringLiteral("show a journal of 10,000 papers (median)"), MsText(Median(rounds)), QStringLiteral("goal: < 200 ms"));
    // The search field over that journal, as the user types a word.
    QList<double> filters;
    // Three texts, as a word is typed out; the filter is applied at once after each one, and the
    // middle time of the three is printed.
    for (const QString &text : {QStringLiteral("coat"), QStringLiteral("coating"), QStringLiteral("coating film")})
        filters << Milliseconds([&] {
            window->LibrarySearchField()->setText(text);
            window->FilterActiveList();
        });
    PrintFigure(out, QStringLiteral("search field over the journal (median)"), MsText(Median(filters)), QString());
    window->LibrarySearchField()->clear();
    // KiB over 1024 gives MB; 0 where the process status file cannot be read.
    PrintFigure(out, QStringLiteral("resident memory after it"), QStringLiteral("%1 MB").arg(double(ResidentKiB()) / 1024, 9, 'f', 1),
        QStringLiteral("goal: < 600 MB"));
}

// 1,000 papers, each with a ten-page PDF of its own (written once and kept), their text indexed.
void PdfFigures(QTextStream &out, const QString &folder)
{
    TBenchLibrary library;
    const QString root = folder + QStringLiteral("/pdfs");
    TRecordingPrompts prompts;
    auto config = std::make_unique<TConfig>(root + QStringLiteral("/prog"), TConfig::TDataFolder {root + QStringLiteral("/data")});
    TdmMain dm(prompts, [&config] { return config->LibraryFolder(); });
    if (!dm.OpenLibrary(config->GetSystemFileName(TVarnelSystemFile::sfDBFileName), QString(), false))
        return;
    TStatRecord stats;
    dm.GetStats(stats);
    constexpr int Count = 1000;
    // The PDF library is made only when it does not hold exactly 1,000 papers; otherwise the kept
    // PDFs are reused.
    if (stats.Papers != Count) {
        out << "writing 1,000 ten-page PDFs (kept for later runs) ..." << Qt::endl;
        QRandomGenerator random(11);
        const int jid = AddTestJournal(dm, QStringLiteral("PDF Journal"));
        for (int i = 0; i < Count; ++i) {
            TPaperRecord paper;
            paper.JID = jid;
            paper.Journal = dm.GetJournal(jid);
            paper.PType = u'J';
            paper.Title = QStringLiteral("Paper %1 ").arg(i) + Words(random, 6);
            paper.Volume = QString::number(i);
            // Each PDF is written where the library expects the paper's file, its folder made
            // first, with ten pages of 350 words each.
            const QString path = PaperFullPath(config->LibraryFolder(), paper);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QStringList pages;
            for (int p = 0; p < 10; ++p)
                pages << Words(random, 350);
            WriteTestPdf(path, pages);
            paper.Local = true;
            dm.UpdatePaper(paper);
        }
    }
    // The index folder is removed on every run, so text indexing always starts from an empty
    // index.
    QDir(TSearchIndex::FolderIn(config->DataFolder())).removeRecursively();
    TSearchIndex index(TSearchIndex::FolderIn(config->DataFolder()));
    index.OpenForWriting();
    // The untimed catch-up indexes the metadata first, so the timed call measures only the reading
    // and indexing of text.
    index.CatchUp(dm);
    int read = 0;
    const double ms = Milliseconds([&] { read = index.IndexTexts(dm); });
    out << "PDF text" << Qt::endl;
    PrintFigure(out, QStringLiteral("1,000 ten-page PDFs read and indexed"), MsText(ms),
        QStringLiteral("goal: < 60000 ms (%1 read, index %2 MB)").arg(read).arg(double(index.SizeOnDisk()) / 1048576.0, 0, 'f', 1));
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is made, so windows are created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> sizes;
    // Each argument is a paper count; one that is not a number gives 0.
    for (const QString &argument : QApplication::arguments().mid(1))
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    // The data root comes from VARNEL_BENCH_DATA, else search-data beside the program.
    const QString root = qEnvironmentVariable("VARNEL_BENCH_DATA", QApplication::applicationDirPath() + QStringLiteral("/search-data"));
    for (const int papers : sizes) {
        TBenchLibrary library;
        // A library that cannot be opened ends the run with 1, before any later size.
        if (!library.Open(root + QStringLiteral("/search-%1").arg(papers), papers, out))
            return 1;
        // The query goal is 50 ms for a million papers or more, else 20 ms.
        SearchFigures(out, library, papers, papers >= 1000000 ? 50 : 20);
        // Desktop figures are taken only on the last size listed (1,000,000 by default).
        if (papers == sizes.back())
            DesktopFigures(out, library, papers);
    }
    PdfFigures(out, root);
    return 0;
}
