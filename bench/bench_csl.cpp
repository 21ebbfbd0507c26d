// CSL benchmarks: a live preview (one reference, with and without loading the style) and 1,000 journal articles
// in APA, Nature and IEEE, beside pandoc's citeproc (a separate process, start-up included, as a user runs it) and,
// where the test set-up fetched it, the reference processor under node, in the same run on the same items.
//
//   bench_csl [ITEMS]   (default 1000)

#include "BenchClock.h"
#include "csl/CslCatalog.h"
#include "csl/CslProcessor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Journal articles as a library exports them: one to eight authors (some with particles), titles of a dozen
// words, journals, volumes, issues, page ranges, years and DOIs; the same items in every run.
QList<QJsonObject> Articles(int count)
{
    // A fixed seed makes the same articles come out on every run, so our processor, pandoc and
    // node render identical data and separate runs can be compared.
    QRandomGenerator random(20261213);
    const QStringList families = {QStringLiteral("Ivanov"), QStringLiteral("Petrov"), QStringLiteral("Smith"),
        QStringLiteral("Müller"), QStringLiteral("García"), QStringLiteral("Nakamura"), QStringLiteral("van der Berg"),
        QStringLiteral("O'Brien"), QStringLiteral("Kowalski"), QStringLiteral("Dubois"), QStringLiteral("Chen"),
        QStringLiteral("Andersson")};
    const QStringList given = {QStringLiteral("Ivan"), QStringLiteral("Anna Maria"), QStringLiteral("Jean-Paul"),
        QStringLiteral("John"), QStringLiteral("Li"), QStringLiteral("Søren"), QStringLiteral("Hiroshi")};
    const QStringList words = {QStringLiteral("thin"), QStringLiteral("films"), QStringLiteral("of"),
        QStringLiteral("titanium"), QStringLiteral("nitride"), QStringLiteral("on"), QStringLiteral("silicon"),
        QStringLiteral("growth"), QStringLiteral("and"), QStringLiteral("Raman"), QStringLiteral("spectra"),
        QStringLiteral("wear"), QStringLiteral("friction"), QStringLiteral("coatings"), QStringLiteral("the")};
    const QStringList journals = {QStringLiteral("Thin Solid Films"), QStringLiteral("Physical Review B"),
        QStringLiteral("Surface and Coatings Technology"), QStringLiteral("Journal of Applied Physics"),
        QStringLiteral("Nature Materials")};
    QList<QJsonObject> items;
    for (int i = 0; i < count; ++i) {
        QJsonArray authors;
        // bounded(8) gives 0 to 7, so each article has 1 to 8 authors, each a family and a given
        // name drawn independently from the lists above.
        const int people = 1 + int(random.bounded(8));
        for (int a = 0; a < people; ++a)
            authors.append(QJsonObject {{QStringLiteral("family"), families[random.bounded(int(families.size()))]},
                {QStringLiteral("given"), given[random.bounded(int(given.size()))]}});
        QStringList title;
        // The loop bound draws a fresh random number on every test, so a title ends at the first
        // test where w reaches 8 plus that draw. It has at least 8 words and never more than 15,
        // since the bound cannot exceed 15.
        for (int w = 0; w < 8 + int(random.bounded(8)); ++w)
            title << words[random.bounded(int(words.size()))];
        // Capitalises the first letter of the first word only; the rest stay lower case unless the
        // word list has them otherwise.
        title.front()[0] = title.front()[0].toUpper();
        // The first page is 1 to 2000 and the last page lies 1 to 30 pages after it. For example,
        // first 120 gives a range from "120-121" to "120-150".
        const int first = 1 + int(random.bounded(2000));
        items << QJsonObject {{QStringLiteral("id"), QStringLiteral("item%1").arg(i)},
            {QStringLiteral("type"), QStringLiteral("article-journal")}, {QStringLiteral("author"), authors},
            {QStringLiteral("title"), title.join(u' ')},
            {QStringLiteral("container-title"), journals[random.bounded(int(journals.size()))]},
            {QStringLiteral("volume"), QString::number(1 + random.bounded(600))},
            {QStringLiteral("issue"), QString::number(1 + random.bounded(12))},
            {QStringLiteral("page"), QStringLiteral("%1-%2").arg(first).arg(first + 1 + int(random.bounded(30)))},
            {QStringLiteral("issued"), QJsonObject {{QStringLiteral("date-parts"), QJsonArray {QJsonArray {1990 + int(random.bounded(36))}}}}},
            {QStringLiteral("DOI"), QStringLiteral("10.1016/j.tsf.%1.%2").arg(2000 + i % 26).arg(i)}};
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A missing or non-numeric argument gives 1000 or 0, and max lifts 0 or a negative count to 1,
    // so items.front() below always has an item.
    const int count = std::max(1, QCoreApplication::arguments().value(1, QStringLiteral("1000")).toInt());
    const QString folder = QString::fromLatin1(TCslCatalog::SystemFolder);
    // Only apa.csl is checked as a sign that the style set is installed; nature.csl and ieee.csl
    // are assumed to sit beside it.
    if (!QFileInfo::exists(folder + QStringLiteral("/apa.csl"))) {
        out << "bench_csl: the CSL styles are not installed (citation-style-language-styles)" << Qt::endl;
        return 2;
    }
    const QList<QJsonObject> items = Articles(count);
    // The temporary folder and the files written into it are removed when `work` goes out of scope
    // at the end of main.
    QTemporaryDir work;
    const QString json = work.filePath(QStringLiteral("items.json"));
    {
        // The items are written once, as a compact JSON array. Pandoc reads them as its
        // bibliography and the node script reads the same file.
        QJsonArray array;
        for (const QJsonObject &item : items)
            array.append(item);
        QFile file(json);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    const QString document = work.filePath(QStringLiteral("all.md"));
    {
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        // The front matter's nocite '@*' makes pandoc's citeproc list every bibliography entry
        // even though the document cites nothing.
        file.write("---\nnocite: '@*'\n---\n");
    }

    out << "CSL styles, " << count << " journal articles" << Qt::endl;
    // The preview: the style read and one reference rendered, as the chooser does on every style it shows.
    const QString apa = folder + QStringLiteral("/apa.csl");
    // A new processor loads the style inside each of the five rounds, so style parsing is part of
    // this figure.
    const double withLoading = BestMilliseconds(5, [&] {
        TCslProcessor processor;
        processor.LoadStyle(apa);
        processor.SetLocale(QString());
        processor.Bibliography({items.front()}, TCslProcessor::TFormat::fHtml);
    });
    PrintFigure(out, QStringLiteral("preview, APA loaded and one reference"), MsText(withLoading), QStringLiteral("goal < 300 ms"));
    TCslProcessor loaded;
    loaded.LoadStyle(apa);
    loaded.SetLocale(QString());
    // Each timed run renders 100 single-reference bibliographies with the style already loaded,
    // cycling through the items; the best run is divided by 100. For example, 120 ms for 100
    // renders gives 1.2 ms.
    const double one = BestMilliseconds(5, [&] {
        for (int i = 0; i < 100; ++i)
            loaded.Bibliography({items[i % items.size()]}, TCslProcessor::TFormat::fHtml);
    }) / 100;
    PrintFigure(out, QStringLiteral("preview, one reference, APA loaded"), MsText(one), QStringLiteral("goal < 50 ms"));

    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString oracle = QStringLiteral(VARNEL_CSL_ORACLE);
    // The node comparison runs only when node is on the path and the citeproc package is installed
    // under the folder named by the build-time macro.
    const bool hasOracle = !node.isEmpty() && QFileInfo::exists(oracle + QStringLiteral("/node_modules/citeproc/package.json"));
    for (const char *name : {"apa", "nature", "ieee"}) {
        const QString style = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".csl");
        int entries = 0;
        // The style is loaded inside the timed lambda, as for the preview. `entries` is the length
        // of the rendered bibliography and labels the line.
        const double ours = BestMilliseconds(3, [&] {
            TCslProcessor processor;
            processor.LoadStyle(style);
            processor.SetLocale(QString());
            entries = int(processor.Bibliography(items).size());
        });
        double theirs = -1;
        // Without pandoc, theirs stays -1 and BesideText prints "(pandoc citeproc not installed)"
        // instead of a ratio.
        if (!pandoc.isEmpty()) {
            theirs = BestMilliseconds(3, [&] {
                RunQuietly(pandoc, {QStringLiteral("--citeproc"), QStringLiteral("--csl"), style, QStringLiteral("--bibliography"),
                                       json, QStringLiteral("-t"), QStringLiteral("plain"), document});
            });
        }
        PrintFigure(out, QStringLiteral("%1 references, %2").arg(entries).arg(QString::fromLatin1(name)), MsText(ours),
            BesideText(QStringLiteral("pandoc citeproc"), ours, theirs) + QStringLiteral("   goal: ratio < 1"));
        if (hasOracle) {
            // Node is timed once, not best of three, and includes its start-up. The ratio is ours
            // over node's time: 80 ms against 400 ms gives 0.20.
            const double js = Milliseconds([&] { RunQuietly(node, {oracle + QStringLiteral("/render.js"), json, style}); });
            PrintFigure(out, QStringLiteral("  citeproc-js under node, %1").arg(QString::fromLatin1(name)), MsText(js),
                QStringLiteral("ratio %1").arg(ours / js, 5, 'f', 2));
        }
    }
    return 0;
}
