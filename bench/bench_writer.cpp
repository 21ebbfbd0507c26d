// Word-processor link benchmark on a headless LibreOffice Writer of its own: a 2,000-paragraph manuscript with
// 200 citations of 200 papers, then one more citation (fast and refreshed), the reference list of the 200 papers
// and "Convert to text" of the 200 citations, each figure beside its goal.
//
//   bench_writer [paragraphs] [citations]

#include "BenchClock.h"
#include "HeadlessWriter.h"
#include "LibraryFixture.h"
#include "library/DataModule.h"
#include "styles/Templater.h"
#include "wordlink/WordHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

namespace {

// The label is left-aligned in 44 columns and the ratio is ms over the goal, e.g. 120 ms against a
// goal of 150 prints 0.80.
void Report(QTextStream &out, const char *what, double ms, double goal)
{
    out << QStringLiteral("%1 %2 ms   goal < %3 ms   ratio %4\n")
               .arg(QString::fromLatin1(what), -44)
               .arg(ms, 8, 'f', 1)
               .arg(goal, 6, 'f', 0)
               .arg(ms / goal, 0, 'f', 2);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // 2,000 paragraphs and 200 citations unless given as the first and second arguments.
    const int paragraphs = QCoreApplication::arguments().value(1, QStringLiteral("2000")).toInt();
    const int citations = QCoreApplication::arguments().value(2, QStringLiteral("200")).toInt();
    try {
        TLibraryFixture library;
        if (!library.OpenLibrary())
            return 1;
        TdmMain &dm = *library.FDm;
        const int journal = library.AddJournal(QStringLiteral("Wear"));
        TPapers papers;
        // The records are kept in papers, so the pointers handed to AddCitations stay valid until
        // the end.
        for (int i = 0; i < citations; ++i) {
            auto paper = std::make_unique<TPaperRecord>();
            paper->JID = journal;
            paper->PType = u'J';
            paper->Title = QStringLiteral("Sliding wear of coated steels, part %1").arg(i + 1);
            paper->Year = 1990 + i % 30;
            paper->Volume = QString::number(100 + i);
            paper->AuthorList = {{0, QStringLiteral("Ivan"), QStringLiteral("Author%1").arg(i)}};
            dm.UpdatePaper(*paper);
            papers.push_back(std::move(paper));
        }
        TTemplateRecord style;
        dm.GetTemplateByTitle(QStringLiteral("Carbon"), style);
        TTemplater templater;
        // A style that cannot be set as the template ends the run with 1.
        if (templater.SetTemplate(&style) != TErrorType::ErFine)
            return 1;

        QElapsedTimer clock;
        clock.start();
        // The clock times the start of the headless Writer up to the point it is listening.
        THeadlessWriter office;
        out << QStringLiteral("soffice listening after %1 ms\n").arg(clock.elapsed());
        std::unique_ptr<TWriterDocument> document = office.Connection().NewDocument();
        TWordHelper helper(*document, dm, library.FPrompts);
        helper.FTemplater = &templater;
        const QString sentence = QStringLiteral(
            "The wear rate of the coated steel fell by half once the coating was annealed, as measured on the pin. ");
        // Cite after every nth paragraph, at least 1: 2,000 / 200 = 10 cites after paragraphs 0,
        // 10, …, 1,990, giving exactly 200. The cited count also caps citations when paragraphs
        // are fewer.
        const int every = std::max(1, paragraphs / std::max(1, citations));
        clock.restart();
        for (int p = 0, cited = 0; p < paragraphs; ++p) {
            // The last paragraph gets no line break, so the manuscript does not end with an empty
            // paragraph.
            document->TypeText(sentence + sentence + (p + 1 < paragraphs ? QStringLiteral("\n") : QString()));
            if (p % every == 0 && cited < citations) {
                document->TypeText(QStringLiteral(" "));
                helper.AddCitations({papers[std::size_t(cited++)].get()}, true);
            }
        }
        // The citations are numbered before any timing, so the timed steps work on a finished
        // manuscript.
        helper.UpdateReferences();
        out << QStringLiteral("manuscript of %1 paragraphs and %2 citations made in %3 ms\n")
                   .arg(paragraphs)
                   .arg(citations)
                   .arg(clock.elapsed());

        // These cite papers that are already cited: first in fast mode, then numbered (false).
        Report(out, "one citation inserted (fast mode)",
            Milliseconds([&] { helper.AddCitations({papers[std::size_t(citations / 2)].get()}, true); }), 150);
        Report(out, "one citation inserted and numbered",
            Milliseconds([&] { helper.AddCitations({papers[std::size_t(citations / 3)].get()}, false); }), 150);
        // A new paragraph at the end, where the reference list goes.
        document->GoToEnd();
        document->TypeText(QStringLiteral("\n"));
        Report(out, "reference list of the cited papers", Milliseconds([&] { helper.PrepareReferenses(); }), 3000);
        Report(out, "convert to text of every citation", Milliseconds([&] { helper.ConvertToText(); }), 3000);
        // Any field left after the conversion means a citation was not converted, and the run ends
        // with 1.
        if (document->FieldCount() != 0) {
            out << "not every citation was converted\n";
            return 1;
        }
        document->Close();
    } catch (const EVarnelError &error) {
        out << "bench_writer: " << error.Message() << '\n';
        return 1;
    }
    return 0;
}
