/*
 * Exercises the citation-file importer and the RIS writer against a database fixture that init
 * builds anew before every test function, so counts such as Added and Merged always describe one
 * test's imports alone. Most checks feed text through Import, which parses it with a clock pinned
 * to Now, and then compare the returned outcome and the papers the fixture reads back. Data-driven
 * pairs (a _data slot filling rows, then the slot of the same name fetching them) cover the
 * parsing rules, and several tests read real export files from the fixture corpus folder. Export
 * tests call PutToRIS, ExportRISFiles and ExportAllRIS and inspect the lines, file names and bytes
 * they produce.
 */
#include "DatabaseFixture.h"
#include "TestFiles.h"
#include "TestRecords.h"
#include "exchange/Exports.h"
#include "exchange/RISImporter.h"
#include "exchange/RISWriter.h"
#include "exchange/TextFiles.h"
#include "shell/PaperFiles.h"
#include "styles/Templater.h"
#include "shell/TextUtils.h"

#include <QDir>

namespace {

// The fixed clock given to every importer, so values the importer fills in itself come out the
// same on every run: rows expecting the year of Now for a record without a usable year, or the
// date of Now as Added, depend on it.
const QDateTime Now(QDate(2026, 12, 9), QTime(10, 30));

} // namespace

// Q_OBJECT lets moc record the private slots, which Qt Test runs as test functions; for each one
// it first calls init, and it calls a function's _data slot to build the rows it then runs once
// per row.
class TestRIS : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDatabaseFixture> FDb;

    // Builds a new importer over the fixture's data module on each call, so only the database
    // carries state from one import to the next. The text goes through SplitLines first, so a test
    // may write any line ends SplitLines accepts. The journal and paper ids that Parse leaves in j
    // and p are copied to jid and pid only when those pointers are non-null.
    TRISImporter::TOutcome Import(const QString &text, bool ignoreDate = false, int *jid = nullptr, int *pid = nullptr)
    {
        TRISImporter importer(*FDb->Dm);
        // Every date the importer asks for is Now, which keeps the expected Added and Year values
        // fixed.
        importer.SetClock([] { return Now; });
        // Both start at zero, so a caller reads 0 whenever Parse leaves them untouched.
        int j = 0, p = 0;
        const TRISImporter::TOutcome outcome = importer.Parse(SplitLines(text), ignoreDate, j, p);
        if (jid)
            *jid = j;
        if (pid)
            *pid = p;
        return outcome;
    }

private Q_SLOTS:
    // Replacing the unique_ptr destroys the previous test's fixture before this one is used; if
    // Create fails, QVERIFY ends the test at once rather than letting it run against a half-built
    // database.
    void init()
    {
        // A new fixture each time, so no paper, journal or prompt message from an earlier test is
        // visible.
        FDb = std::make_unique<TDatabaseFixture>();
        QVERIFY(FDb->Create());
    }

    // Each row pairs an input text with a list of "Name=value" expectations that
    // ComparePaperFields checks on the stored paper; a row lists only the fields it is about, so a
    // short list checks no other field.
    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // Joins the given lines with "\n"; an empty last element, as in the first row, leaves a
        // trailing newline.
        const auto lines = [](std::initializer_list<const char *> list) {
            QStringList result;
            for (const char *line : list)
                result << QString::fromUtf8(line);
            return result.join(u'\n');
        };
        // Converts UTF-8 literals one by one, since some expectations hold Cyrillic text that
        // needs fromUtf8.
        const auto fields = [](std::initializer_list<const char *> list) {
            QStringList result;
            for (const char *field : list)
                result << QString::fromUtf8(field);
            return result;
        };
        // The worked example; its continuation line joins its field with one blank, and the keywords carry no
        // leading blank.
        QTest::newRow("RIS worked example")
            << lines({"TY  - JOUR", "T1  - Friction of thin films", "JO  - Tribology Letters", "JA  - Tribol. Lett.",
                   "VL  - 45", "IS  - 2", "SP  - 301-310", "PY  - 2012/03/15/", "KW  - friction", "KW  - coating",
                   "AU  - Ivanov, Ivan", "AU  - Petrov, Peter", "AB  - A study of", "      friction.",
                   "M3  - 10.1000/xyz123", "ER  - ", ""})
            << fields({"Type=J", "Title=Friction of thin films", "Journal=Tribology Letters", "Abbrv=Tribol. Lett.",
                   "JType=J", "Volume=45", "Issue=2", "Pages=301|310", "Year=2012", "Keywords=friction coating",
                   "Authors=Ivanov|Ivan; Petrov|Peter", "Abstract=A study of friction.", "DOI=10.1000/xyz123",
                   "Added=2026-12-09"});
        // The same paper in "%"-tagged form: with no abbreviation tag the abbreviation repeats the
        // journal title, no %K or DOI tag leaves Keywords and DOI empty, and this row sets no
        // expectation for Added.
        QTest::newRow("tagged-text worked example")
            << lines({"%0 Journal Article", "%T Friction of thin films", "%J Tribology Letters", "%A Ivanov, Ivan",
                   "%A Petrov, Peter", "%D 2012", "%V 45", "%N 2", "%P 301-310", "%X A study of friction."})
            << fields({"Type=J", "Title=Friction of thin films", "Journal=Tribology Letters", "Abbrv=Tribology Letters",
                   "Volume=45", "Issue=2", "Pages=301|310", "Year=2012", "Keywords=",
                   "Authors=Ivanov|Ivan; Petrov|Peter", "Abstract=A study of friction.", "DOI="});
        // An empty TI value does not take the next line as its text; the title comes from the
        // later T1 line.
        QTest::newRow("empty RIS value: the next tag")
            << lines({"TY  - JOUR", "TI  - ", "JO  - J", "T1  - Title"}) << fields({"Title=Title"});
        // TI with "Second" stands above T1 with "First", and "Second" is kept, so the line's
        // position decides between title tags, not which tag it is.
        QTest::newRow("earliest line wins") << lines({"TY  - JOUR", "TI  - Second", "T1  - First", "JO  - J"})
                                            << fields({"Title=Second"});
        // Separate start and end tags meet in one Pages value, where "|" divides start from end:
        // 125 and 147 give "125|147".
        QTest::newRow("SP and EP") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "SP  - 125", "EP  - 147"})
                                   << fields({"Pages=125|147"});
        // With no page tag the start page is 0 and the end page empty, giving "0|".
        QTest::newRow("no pages") << lines({"TY  - JOUR", "T1  - T", "JO  - J"}) << fields({"Pages=0|"});
        // Page tags whose values are words rather than numbers give the same "0|" as no page tags
        // at all.
        QTest::newRow("pages no-specified") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "SP  - No", "EP  - Specified"})
                                            << fields({"Pages=0|"});
        // A record without PY takes the year of Now.
        QTest::newRow("no year: this year") << lines({"TY  - JOUR", "T1  - T", "JO  - J"}) << fields({"Year=2026"});
        // "n.d." is no year, so the year of Now is used, and the record is still stored with its
        // title rather than skipped.
        QTest::newRow("year n.d.: this year, the record kept")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "PY  - n.d."}) << fields({"Year=2026", "Title=T"});
        // The year is picked out of a date range written in words, "4-8 Aug. 2020" giving 2020,
        // and a CONF record is stored as type O with a container of type C.
        QTest::newRow("year in a conference date") << lines({"TY  - CONF", "T1  - T", "JO  - Conf", "PY  - 4-8 Aug. 2020"})
                                                   << fields({"Year=2020", "Type=O", "JType=C"});
        // A two-digit year is stored as written, 99, and is not widened to four digits.
        QTest::newRow("two-digit year") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "PY  - 99"}) << fields({"Year=99"});
        // With only JA, the abbreviation also serves as the journal title.
        QTest::newRow("only an abbreviation") << lines({"TY  - JOUR", "T1  - T", "JA  - Tribol. Lett."})
                                              << fields({"Journal=Tribol. Lett.", "Abbrv=Tribol. Lett."});
        // With no journal tag of any kind the journal title becomes "Unknown source" and its
        // abbreviation "NOT SPECIFIED", the placeholder putToRIS expects the writer to recognise.
        QTest::newRow("no journal tag at all")
            << lines({"TY  - JOUR", "T1  - T"}) << fields({"Journal=Unknown source", "Abbrv=NOT SPECIFIED"});
        // T2 serves as the journal title, J9 as its abbreviation and VO as the volume, in place of
        // JO, JA and VL.
        QTest::newRow("abbreviations of citation indices")
            << lines({"TY  - JOUR", "T1  - T", "T2  - JOURNAL OF APPLIED PHYSICS", "J9  - J APPL PHYS", "VO  - 8"})
            << fields({"Journal=JOURNAL OF APPLIED PHYSICS", "Abbrv=J APPL PHYS", "Volume=8"});
        // JI wins over J2 for the abbreviation even though J2 comes first in the record.
        QTest::newRow("JI before J2") << lines({"TY  - JOUR", "T1  - T", "JF  - Wear", "J2  - W.", "JI  - Wear J."})
                                      << fields({"Abbrv=Wear J."});
        // A type written out in words maps to J, and ST becomes the title when the record has no
        // other title tag; the Cyrillic title must survive unchanged.
        QTest::newRow("a short title when there is no other")
            << lines({"TY  - Journal Article", "ST  - Короткое", "JO  - Gynecology"})
            << fields({"Title=Короткое", "Type=J"});
        // For a dissertation TI is the title and T1 the subtitle, and the container is the fixed
        // "Dissertations".
        QTest::newRow("dissertation without publisher")
            << lines({"TY  - DISS", "TI  - Thesis", "T1  - Sub"})
            << fields({"Journal=Dissertations", "Type=D", "Title=Thesis", "SubTitle=Sub"});
        // A thesis with only T1 keeps it as the title with an empty subtitle; PB does not replace
        // the "Dissertations" container, and A3 adds no author.
        QTest::newRow("thesis with only T1 keeps it as its title")
            << lines({"TY  - THES", "T1  - Thesis title", "PB  - University of Oslo", "A3  - Advisor, Ann"})
            << fields({"Type=D", "Title=Thesis title", "SubTitle=", "Journal=Dissertations", "Authors="});
        // PATN gives type P under the fixed container "Patents".
        QTest::newRow("patent") << lines({"TY  - PATN", "TI  - Device"}) << fields({"Journal=Patents", "Type=P"});
        // A chapter takes T2 as its subtitle (the book), PB as its container with container type
        // P, CY as the city, and "1-22" as pages 1 to 22.
        QTest::newRow("chapter with its book and publisher")
            << lines({"TY  - CHAP", "TI  - Chapter", "T2  - Book title", "PB  - Springer", "CY  - Berlin",
                   "SP  - 1-22"})
            << fields({"Type=C", "Title=Chapter", "SubTitle=Book title", "Journal=Springer", "JType=P", "City=Berlin",
                   "Pages=1|22"});
        // BT comes before T1 yet T1 stays the title and BT becomes the subtitle.
        QTest::newRow("chapter with only T1 keeps it as its title")
            << lines({"TY  - CHAP", "BT  - Book title", "T1  - Chapter", "PB  - Springer"})
            << fields({"Title=Chapter", "SubTitle=Book title"});
        // Without PB the book title in BT is used twice: as the container's title and as the
        // subtitle.
        QTest::newRow("chapter without publisher: under its book")
            << lines({"TY  - CHAP", "TI  - Chapter", "BT  - Air Pollution and Health"})
            << fields({"Journal=Air Pollution and Health", "JType=P", "SubTitle=Air Pollution and Health"});
        // A chapter with neither publisher nor book falls back to the "Unknown source" container.
        QTest::newRow("chapter without publisher or book: Unknown source")
            << lines({"TY  - CHAP", "TI  - Orphan"}) << fields({"Journal=Unknown source", "Type=C"});
        QTest::newRow("tagged book: %I publisher, %C city, %P pages")
            << lines({"%0 Book", "%T Thin film growth", "%I AIP Publishing", "%C San-Diego", "%P 1-20", "%A Ivanov, I."})
            << fields({"Type=B", "Journal=AIP Publishing", "City=San-Diego", "Pages=1|20", "Title=Thin film growth"});
        QTest::newRow("tagged book section: %B book, %I publisher")
            << lines({"%0 Book Section", "%T Chapter", "%B The Book", "%I Wiley", "%K stress"})
            << fields({"Type=C", "Title=Chapter", "SubTitle=The Book", "Journal=Wiley", "Keywords=stress"});
        // A record with editors and no authors stores the editors as its authors, in the same
        // "Last|First" form.
        QTest::newRow("a book of editors only") << lines({"TY  - BOOK", "TI  - Principles", "PB  - Cambridge University Press",
                                                      "ED  - Robinson, W. F.", "ED  - Huxtable, C. R. R."})
                                                << fields({"Authors=Robinson|W. F.; Huxtable|C. R. R."});
        QTest::newRow("report: a journal article under its publisher")
            << lines({"TY  - RPRT", "TI  - Annual report", "PB  - Dummy Agency"})
            << fields({"Type=J", "JType=J", "Journal=Dummy Agency", "Title=Annual report"});
        QTest::newRow("generic under its secondary title")
            << lines({"TY  - GEN", "TI  - Preprint", "T2  - arXiv: Robotics"}) << fields({"Type=J", "Journal=arXiv: Robotics"});
        QTest::newRow("web page with nothing: Unknown source")
            << lines({"TY  - ELEC", "TI  - Page", "UR  - https://example.org/p"})
            << fields({"Type=J", "Journal=Unknown source", "URL=https://example.org/p"});
        // One A1 line may hold several names joined by "and", written given name first; the last
        // word becomes the surname, so "Peter P. Petrov" becomes "Petrov|Peter P.".
        QTest::newRow("A1 names") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "A1  - Ivan Ivanov and Peter P. Petrov"})
                                  << fields({"Authors=Ivanov|Ivan; Petrov|Peter P."});
        // A1 lines written "Surname Initials" without a comma, such as "Adler D.G.", are split as
        // well as the comma form next to them.
        QTest::newRow("A1 as databases write it") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "A1  - Adler D.G.",
                                                         "A1  - Smith, John"})
                                                  << fields({"Authors=Adler|D.G.; Smith|John"});
        // Names without a comma: trailing initials ("Fanning E.") or leading ones ("A.
        // Author-One") are the given part, two words take the last as the surname, "van" stays
        // with its surname, and a group name or a single word becomes a surname with an empty
        // given part.
        QTest::newRow("names without a comma")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "AU  - Fanning E.", "AU  - Catarina Barata",
                   "AU  - A. Author-One", "AU  - Ludwig van Beethoven", "AU  - World Health Organization",
                   "AU  - Consortium"})
            << fields({"Authors=Fanning|E.; Barata|Catarina; Author-One|A.; van Beethoven|Ludwig; "
                       "World Health Organization|; Consortium|"});
        // Tag separators without a blank after the dash, several blanks after it, a ";" before the
        // value, and a bare "ER" line must all still read as fields and a record end.
        QTest::newRow("malformed separators") << lines({"TY  - JOUR", "T1  - Enzymes", "A1  -Bergel, F",
                                                     "A1  -    Bray, RC", "JO  -;Biochem. J", "ER"})
                                              << fields({"Authors=Bergel|F; Bray|RC", "Journal=Biochem. J"});
        // A comma with no blank after it still divides surname from given names, and the trailing
        // blank is trimmed from "J. J.".
        QTest::newRow("AU without blank after comma") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "AU  - Valle-Delgado,J. J. "})
                                                      << fields({"Authors=Valle-Delgado|J. J."});
        // An empty %A line adds no author, so the list holds only the one real name.
        QTest::newRow("an empty %A adds no author")
            << lines({"%0 Journal Article", "%T T", "%J J", "%A", "%A Ivanov, Ivan"}) << fields({"Authors=Ivanov|Ivan"});
        // DO wins over an M3 that holds the word "Article", and the resolver prefix in front of
        // the DOI is cut off so that only the DOI remains.
        QTest::newRow("DOI from DO, resolver address removed")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "M3  - Article", "DO  - http://dx.doi.org/10.1016/j.x.2020.01.001"})
            << fields({"DOI=10.1016/j.x.2020.01.001"});
        // A "doi:" prefix in M3 is removed as well.
        QTest::newRow("doi: prefix") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "M3  - doi:10.1021/ja01"})
                                     << fields({"DOI=10.1021/ja01"});
        // An M3 value not shaped like a DOI leaves the DOI empty rather than storing it.
        QTest::newRow("M3 that is no DOI") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "M3  - Ed.D."}) << fields({"DOI="});
        // Unlike M3, a DO value that is not a DOI is kept as written.
        QTest::newRow("DOI field holding another identifier")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "DO  - arXiv:2101.00001"}) << fields({"DOI=arXiv:2101.00001"});
        // With no DO or M3, a DOI found in a resolver address in UR is taken for the DOI, and the
        // address stays the URL too.
        QTest::newRow("DOI carried by the address only")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "UR  - http://dx.doi.org/10.1023/A:1017379030770"})
            << fields({"DOI=10.1023/A:1017379030770", "URL=http://dx.doi.org/10.1023/A:1017379030770"});
        // A DOI inside the query of a database link is found and its percent-escape decoded, "%2f"
        // becoming "/".
        QTest::newRow("DOI in a database link")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J",
                   "UR  - https://www.scopus.com/inward/record.uri?eid=2-s2.0-1&doi=10.15598%2faeee.v16i3.2698&partnerID=40"})
            << fields({"DOI=10.15598/aeee.v16i3.2698"});
        // An AD value that parses as a date becomes the paper's Added date.
        QTest::newRow("AD as our date") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "AD  - 2020/02/29"})
                                        << fields({"Added=2020-02-29"});
        // An AD value that is no date is not used for Added, which then falls back to the date of
        // Now.
        QTest::newRow("AD as an address") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "AD  - Dept. of Physics, Oslo"})
                                          << fields({"Added=2026-12-09"});
        // "%0A" inside an address stays as written and is not read as a line break, and the VL
        // line after it is still read.
        QTest::newRow("URL holding %0A") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "UR  - http://x.org/a%0Ab", "VL  - 7"})
                                         << fields({"URL=http://x.org/a%0Ab", "Volume=7"});
        // An address starting with "//" gains "https:", and the untagged second address on the
        // following line is not added to the URL.
        QTest::newRow("two addresses, one protocol-relative")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "UR  - //www.sciencedirect.com/science/article/pii/S1",
                   "http://second.example.org/"})
            << fields({"URL=https://www.sciencedirect.com/science/article/pii/S1"});
        // With no UR, an L1 file link serves as the URL.
        QTest::newRow("a PDF link when there is no address")
            << lines({"TY  - JOUR", "T1  - T", "JO  - J", "L1  - https://example.org/p.pdf"})
            << fields({"URL=https://example.org/p.pdf"});
        // Untagged lines after a KW line continue its keywords and are joined with single blanks.
        QTest::newRow("keywords over untagged lines") << lines({"TY  - JOUR", "T1  - T", "JO  - J", "KW  - Joint Commission",
                                                             "Standards", "Medication Errors", "PY  - 2011"})
                                                      << fields({"Keywords=Joint Commission Standards Medication Errors"});
        // A structured abstract: the empty lines are its paragraph breaks, and the fields after it stay the
        // record's own.
        QTest::newRow("blank lines inside an abstract")
            << lines({"TY  - JOUR", "AB  - Background", "Myocardial infarction is common.", "", "", "Method",
                   "A systematic search.", "AU  - Zhao, Min", "DO  - 10.1000/zhao", "PY  - 2016", "TI  - Medication use",
                   "JF  - Trials", "ER  - "})
            << fields({"Abstract=Background Myocardial infarction is common.\n\nMethod A systematic search.",
                   "Authors=Zhao|Min", "DOI=10.1000/zhao", "Year=2016", "Title=Medication use", "Journal=Trials"});
        // A record with no title but a DOI gets the title "Untitled (doi:" followed by the DOI and
        // ")".
        QTest::newRow("untitled with a DOI") << lines({"TY  - JOUR", "JO  - J", "DO  - 10.1000/abc", "PY  - 2012"})
                                             << fields({"Title=Untitled (doi:10.1000/abc)"});
        // Without a title or DOI, the first author's surname and the year make the title, as in
        // "Untitled (Ivanov, 2012)".
        QTest::newRow("untitled with authors and year")
            << lines({"TY  - JOUR", "JO  - J", "AU  - Ivanov, Ivan", "PY  - 2012"}) << fields({"Title=Untitled (Ivanov, 2012)"});
        // A leading byte-order mark is dropped and lone CR characters end lines, so the first tag
        // still reads as TY.
        QTest::newRow("BOM and CR line ends") << QStringLiteral("\ufeffTY  - JOUR\rT1  - T\rJO  - J\r")
                                              << fields({"Title=T", "Journal=J"});
        // Values longer than their columns are cut: 300 characters of title keep the first 250,
        // and a 24-digit volume keeps its first 20 digits.
        QTest::newRow("long values are cut to the columns")
            << lines({"TY  - JOUR", "JO  - J", "VL  - 123456789012345678901234"}) + QStringLiteral("\nT1  - ")
                + QString(300, u'x')
            << QStringList {QStringLiteral("Title=") + QString(250, u'x'), QStringLiteral("Volume=12345678901234567890")};
        // MEDLINE (.nbib) and the field-tagged text of citation indices.
        QTest::newRow("MEDLINE") << lines({"PMID- 1", "TI  - Friction of", "      thin films.", "FAU - Ivanov, Ivan",
                                        "AU  - Ivanov I", "JT  - Tribology Letters", "TA  - Tribol Lett", "DP  - 2012 Mar 15",
                                        "VI  - 45", "IP  - 2", "PG  - 301-10", "IS  - 1023-8883", "AD  - Oslo",
                                        "LID - 10.1000/xyz [doi]", "AB  - A study", "      of friction.", "OT  - wear"})
                                 << fields({"Type=J", "Title=Friction of thin films.", "Authors=Ivanov|Ivan",
                                        "Journal=Tribology Letters", "Abbrv=Tribol Lett", "Year=2012", "Volume=45",
                                        "Issue=2", "Pages=301|310", "DOI=10.1000/xyz", "Abstract=A study of friction.",
                                        "Keywords=wear", "Added=2026-12-09"});
        // Field-tagged text has two-letter tags and one blank; continuation lines start with three
        // blanks. AF full names win over the AU short forms, DE keywords divided by ";" are joined
        // with blanks, BP and EP give the pages, and the FN and VR header lines and the EF trailer
        // make no record.
        QTest::newRow("field-tagged") << lines({"FN Clarivate Analytics Web of Science", "VR 1.0", "PT J",
                                              "AU Parkes-Loach, PS", "   Majeed, AP", "AF Parkes-Loach, Pamela S.",
                                              "   Majeed, Aaron P.", "TI Interactions stabilizing the structure",
                                              "   of the core complex", "SO BIOCHEMISTRY", "JI Biochemistry",
                                              "DE light harvesting; reconstitution", "PY 2004", "VL 43", "IS 22",
                                              "BP 7003", "EP 7016", "DI 10.1021/bi049798f", "ER", "", "EF"})
                                      << fields({"Title=Interactions stabilizing the structure of the core complex",
                                             "Authors=Parkes-Loach|Pamela S.; Majeed|Aaron P.", "Journal=BIOCHEMISTRY",
                                             "Abbrv=Biochemistry", "Keywords=light harvesting reconstitution",
                                             "Pages=7003|7016", "DOI=10.1021/bi049798f", "Year=2004"});
    }

    // Every row must give exactly one added paper with no skipped record and no prompt message.
    // The paper is loaded by the id Import returned, its JID must match the journal id Import
    // reported, and its stored FileName must equal what PaperFileName derives from its fields.
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        int jid = 0, pid = 0;
        const TRISImporter::TOutcome outcome = Import(text, false, &jid, &pid);
        QCOMPARE(outcome.Skipped, QStringList());
        QCOMPARE(outcome.Added, 1);
        QCOMPARE(FDb->Prompts.Messages(), QStringList());
        const TPapers papers = FDb->LoadPaper(pid);
        QCOMPARE(papers.size(), std::size_t(1));
        QCOMPARE(papers[0]->JID, jid);
        ComparePaperFields(*papers[0], fields);
        QCOMPARE(papers[0]->FileName, PaperFileName(*papers[0]));
    }

    // Each row holds a whole file text, the titles the stored papers should have in the order
    // AllPapers returns them, and how many records are skipped.
    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("skipped");
        // An empty line between records ends the first, even with no ER line.
        QTest::newRow("empty line between")
            << QStringLiteral("TY  - JOUR\nT1  - A\nJO  - J\n\nTY  - JOUR\nT1  - B\nJO  - J\n")
            << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // ER ends a record directly before the next TY; the final "ER  -" has no trailing blank.
        QTest::newRow("ER then TY, no empty line")
            << QStringLiteral("TY  - JOUR\nT1  - A\nJO  - J\nER  - \nTY  - JOUR\nT1  - B\nJO  - J\nER  -")
            << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // A new TY line starts a new record even with no ER or empty line before it.
        QTest::newRow("TY right after TY") << QStringLiteral("TY  - JOUR\nT1  - A\nJO  - J\nTY  - JOUR\nT1  - B\nJO  - J")
                                           << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // An empty line inside a record is part of the field it stands in: the fields after it stay the record's.
        QTest::newRow("empty line inside a record")
            << QStringLiteral("TY  - JOUR\nAB  - para one\n\npara two\nT1  - A\nJO  - J\nER  - \n\nTY  - JOUR\nT1  - B\nJO  - J\nER  - ")
            << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // Numbering lines, an unknown NL tag and loose text between records form no record of
        // their own and count as no skip.
        QTest::newRow("junk between records") << QStringLiteral(
            "1.\nTY  - JOUR\nT1  - A\nJO  - J\nER  - \nNL  - \nLink to the full text\n\n2.\nTY  - JOUR\nT1  - B\nJO  - J\nER  - ")
                                              << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // The end of input closes the last record, though it has no ER line.
        QTest::newRow("last line ends the record") << QStringLiteral("TY  - JOUR\nT1  - A\nJO  - J")
                                                   << QStringList {QStringLiteral("A")} << 0;
        // Records may lack their TY line: the first starts after a byte-order mark and an empty
        // line, a line of blanks stands between records, and a bare "ER" ends the second, giving
        // three papers.
        QTest::newRow("a record without its TY line")
            << QStringLiteral("\ufeff\nJF  - Empirical Software Engineering\nT1  - Editorial\nER  -\n  \n"
                              "TY  - JOUR\nT1  - B\nJO  - J\nER\n\nT1  - C\nER  -\n")
            << QStringList {QStringLiteral("Editorial"), QStringLiteral("B"), QStringLiteral("C")} << 0;
        // A record holding only a journal and a note is counted in Records but skipped, so Failed
        // and Skipped both come to 1.
        QTest::newRow("a record that says nothing is skipped")
            << QStringLiteral("TY  - JOUR\nJO  - J\nN1  - Reference Type: Journal\nER  - \n\nTY  - JOUR\nT1  - C\nJO  - J\n")
            << QStringList {QStringLiteral("C")} << 1;
        QTest::newRow("tagged text records")
            << QStringLiteral("%0 Journal Article\n%T A\n%J J\n\n%0 Book\n%T B\n%I Publisher\n")
            << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
        // A tagged-text record begins at its first tag line: "%T" before "%0", or no "%0" at all.
        QTest::newRow("tagged text: %T before %0, records without %0")
            << QStringLiteral("%T A\n%0 Journal Article\n%B MISQ\n%D 2021\n\n\n%T B\n%B MISQ\n%D 2021\n\n\n"
                              "%T C\n%0 Journal Article\n%B PACIS\n")
            << QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} << 0;
        // A second %0 line starts a new record even with no empty line before it.
        QTest::newRow("tagged text: a second %0 begins a record")
            << QStringLiteral("%0 Journal Article\n%T A\n%J J\n%0 Journal Article\n%T B\n%J J\n")
            << QStringList {QStringLiteral("A"), QStringLiteral("B")} << 0;
    }

    // Records counts every record, skipped ones included, so it must equal the stored titles plus
    // skipped; Failed and the length of the Skipped list must agree. Titles are compared in the
    // order AllPapers gives.
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QFETCH(int, skipped);
        const TRISImporter::TOutcome outcome = Import(text);
        QCOMPARE(outcome.Failed, skipped);
        QCOMPARE(outcome.Skipped.size(), skipped);
        QCOMPARE(outcome.Records, titles.size() + skipped);
        QCOMPARE(outcome.Added, titles.size());
        QStringList stored;
        for (const auto &paper : FDb->AllPapers())
            stored << paper->Title;
        QCOMPARE(stored, titles);
        QCOMPARE(FDb->Prompts.Messages(), QStringList()); // the caller reports, once
    }

    // A record that cannot be stored is listed with its number, line, title and reason; the report gives the
    // counts in one line and the list beside it.
    void skippedRecordsAreReported()
    {
        // Three records: the first is added, the second (a book with only a publisher and year) is
        // skipped, and the third shares the first's title and journal and adds a DOI, so it is
        // merged into the first.
        const TRISImporter::TOutcome outcome = Import(QStringLiteral(
            "TY  - JOUR\nT1  - A\nJO  - J\nER  - \n\nTY  - BOOK\nPB  - Nobody\nPY  - 2001\nER  - \n\n"
            "TY  - JOUR\nT1  - A\nJO  - J\nDO  - 10.1000/a\nER  - \n"));
        // The three records split into one added, one merged and one skipped; Stored is 1 because
        // only one paper was written.
        QCOMPARE(outcome.Records, 3);
        QCOMPARE(outcome.Added, 1);
        QCOMPARE(outcome.Merged, 1);
        QCOMPARE(outcome.Stored, 1);
        QCOMPARE(outcome.Skipped,
            QStringList {QStringLiteral("Record 2 (line 6): The record has no title, DOI, or authors and year")});
        // ImportReport gives the counts as one line in Text and the skipped list in Details;
        // ReportImport then posts both as one message joined by an empty line.
        const TImportReport report = ImportReport(outcome);
        QCOMPARE(report.Text, QStringLiteral("Papers added: 1, updated: 0, merged as duplicates: 1, skipped: 1."));
        QCOMPARE(report.Details, QStringLiteral("Skipped records:\n") + outcome.Skipped.front());
        ReportImport(FDb->Prompts, outcome, false);
        QCOMPARE(FDb->Prompts.Messages(), QStringList {report.Text + QStringLiteral("\n\n") + report.Details});
        // The first record's paper had no DOI; the merged record filled it in.
        QCOMPARE(FDb->AllPapers().front()->DOI, QStringLiteral("10.1000/a")); // the duplicate completed the paper
    }

    // Text with no tag lines gives no record at all, and the report must still open with the "No
    // citation records found" sentence and post exactly one message.
    void noRecords()
    {
        const TRISImporter::TOutcome outcome = Import(QStringLiteral("Hello,\nthis is no citation file.\n"));
        QCOMPARE(outcome.Records, 0);
        QVERIFY(ImportReport(outcome).Text.startsWith(QStringLiteral("No citation records found")));
        ReportImport(FDb->Prompts, outcome, false);
        QCOMPARE(FDb->Prompts.Messages().size(), 1);
    }

    // The paper is built by hand with no database; the list starts with "kept" to show PutToRIS
    // appends its lines after what is already there. Fields with no value are still written as a
    // tag with an empty value, in a fixed order ending in the AU lines and ER.
    void putToRIS()
    {
        TPaperRecord paper;
        paper.PType = u'J';
        paper.Title = QStringLiteral("New impressive results");
        paper.Journal = std::make_shared<TJournalRecord>();
        paper.Journal->Title = QStringLiteral("Applied Physics Letters");
        paper.Journal->Abbrv = QStringLiteral("App. Phys. Lett.");
        paper.Volume = QStringLiteral("512");
        paper.Issue = QStringLiteral("1-2");
        paper.PS = QStringLiteral("125");
        paper.PE = QStringLiteral("147");
        paper.Year = 2012;
        paper.Added = QDate(2024, 3, 5);
        paper.AuthorList = {Author("Ivan", "Ivanov"), Author("Peter", "Petrov")};
        QStringList lines {QStringLiteral("kept")};
        // With true, AD is written empty even though Added is set.
        PutToRIS(paper, true, lines);
        QCOMPARE(lines,
            (QStringList {QStringLiteral("kept"), QStringLiteral("TY  - JOUR"),
                QStringLiteral("T1  - New impressive results"), QStringLiteral("JO  - Applied Physics Letters"),
                QStringLiteral("JA  - App. Phys. Lett."), QStringLiteral("VL  - 512"), QStringLiteral("IS  - 1-2"),
                QStringLiteral("SP  - 125"), QStringLiteral("EP  - 147"), QStringLiteral("PY  - 2012"),
                QStringLiteral("AB  - "), QStringLiteral("UR  - "), QStringLiteral("M3  - "), QStringLiteral("DO  - "),
                QStringLiteral("KW  - "), QStringLiteral("AD  - "), QStringLiteral("AU  - Ivanov, Ivan"),
                QStringLiteral("AU  - Petrov, Peter"), QStringLiteral("ER  - ")}));
        lines.clear();
        // With false, AD carries the Added date written as year, month and day divided by "/".
        PutToRIS(paper, false, lines);
        QVERIFY(lines.contains(QStringLiteral("AD  - 2024/03/05")));
        // Without an abbreviation (or with the importer's placeholder) JA carries the title; a line break of a
        // value is an empty line, a paragraph's two.
        paper.Journal->Abbrv = QStringLiteral("NOT SPECIFIED");
        // Each line break of a value becomes one empty line and a paragraph break two, so
        // "One.\nTwo.\n\nThree." is written as six lines from "AB  - One." on.
        paper.Abst = QStringLiteral("One.\nTwo.\n\nThree.");
        lines.clear();
        PutToRIS(paper, false, lines);
        QVERIFY(lines.contains(QStringLiteral("JA  - Applied Physics Letters")));
        const qsizetype abstract = lines.indexOf(QStringLiteral("AB  - One."));
        QCOMPARE(lines.mid(abstract, 6),
            (QStringList {QStringLiteral("AB  - One."), QString(), QStringLiteral("Two."), QString(), QString(),
                QStringLiteral("Three.")}));
        // An unknown type letter is written as a book: the title under BT, the container under PB
        // and an empty CY. A year of 0 is written as "PY  - 0", and an empty author list writes no
        // AU line before ER.
        paper.PType = u'X';
        paper.AuthorList.clear();
        paper.Year = 0;
        lines.clear();
        PutToRIS(paper, false, lines);
        QCOMPARE(lines.mid(0, 4),
            (QStringList {QStringLiteral("TY  - BOOK"), QStringLiteral("BT  - New impressive results"),
                QStringLiteral("PB  - Applied Physics Letters"), QStringLiteral("CY  - ")}));
        QVERIFY(lines.contains(QStringLiteral("PY  - 0")));
        QCOMPARE(lines.last(), QStringLiteral("ER  - "));
        QVERIFY(!lines[lines.size() - 2].startsWith(QStringLiteral("AU")));
    }

    // Written and read back, a paper of each type keeps its type and every field it carries.
    void roundTrip_data()
    {
        // One row per type letter, its tag the letter itself.
        QTest::addColumn<QChar>("type");
        for (const char type : {'J', 'C', 'O', 'D', 'P', 'B'})
            QTest::newRow(QByteArray(1, type).constData()) << QChar::fromLatin1(type);
    }

    // A paper of the given type, with non-ASCII text, quotes and percent signs in its fields, is
    // written with PutToRIS, its lines joined by LinesWithCRLF and split back by SplitLines, then
    // imported; every field must come back unchanged. With true passed as ignoreDate, Added still
    // comes back as written.
    void roundTrip()
    {
        QFETCH(QChar, type);
        TPaperRecord paper;
        paper.PType = type;
        paper.Title = QStringLiteral("Ünïcode title with 'quotes' and %jy");
        // Only these three types are given a subtitle, so for the others an empty subtitle must
        // come back empty.
        if (type == u'C' || type == u'D' || type == u'P')
            paper.SubTitle = QStringLiteral("Sub title");
        paper.Journal = std::make_shared<TJournalRecord>();
        paper.Journal->Title = QStringLiteral("Container Λ");
        // Only a journal article carries an abbreviation; the other types test that an empty one
        // stays empty.
        paper.Journal->Abbrv = type == u'J' ? QStringLiteral("Cont.") : QString();
        paper.Journal->City = QStringLiteral("Oslo");
        // Volume and issue are set only for J and O; the issue follows the volume, so both are
        // empty for the rest.
        paper.Volume = type == u'J' || type == u'O' ? QStringLiteral("12") : QString();
        paper.Issue = paper.Volume.isEmpty() ? QString() : QStringLiteral("3");
        paper.PS = QStringLiteral("5");
        paper.PE = QStringLiteral("9");
        paper.Year = 2019;
        paper.Abst = QStringLiteral("Background: line one\nline two.\n\nMethods: \"quoted\", 50%1.");
        paper.URL = QStringLiteral("https://example.org/p?a=1&b=%20");
        // A book carries an identifier that is not a DOI, which must come back unchanged through
        // the DO tag.
        paper.DOI = type == u'B' ? QStringLiteral("arXiv:2101.00001") : QStringLiteral("10.1234/abc.5");
        paper.Keywords = QStringLiteral("wear friction");
        paper.Added = QDate(2021, 7, 1);
        paper.AuthorList = {Author("Ivan", "Ivanov"), Author("Zoë", "Łukasiewicz")};
        QStringList lines;
        PutToRIS(paper, false, lines);
        int pid = 0;
        QCOMPARE(Import(SplitLines(LinesWithCRLF(lines)).join(u'\n'), true, nullptr, &pid).Stored, 1);
        const TPapers back = FDb->LoadPaper(pid);
        QCOMPARE(back.size(), std::size_t(1));
        const TPaperRecord &read = *back[0];
        QCOMPARE(read.PType, type);
        QCOMPARE(read.Title, paper.Title);
        QCOMPARE(read.SubTitle, paper.SubTitle);
        QCOMPARE(read.Year, 2019);
        QCOMPARE(read.Volume, paper.Volume);
        QCOMPARE(read.Issue, paper.Issue);
        // The pages are compared as start and end joined with "-", so both halves must survive.
        QCOMPARE(read.PS + u'-' + read.PE, QStringLiteral("5-9"));
        QCOMPARE(read.Abst, paper.Abst);
        QCOMPARE(read.URL, paper.URL);
        QCOMPARE(read.DOI, paper.DOI);
        QCOMPARE(read.Keywords, paper.Keywords);
        QCOMPARE(read.Added, paper.Added);
        QCOMPARE(read.AuthorList.size(), 2);
        QCOMPARE(read.AuthorList[1].Last, QStringLiteral("Łukasiewicz"));
        QCOMPARE(read.AuthorList[1].First, QStringLiteral("Zoë"));
        // Dissertations and patents come back under their fixed container names rather than the
        // title written out.
        if (type == u'D')
            QCOMPARE(read.JournalTitle(), QStringLiteral("Dissertations"));
        else if (type == u'P')
            QCOMPARE(read.JournalTitle(), QStringLiteral("Patents"));
        else
            QCOMPARE(read.JournalTitle(), paper.Journal->Title);
        // The city is checked only for these three types.
        if (type == u'C' || type == u'B' || type == u'O')
            QCOMPARE(read.Journal->City, QStringLiteral("Oslo"));
    }

    // Hostile values: 10 MB fields, every Unicode plane, control characters, quotes and backslashes, journal
    // titles that would name no folder or a parent one. Each is stored (cut to its column where one limits it)
    // and read back; the paper's files stay inside the library folder.
    void hostileValues_data()
    {
        // Each row gives the journal and title to import, the title expected after storing, and
        // the length of the abstract.
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<int>("abstractSize");
        // fromUcs4 builds the string from code points of the basic plane and of supplementary
        // planes, which need surrogate pairs in a QString; the title is expected back unchanged
        // and the abstract is 10 characters.
        const QString planes = QString::fromUcs4(U"A\u00e9\u0416\u4e2d\U0001F600\U00020000\U000E0041\U000F0000\U0010FFFD");
        QTest::newRow("every plane") << QStringLiteral("Wear") << planes << planes << 10;
        // Quotes, a backslash, control characters and a tab must be stored and read back as
        // written.
        QTest::newRow("quotes, backslashes, controls")
            << QStringLiteral("Wear") << QStringLiteral("O'Brien's \\ \"x\" \x01\x07\t end") << QStringLiteral("O'Brien's \\ \"x\" \x01\x07\t end") << 10;
        // 10 << 20 is 10485760 characters: the title is cut to its 250-character column, while the
        // abstract of the same length must come back whole.
        QTest::newRow("10 MB title and abstract") << QStringLiteral("Wear") << QString(10 << 20, u'T') << QString(250, u'T')
                                                  << (10 << 20);
        // Journal titles that as path parts would mean the current folder, the root, or a climb
        // out of the library.
        QTest::newRow("journal of dots") << QStringLiteral("..") << QStringLiteral("Dots") << QStringLiteral("Dots") << 10;
        QTest::newRow("journal of a slash") << QStringLiteral("/") << QStringLiteral("Slash") << QStringLiteral("Slash") << 10;
        QTest::newRow("journal climbing") << QStringLiteral("../../etc") << QStringLiteral("Climb") << QStringLiteral("Climb") << 10;
    }

    // The record also has the volume "..", so both the journal folder and the volume folder are
    // built from hostile text. After reading back the title and the abstract length, the paper's
    // full path is cleaned, which resolves any ".." parts, and must stay under the library folder.
    void hostileValues()
    {
        QFETCH(QString, journal);
        QFETCH(QString, title);
        QFETCH(QString, storedTitle);
        QFETCH(int, abstractSize);
        const QString abstract(abstractSize, u'a');
        int pid = 0;
        QCOMPARE(Import(QStringLiteral("TY  - JOUR\nT1  - ") + title + QStringLiteral("\nJO  - ") + journal
                            + QStringLiteral("\nVL  - ..\nAB  - ") + abstract + QStringLiteral("\nER  - \n"),
                     false, nullptr, &pid)
                     .Stored,
            1);
        const TPapers back = FDb->LoadPaper(pid);
        QCOMPARE(back.front()->Title, storedTitle);
        QCOMPARE(back.front()->Abst.size(), abstract.size());
        TPaperRecord paper = *back.front();
        // The trailing "/" keeps a sibling folder whose name merely starts with the library's name
        // from passing the prefix test.
        const QString library = QDir(FDb->Library).absolutePath() + u'/';
        const QString path = QDir::cleanPath(PaperFullPath(FDb->Library, paper));
        QVERIFY2(path.startsWith(library), qPrintable(path));
        // With a library path of "/tmp/lib/" holding 3 slashes, a paper path "/tmp/lib/J/V/file"
        // holds 5, 3 + 2, so nothing was added or lost between library and file.
        QCOMPARE(QDir::cleanPath(path).count(u'/'), library.count(u'/') + 2); // journal folder, volume folder, file
    }

    // Three papers are stored in one journal; the one whose title starts with "S" is made a book,
    // and UpdatePaper must return a positive value for each.
    void exports()
    {
        const int journal = FDb->AddJournal(QStringLiteral("Applied Physics Letters"));
        TPapers papers;
        for (const char *title : {"First", "Second: a/b", "Third"}) {
            auto paper = std::make_unique<TPaperRecord>();
            paper->PType = title[0] == 'S' ? u'B' : u'J';
            paper->Title = QString::fromUtf8(title);
            paper->JID = journal;
            paper->Journal = FDb->Dm->GetJournal(journal);
            paper->Journal->Abbrv = QStringLiteral("App. Phys. Lett.");
            paper->Volume = QStringLiteral("512");
            paper->Year = 2012;
            paper->Added = QDate(2012, 1, 2);
            paper->AuthorList = {Author("Ivan", "Ivanov")};
            QVERIFY(FDb->Dm->UpdatePaper(*paper) > 0);
            papers.push_back(std::move(paper));
        }
        QTemporaryDir out;
        QStringList progress;
        // The callback is told how many files are done out of how many after each one, which the
        // progress list records.
        ExportRISFiles(PaperRefs(papers), out.path(),
            [&](int done, int total) { progress << QStringLiteral("%1 of %2").arg(done).arg(total); });
        QCOMPARE(
            progress, (QStringList {QStringLiteral("1 of 3"), QStringLiteral("2 of 3"), QStringLiteral("3 of 3")}));
        // The two articles share an export name: the second replaced the first. "/" and ":" became blanks.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
            (QStringList {QStringLiteral("Ivanov, App. Phys. Lett. (512-2012).ris"),
                QStringLiteral("Ivanov, Second  a b (2012).ris")}));
        // The two articles share one export name and the later one, "Third", is the survivor; its
        // file starts with the UTF-8 byte-order mark and uses CRLF line ends.
        const QByteArray bytes = ReadTestFile(out.filePath(QStringLiteral("Ivanov, App. Phys. Lett. (512-2012).ris")));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFTY  - JOUR\r\nT1  - Third\r\n"));
        // ExportRISFiles writes AD empty, while ExportAllRIS below writes the Added date.
        QVERIFY(bytes.endsWith("AD  - \r\nAU  - Ivanov, Ivan\r\nER  - \r\n"));

        QTemporaryDir all;
        // ExportAllRIS returns the number of files written; each is named after the paper's
        // FileName plus ".ris", so the three differ.
        QCOMPARE(ExportAllRIS(*FDb->Dm, all.path()), 3);
        QCOMPARE(QDir(all.path()).entryList(QDir::Files).size(), 3); // digest names differ by title
        QVERIFY(
            ReadTestFile(all.filePath(papers[1]->FileName + QStringLiteral(".ris"))).contains("AD  - 2012/01/02\r\n"));
        // Writing into a folder that does not exist must throw EVarnelError.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, ExportRISFiles(PaperRefs(papers), out.filePath(QStringLiteral("missing/folder"))));
    }

    // Real exports of publishers and databases (tests/fixtures/corpus/SOURCES.md): records found, papers added,
    // records merged into a paper an earlier record of the file added, records skipped (each with its reason).
    void corpus_data()
    {
        // Each row tag is a file name in the corpus folder, with the number of records the file
        // holds and how many must be added, merged and skipped.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("merged");
        QTest::addColumn<int>("skipped");
        QTest::newRow("asreview-embase-elsevier-bom-a1-initials.ris") << 6 << 6 << 0 << 0;
        // One empty record per reference type: nothing in them says which paper they are.
        QTest::newRow("asreview-endnote-all-reference-types-crlf-bom.ris") << 61 << 0 << 0 << 61;
        // The remaining files must each give a paper for every record, none merged and none
        // skipped.
        QTest::newRow("asreview-endnote-pubmed-multiline-kw-n1.ris") << 6 << 6 << 0 << 0;
        QTest::newRow("asreview-lens-100rec-crlf-bom-noblank.ris") << 100 << 100 << 0 << 0;
        QTest::newRow("asreview-ovid-psycinfo-numbered-trailing-junk.ris") << 6 << 6 << 0 << 0;
        QTest::newRow("asreview-proquest-ptsdpubs.ris") << 6 << 6 << 0 << 0;
        QTest::newRow("asreview-rayyan-multiline-kw.ris") << 19 << 19 << 0 << 0;
        QTest::newRow("asreview-scopus-elsevier-references-n1.ris") << 6 << 6 << 0 << 0;
        QTest::newRow("asreview-scopus-via-citavi-untagged-lines-book.ris") << 7 << 7 << 0 << 0;
        QTest::newRow("asreview-webofscience-ris-export.ris") << 10 << 10 << 0 << 0;
        QTest::newRow("asreview-zotero-lens-crlf-100rec.ris") << 100 << 100 << 0 << 0;
        QTest::newRow("asreview-zotero-pubmed-da-undefined.ris") << 6 << 6 << 0 << 0;
        QTest::newRow("colrev-ais-elibrary-misq.enw") << 6 << 6 << 0 << 0;
        QTest::newRow("colrev-ieee-xplore-conf-anonymized-crlf.ris") << 2 << 2 << 0 << 0;
        QTest::newRow("colrev-jstor-provider-header-anonymized-crlf.ris") << 4 << 4 << 0 << 0;
        QTest::newRow("colrev-proquest-thesis-anonymized-crlf.ris") << 2 << 2 << 0 << 0;
        QTest::newRow("jabref-aip-jchemphys-leading-blanks.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-cambridge-book-editors.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-crcpress-chapter-doi-prefix.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-dnb-book-german-umlaut.enw") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-elsevier-cellpress-neuron.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-pmc-hindawi-multi-py.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-pubmed-ris-export.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-sciencedirect-acta-materialia.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-scifinder-caplus-acs-m3-doi.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-scifinder-medline.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-scopus-2016-export.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("jabref-springer-no-ty-bom.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("refparsers-googlescholar-crlf.enw") << 1 << 1 << 0 << 0;
        QTest::newRow("refparsers-googlescholar-like-malformed-crlf.ris") << 3 << 3 << 0 << 0;
        QTest::newRow("rispy-embase-empty-sp-doi-url.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("rispy-generic-russian-bom-jo-vo.ris") << 1 << 1 << 0 << 0;
        QTest::newRow("rispy-webofscience-fieldtagged-misnamed.ris") << 2 << 2 << 0 << 0;
    }

    // After the counts match, every stored paper must have a title that is not blank and a journal
    // title that is not empty, whatever the file lacked.
    void corpus()
    {
        QFETCH(int, records);
        QFETCH(int, added);
        QFETCH(int, merged);
        QFETCH(int, skipped);
        // VARNEL_FIXTURES must expand to a string literal, since it is joined to the next literal
        // at compile time.
        const QString file = QStringLiteral(VARNEL_FIXTURES "/corpus/") + QString::fromLatin1(QTest::currentDataTag());
        const TRISImporter::TOutcome outcome = Import(ReadTextLines(file).join(u'\n'));
        QCOMPARE(outcome.Records, records);
        QCOMPARE(outcome.Added, added);
        QCOMPARE(outcome.Merged, merged);
        QCOMPARE(outcome.Failed, skipped);
        QCOMPARE(outcome.Skipped.size(), skipped);
        const TPapers papers = FDb->AllPapers();
        QCOMPARE(int(papers.size()), added);
        for (const auto &paper : papers) {
            QVERIFY2(!paper->Title.trimmed().isEmpty(), qPrintable(QString::number(paper->ID)));
            QVERIFY(!paper->JournalTitle().isEmpty());
        }
    }

    // The stored papers of a handful of real files, field by field: the first and last record of each (a
    // record cut short, merged into another or shifted would show here).
    void corpusPapers_data()
    {
        // Each row names a corpus file, the index of a paper in the order AllPapers returns, and
        // the fields that paper must have.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("fields");
        // addRow gives each row a tag made of the file name and the index, so a failure names
        // both.
        const auto row = [](const char *file, int index, std::initializer_list<const char *> fields) {
            QStringList list;
            for (const char *field : fields)
                list << QString::fromUtf8(field);
            QTest::addRow("%s #%d", file, index) << QString::fromLatin1(file) << index << list;
        };
        row("asreview-lens-100rec-crlf-bom-noblank.ris", 0,
            {"Type=J", "Title=The Value of Radiologic Interventions and 18 F-DOPA PET in Diagnosing and Localizing "
                       "Focal Congenital Hyperinsulinism: Systematic Review and Meta-Analysis",
                "Journal=Molecular imaging and biology", "Year=2012", "DOI=10.1007/s11307-012-0572-0",
                "Volume=15", "Issue=1", "Pages=97|105"});
        // The structured abstract with its paragraphs; the authors, DOI and year after it stay this record's.
        row("asreview-lens-100rec-crlf-bom-noblank.ris", 17,
            {"Title=Prevalence of cardiovascular medication on secondary prevention after myocardial infarction in "
             "China between 1995-2015 : A systematic review and meta-analysis",
                "Year=2017", "DOI=10.1371/journal.pone.0175947", "Journal=PloS one",
                "Abstract~trends in cardiovascular medications.\n\nMethod A systematic search",
                "Abstract~\n\nSystematic review registration PROSPERO (CRD42015025246)",
                "Authors~Zhao|Min; Klipstein-Grobusch|Kerstin;"});
        // The first record of a tagged-text file, with volume, issue and a page range.
        row("colrev-ais-elibrary-misq.enw", 0,
            {"Type=J", "Journal=Management Information Systems Quarterly", "Year=2021", "Volume=45", "Issue=3",
                "Pages=1309|1348"});
        // A table of contents has no authors, and its roman page numbers are kept as "i|ii".
        row("colrev-ais-elibrary-misq.enw", 1,
            {"Title=MISQ Volume 45, Issue 3 Table of Contents", "Authors=", "Pages=i|ii"});
        // A chapter whose DOI had a prefix in the file, filed under its publisher with the book as
        // subtitle.
        row("jabref-crcpress-chapter-doi-prefix.ris", 0,
            {"Type=C", "Journal=CRC Press", "SubTitle=Dermoscopy Image Analysis", "DOI=10.1201/b19107-2",
                "Year=2015", "Pages=1|22"});
        // A thesis filed under "Dissertations" whatever publisher the file names.
        row("colrev-proquest-thesis-anonymized-crlf.ris", 0,
            {"Type=D", "Title=Thesis title", "Journal=Dissertations", "Year=2020"});
        // A file with a byte-order mark and VO for its volume.
        row("rispy-generic-russian-bom-jo-vo.ris", 0,
            {"Journal=Gynecology, Obstetrics and Perinatology", "Volume=8", "Issue=3", "Pages=52|57", "Year=2009"});
        // A field-tagged file with a misleading extension; the second record checks that no field
        // of the first leaks into it.
        row("rispy-webofscience-fieldtagged-misnamed.ris", 1,
            {"Type=J", "Journal=BIOCHEMISTRY", "Year=2004", "DOI=10.1021/bi0497291"});
        // A file with no TY line and a byte-order mark; the DOI comes from the record's address.
        row("jabref-springer-no-ty-bom.ris", 0,
            {"Type=J", "Title=Editorial: Open Source and Empirical Software Engineering",
                "Journal=Empirical Software Engineering", "Authors=Harrison|Warren", "Year=2001",
                "DOI=10.1023/A:1017379030770"});
        // The last record of a numbered file with trailing junk, which must not shift or cut the
        // record.
        row("asreview-ovid-psycinfo-numbered-trailing-junk.ris", 5,
            {"Journal=Journal of Clinical Psychology in Medical Settings", "DOI=10.1007/s10880-019-09649-9"});
    }

    // The whole file is imported and the paper at the given index is checked; the QVERIFY stops
    // the test before indexing past the end.
    void corpusPapers()
    {
        QFETCH(QString, file);
        QFETCH(int, index);
        QFETCH(QStringList, fields);
        Import(ReadTextLines(QStringLiteral(VARNEL_FIXTURES "/corpus/") + file).join(u'\n'));
        const TPapers papers = FDb->AllPapers();
        QVERIFY(index < int(papers.size()));
        ComparePaperFields(*papers[std::size_t(index)], fields);
    }

    // Two exports of one search (Lens, and the same records passed through another reference manager) make one
    // library: every record of the second completes the paper of the first, and no DOI is held twice.
    void overlappingExportsMergeByDoi()
    {
        // Reads a corpus file and joins its lines with "\n" for Import.
        const auto read = [](const char *name) {
            return ReadTextLines(QStringLiteral(VARNEL_FIXTURES "/corpus/") + QLatin1String(name)).join(u'\n');
        };
        // The first export fills the empty library with 100 papers.
        QCOMPARE(Import(read("asreview-lens-100rec-crlf-bom-noblank.ris")).Added, 100);
        // The second export's 100 records all land on papers the first added, so none is added and
        // every one updates.
        const TRISImporter::TOutcome second = Import(read("asreview-zotero-lens-crlf-100rec.ris"));
        QCOMPARE(second.Added, 0);
        QCOMPARE(second.Updated, 100);
        QCOMPARE(second.Stored, 100);
        QSet<QString> dois;
        const TPapers papers = FDb->AllPapers();
        QCOMPARE(papers.size(), std::size_t(100));
        // DOIs are compared in lower case, so a DOI stored twice in different letter case would
        // still fail; papers without a DOI are skipped, which is why the final check asks for more
        // than 90 rather than 100.
        for (const auto &paper : papers) {
            if (paper->DOI.isEmpty())
                continue;
            QVERIFY2(!dois.contains(paper->DOI.toLower()), qPrintable(paper->DOI));
            dois.insert(paper->DOI.toLower());
        }
        QVERIFY(dois.size() > 90);
    }

    // Records of one paper from two exports meet: by DOI (letter case and resolver address aside), else by
    // journal, title (case, punctuation, a trailing period), year and first author. The paper is completed,
    // never made worse: empty fields filled, nothing blanked, an author written two ways held once with the
    // fuller name, and the authors an "et al." list lacked added.
    void recordsOfOnePaperMeet()
    {
        // The first record has an upper-case DOI, short author names, a start page of 0 and an
        // abstract.
        QCOMPARE(Import(QStringLiteral("TY  - JOUR\nT1  - Wear of DLC films.\nJF  - Journal of Wear & Tear\nPY  - 2019\n"
                                       "AU  - Ivanov I.\nAU  - Petrov P.\nDO  - 10.1000/ABC\nSP  - 0\nAB  - Kept abstract\n"
                                       "ER  - \n"))
                     .Added,
            1);
        // The second record has the same DOI in lower case behind a resolver address, the authors
        // written in full plus one more, real pages, a volume, an empty abstract and a keyword.
        const TRISImporter::TOutcome byDoi = Import(QStringLiteral(
            "TY  - JOUR\nT1  - Wear of DLC Films\nJF  - JOURNAL OF WEAR AND TEAR\nPY  - 2019\nAU  - Ivan Ivanov\n"
            "AU  - Petrov, Peter\nAU  - Sidorov, Semen\nDO  - https://doi.org/10.1000/abc\nSP  - 301\nEP  - 310\n"
            "VL  - 12\nAB  - \nKW  - dlc\nER  - \n"));
        // It updates the first paper: title and journal stay as first stored, page 0 gives way to
        // 301, the empty abstract blanks nothing, "Ivanov I." becomes the fuller "Ivanov|Ivan",
        // and Sidorov is added.
        QCOMPARE(byDoi.Updated, 1);
        QCOMPARE(byDoi.Added, 0);
        TPapers papers = FDb->AllPapers();
        QCOMPARE(papers.size(), std::size_t(1));
        ComparePaperFields(*papers[0],
            {QStringLiteral("Title=Wear of DLC films."), QStringLiteral("Journal=Journal of Wear & Tear"),
                QStringLiteral("Pages=301|310"), QStringLiteral("Volume=12"), QStringLiteral("Abstract=Kept abstract"),
                QStringLiteral("Keywords=dlc"), QStringLiteral("DOI=10.1000/ABC"),
                QStringLiteral("Authors=Ivanov|Ivan; Petrov|Peter; Sidorov|Semen")});
        // One journal: the second record's container was the first's.
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Journals")), 3);

        // Without a DOI: the same journal, title, year and first author; a paper of another year, or of another
        // first author, is another paper.
        const TRISImporter::TOutcome byTitle = Import(QStringLiteral(
            "TY  - JOUR\nTI  - wear of dlc films\nJO  - Journal of wear and tear\nPY  - 2019\nAU  - Ivanov, I\n"
            "UR  - https://example.org/dlc\nER  - \n"
            "TY  - JOUR\nTI  - Wear of DLC films\nJO  - Journal of wear and tear\nPY  - 2020\nAU  - Ivanov, I\nER  - \n"
            "TY  - JOUR\nTI  - Wear of DLC films\nJO  - Journal of wear and tear\nPY  - 2019\nAU  - Kuznetsov, K\nER  - \n"));
        // Of the three records only the first shares journal, title, year and first author with
        // the stored paper, so it updates it and the other two are added.
        QCOMPARE(byTitle.Updated, 1);
        QCOMPARE(byTitle.Added, 2);
        papers = FDb->AllPapers();
        QCOMPARE(papers.size(), std::size_t(3));
        // The matching record brought the URL; its author "Ivanov, I" joined the existing Ivanov,
        // so the list still holds three.
        QCOMPARE(papers[0]->URL, QStringLiteral("https://example.org/dlc"));
        QCOMPARE(papers[0]->AuthorList.size(), 3);

        // Two editorials of one journal and year are told apart by their pages.
        const TRISImporter::TOutcome editorials = Import(QStringLiteral(
            "TY  - JOUR\nTI  - Editorial\nJO  - Journal of wear and tear\nPY  - 2019\nSP  - 1\nER  - \n"
            "TY  - JOUR\nTI  - Editorial\nJO  - Journal of wear and tear\nPY  - 2019\nSP  - 101\nER  - \n"
            "TY  - JOUR\nTI  - Editorial.\nJO  - Journal of wear and tear\nPY  - 2019\nSP  - 101\nVL  - 5\nER  - \n"));
        // The first two editorials differ in their start pages and are both added; the third ends
        // in a period but has start page 101, so it is merged into the second.
        QCOMPARE(editorials.Added, 2);
        QCOMPARE(editorials.Merged, 1);

        // An empty title never matches: two untitled records of one journal are two papers, each titled by what
        // it has.
        const TRISImporter::TOutcome untitled = Import(QStringLiteral(
            "TY  - JOUR\nJO  - Journal of wear and tear\nAU  - Ivanov, I\nPY  - 2001\nER  - \n"
            "TY  - JOUR\nJO  - Journal of wear and tear\nAU  - Ivanov, I\nPY  - 2001\nSP  - 7\nER  - \n"));
        // Both records get the same made-up title, and that equal title does not make them one
        // paper.
        QCOMPARE(untitled.Added, 2);
        QCOMPARE(FDb->Scalar(QStringLiteral("SELECT Count(*) FROM Papers WHERE Title = 'Untitled (Ivanov, 2001)'")), 2);
    }

    // Journal titles that differ in letter case or "&"/"and" are one journal: the papers of both files are filed
    // under the title the library holds, and a journal without an abbreviation takes the one a record brings.
    void journalTitlesWrittenTwoWays()
    {
        // "PLOS ONE" is stored first, with no abbreviation.
        Import(QStringLiteral("TY  - JOUR\nT1  - A\nJO  - PLOS ONE\nVL  - 7\nER  - \n"));
        Import(QStringLiteral("TY  - JOUR\nT1  - B\nJO  - PloS one\nJA  - PLoS One\nVL  - 7\nER  - \n"
                              "TY  - JOUR\nT1  - C\nJF  - Addiction Research and Theory\nER  - \n"
                              "TY  - JOUR\nT1  - D\nJF  - Addiction Research & Theory\nER  - \n"));
        // "PloS one" finds the stored journal despite its letter case, and "&" matches "and", so
        // each pair shares one journal id.
        const TPapers papers = FDb->AllPapers();
        QCOMPARE(papers.size(), std::size_t(4));
        QCOMPARE(papers[0]->JID, papers[1]->JID);
        QCOMPARE(papers[2]->JID, papers[3]->JID);
        // The title the library held first is kept, and the abbreviation the later record brought
        // fills the empty one.
        QCOMPARE(papers[1]->JournalTitle(), QStringLiteral("PLOS ONE"));
        QCOMPARE(papers[1]->Journal->Abbrv, QStringLiteral("PLoS One"));
        // The folder is the journal title, then the volume, each followed by "/", and the file
        // name is MD5Hex of the journal title and the paper title.
        QCOMPARE(papers[1]->Folder, QStringLiteral("PLOS ONE/7/"));
        QCOMPARE(papers[1]->FileName, MD5Hex(QStringLiteral("PLOS ONE"), QStringLiteral("B")));
    }

    // Every paper of the real files formats in each seeded style to a line with its first author, its title or
    // container, and its year: no publication type gives a bare number, no journal "NOT SPECIFIED", and plain
    // text carries no RTF control word.
    void corpusFormatsInEverySeededStyle()
    {
        // Every .ris and .enw file of the corpus is imported into one library in turn, so records
        // of one file may merge into papers of another.
        for (const QString &file : QDir(QStringLiteral(VARNEL_FIXTURES "/corpus")).entryList({QStringLiteral("*.ris"), QStringLiteral("*.enw")}))
            Import(ReadTextLines(QStringLiteral(VARNEL_FIXTURES "/corpus/") + file).join(u'\n'));
        const TPapers papers = FDb->AllPapers();
        QVERIFY2(papers.size() > 200, qPrintable(QString::number(papers.size())));
        QSet<QChar> types;
        TTemplates styles;
        FDb->Dm->GetTemplates(styles);
        // The fixture's library is expected to hold four styles, and every paper is formatted in
        // each of them.
        QCOMPARE(styles.size(), std::size_t(4));
        for (const auto &style : styles) {
            TTemplater templater;
            // Plain-text output is asked for, so no line may hold a backslash.
            templater.SetPlainText(true);
            QCOMPARE(templater.SetTemplate(style.get()), TErrorType::ErFine);
            for (const auto &paper : papers) {
                types.insert(paper->PType);
                // The paper is formatted with the number 1, and the line is checked for the year,
                // the first author, a title or container, and a length over 20 characters.
                const QString line = templater.ParseString(*paper, 1);
                const QString context = style->Title + QStringLiteral(": ") + line;
                QVERIFY2(!line.contains(QStringLiteral("NOT SPECIFIED")), qPrintable(context));
                QVERIFY2(!line.contains(u'\\'), qPrintable(context));
                QVERIFY2(line.contains(QString::number(paper->Year)), qPrintable(context));
                if (!paper->AuthorList.isEmpty()) {
                    const QString last = paper->AuthorList.front().Last.trimmed();
                    // A hyphenated surname may appear with its hyphen removed, so both forms are
                    // accepted.
                    QVERIFY2(line.contains(last) || line.contains(QString(last).remove(u'-')), qPrintable(context));
                }
                // The cited abbreviation is accepted as written or without its periods, besides
                // the paper title or the journal title.
                const QString abbreviation = TrimBlanks(paper->Journal->CitedAbbrv());
                QVERIFY2(line.contains(TrimBlanks(paper->Title)) || line.contains(abbreviation)
                        || line.contains(QString(abbreviation).remove(u'.').trimmed())
                        || line.contains(TrimBlanks(paper->JournalTitle())),
                    qPrintable(context));
                QVERIFY2(line.size() > 20, qPrintable(context));
            }
        }
        QCOMPARE(types.size(), 5); // articles, books, chapters, dissertations, proceedings (the files hold no patent)
    }

    // Files as they come: other encodings and line ends, a megabyte on one line, bytes that are no text.
    void unusualFiles_data()
    {
        // Each row gives raw file bytes and how many papers they must store.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("stored");
        const QString record = QStringLiteral("TY  - JOUR\r\nT1  - Синтез графена\r\nJO  - Carbon\r\nAB  - %1\r\nER  - \r\n");
        // The UTF-16 little-endian byte-order mark, followed by the QString's 16-bit code units
        // copied byte for byte.
        QByteArray utf16("\xFF\xFE");
        const QString text = record.arg(QStringLiteral("short"));
        // Two bytes per code unit, so the byte count is twice the string length.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with BOM") << utf16 << 1;
        QTest::newRow("CR line ends") << text.toUtf8().replace("\r\n", "\r") << 1;
        // One abstract line of 1 << 20, that is 1048576, characters.
        QTest::newRow("a line of 1 MB") << record.arg(QString(1 << 20, u'a')).toUtf8() << 1;
        // 4096 bytes made by a fixed arithmetic rule, so the same non-text data is used on every
        // run.
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) & 0xFF);
        QTest::newRow("binary garbage") << garbage << 0;
    }

    // The bytes are written to a file in the fixture folder and decoded by ReadTextLines, so the
    // decoder chooses the encoding and line ends. A stored paper must have its Cyrillic title
    // intact and either the short abstract or the full 1 MB one; the binary row must find no
    // record at all.
    void unusualFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, stored);
        const QString file = FDb->Dir.filePath(QStringLiteral("input.ris"));
        QVERIFY(WriteTestFile(file, bytes));
        const TRISImporter::TOutcome outcome = Import(ReadTextLines(file).join(u'\n'));
        QCOMPARE(outcome.Stored, stored);
        const TPapers papers = FDb->AllPapers();
        QCOMPARE(int(papers.size()), stored);
        if (stored) {
            QCOMPARE(papers.front()->Title, QStringLiteral("Синтез графена"));
            QVERIFY(papers.front()->Abst == QStringLiteral("short") || papers.front()->Abst.size() == 1 << 20);
        } else {
            QCOMPARE(outcome.Records, 0);
        }
    }

    // Exporting a library with no papers reports 0 files and leaves the target folder empty.
    void exportAllOfAnEmptyLibrary()
    {
        QTemporaryDir all;
        QCOMPARE(ExportAllRIS(*FDb->Dm, all.path()), 0);
        QVERIFY(QDir(all.path()).isEmpty());
    }
};

// QTEST_GUILESS_MAIN gives the test its main without starting a GUI; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRIS)
#include "tst_ris.moc"
