// BibTeX and BibLaTeX in and out, citation keys, CSL-JSON and bound .bib files.
#include "DatabaseFixture.h"
#include "exchange/BibFiles.h"
#include "exchange/BibTeXReader.h"
#include "exchange/BibTeXRecords.h"
#include "exchange/BibTeXWriter.h"
#include "exchange/CslJson.h"
#include "exchange/ImportFile.h"
#include "exchange/LatexText.h"
#include "exchange/RISImporter.h"
#include "exchange/RISWriter.h"
#include "exchange/TextFiles.h"
#include "library/CiteKeys.h"
#include "records/PaperExtra.h"
#include "shell/IniFile.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A stored paper's fields as compared across libraries: the day it was added is each library's own.
QStringList Describe(const TPaperRecord &paper)
{
    // DescribePaper yields "Name=value" strings; removeIf drops every one that starts with
    // "Added=" and keeps the rest in order, so two libraries' copies of a paper can be compared
    // list against list.
    QStringList fields = DescribePaper(paper);
    fields.removeIf([](const QString &field) { return field.startsWith(QStringLiteral("Added=")); });
    return fields;
}

} // namespace

// Each slot runs against a new database from init(). BibTeX, CSL-JSON and RIS text all go through
// the one importer, and the stored papers are read back through the fixture to check the result.
class TestBibTeX : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDatabaseFixture> FDb;

    // Builds a new importer over the fixture's data module on every call, so no parsing state
    // carries over between imports. The text is split into lines first, and the returned outcome's
    // Added, Updated, Failed and Skipped are what the tests check; an empty folder leaves relative
    // file paths with no base.
    TRISImporter::TOutcome Import(const QString &text, const QString &folder = QString())
    {
        TRISImporter importer(*FDb->Dm);
        importer.SetSourceFolder(folder);
        return importer.Parse(SplitLines(text), false);
    }

private Q_SLOTS:
    // QtTest calls init() before every test function, so each test starts on an empty library;
    // reassigning the unique_ptr destroys the previous test's fixture first.
    void init()
    {
        FDb = std::make_unique<TDatabaseFixture>();
        QVERIFY(FDb->Create());
    }

    // --- LaTeX ---------------------------------------------------------------------------------------------

    void latexIsReadAsUnicode_data()
    {
        // Each row gives LaTeX input, the Unicode text expected from it and the words the decoder
        // must report as brace-protected, in order.
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("protect");
        // Every accent command inside its own braces becomes one precomposed letter, e.g. {\c{c}}
        // gives ç and {\H{o}} gives ő.
        QTest::newRow("accents in braces") << R"({\"o}{\'e}{\`a}{\^i}{\~n}{\c{c}}{\v{s}}{\H{o}}{\r{a}}{\k{e}}{\=a})"
                                           << QStringLiteral("öéàîñçšőåęā") << QStringList();
        // Bare accents take the next letter or braced group, and \i is the dotless i, so \'{\i}
        // gives í and \"\i gives ï.
        QTest::newRow("accents bare") << R"(\"o \'{e} \c c \'{\i} \"\i)" << QStringLiteral("ö é ç í ï") << QStringList();
        // As in TeX, a control word ends at the blanks after it: "\AA {\o}" is "Åø".
        QTest::newRow("letters") << R"({\ss} {\aa}\AA {\o} {\l}ód\'z {\ae}{\OE})" << QStringLiteral("ß åÅø łódź æŒ")
                                 << QStringList();
        // The blank after \ss ends the control word and is swallowed, so "Stra\ss e" reads as
        // "Straße", not "Straß e".
        QTest::newRow("control word eats blanks") << R"(Stra\ss e)" << QStringLiteral("Straße") << QStringList();
        // A tie becomes a no-break space (U+00A0), "--" an en dash and "---" an em dash.
        QTest::newRow("dashes and ties") << QStringLiteral("pp.~12--15 --- yes") << QStringLiteral("pp.\u00A012–15 — yes")
                                         << QStringList();
        QTest::newRow("specials") << R"(R\&D 50\% \$5 \#1 a\_b)" << QStringLiteral("R&D 50% $5 #1 a_b") << QStringList();
        QTest::newRow("text commands") << R"(\textendash{} \emph{new} \textit{in vivo} {\em old} \textbf{b}\textsuperscript{2})"
                                       << QStringLiteral("– new in vivo old b2") << QStringList();
        // Each word inside a protecting brace pair is listed on its own, so {Raman Spectra} adds
        // both "Raman" and "Spectra" after "TiN".
        QTest::newRow("protected words") << R"(Thin {TiN} films on {Raman Spectra})"
                                         << QStringLiteral("Thin TiN films on Raman Spectra")
                                         << QStringList({QStringLiteral("TiN"), QStringLiteral("Raman"), QStringLiteral("Spectra")});
        // Braces that only wrap a special character such as {\"O} add nothing to the protected
        // list.
        QTest::newRow("special characters protect nothing") << R"({\"O}l)" << QStringLiteral("Öl") << QStringList();
        // Math between $...$ or $$...$$ keeps its backslashes and is passed through as written,
        // while {\it ok} outside it is still decoded to "ok".
        QTest::newRow("math kept") << R"(The $\alpha$-phase and $$x^2$$ {\it ok})" << QStringLiteral("The $\\alpha$-phase and $$x^2$$ ok")
                                   << QStringList();
        // A dollar with no closing partner is ordinary text.
        QTest::newRow("lone dollar") << QStringLiteral("costs $5") << QStringLiteral("costs $5") << QStringList();
        QTest::newRow("blanks collapse") << QStringLiteral("  a\n   b\t c ") << QStringLiteral("a b c") << QStringList();
        QTest::newRow("quotes") << QStringLiteral("``quoted''") << QStringLiteral("“quoted”") << QStringList();
        // An unknown command is dropped but its braced argument is kept ("bar"), while \noopsort
        // loses its argument, so the row reads "bar z".
        QTest::newRow("unknown command keeps its text") << R"(\foo{bar} \noopsort{a}z)" << QStringLiteral("bar z")
                                                        << QStringList();
        // A stray closing brace is ignored and an opening brace never closed still protects what
        // follows it, here "c".
        QTest::newRow("unbalanced") << QStringLiteral("a } b {c") << QStringLiteral("a b c") << QStringList({QStringLiteral("c")});
    }
    void latexIsReadAsUnicode()
    {
        QFETCH(QString, latex);
        QFETCH(QString, text);
        QFETCH(QStringList, protect);
        // Both the text and the list of protected words are checked, so a change to either half of
        // TDecodedLatex shows here.
        const TDecodedLatex decoded = DecodeLatex(latex);
        QCOMPARE(decoded.Text, text);
        QCOMPARE(decoded.Protected, protect);
    }

    // Rows give Unicode text, the words to protect and the exact LaTeX expected.
    void unicodeIsWrittenAsLatex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("protect");
        QTest::addColumn<QString>("latex");
        // Braces are escaped, while backslash, tilde and caret become text commands with empty
        // braces so the letter after them is not swallowed.
        QTest::newRow("specials") << QStringLiteral("R&D 50% #1 a_b {x} \\ ~ ^") << QStringList()
                                  << R"(R\&D 50\% \#1 a\_b \{x\} \textbackslash{} \textasciitilde{} \textasciicircum{})";
        // Letters outside ASCII are written as they are, not as accent commands.
        QTest::newRow("unicode stays") << QStringLiteral("Müller – ß") << QStringList() << QStringLiteral("Müller – ß");
        QTest::newRow("no-break space") << QStringLiteral("Fig.\u00A01") << QStringList() << QStringLiteral("Fig.~1");
        // "$\alpha_1$" is a closed math pair and stays as it is; the lone "$5" has no partner, so
        // its dollar is escaped to "\$5", and the & is escaped too.
        QTest::newRow("math as written") << QStringLiteral("$\\alpha_1$ & $5") << QStringList()
                                         << QStringLiteral("$\\alpha_1$ \\& \\$5");
        // Braces go on the listed words ("Raman", "Ohio") and also on words with capitals after
        // the first letter ("TiN", "DNA"); "spectra" and "in" stay bare.
        QTest::newRow("protected and inner capitals") << QStringLiteral("Raman spectra of TiN and DNA in Ohio")
                                                      << QStringList({QStringLiteral("Raman"), QStringLiteral("Ohio")})
                                                      << QStringLiteral("{Raman} spectra of {TiN} and {DNA} in {Ohio}");
    }
    void unicodeIsWrittenAsLatex()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, protect);
        QFETCH(QString, latex);
        // The second check decodes the encoded text and expects the input back, so every row must
        // survive a round trip through both functions.
        QCOMPARE(EncodeLatex(text, protect, true), latex);
        // And read back as it was.
        QCOMPARE(DecodeLatex(latex).Text, text);
    }

    // --- names ---------------------------------------------------------------------------------------------

    void namesFollowBibTeXRules_data()
    {
        // Each person is expected as "Last|First", in the order the names appear.
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("people");
        // Names are split at " and "; in the "Last, First" form the part before the comma is the
        // last name.
        QTest::newRow("last, first") << QStringLiteral("Ivanov, Ivan and Petrov, P.")
                                     << QStringList({QStringLiteral("Ivanov|Ivan"), QStringLiteral("Petrov|P.")});
        // The separator also matches in capitals ("AND"), and in the "First Last" form only the
        // final word is the last name, so a hyphenated first name stays whole.
        QTest::newRow("first last") << QStringLiteral("Ivan Ivanov AND Jean-Paul Sartre")
                                    << QStringList({QStringLiteral("Ivanov|Ivan"), QStringLiteral("Sartre|Jean-Paul")});
        // Lowercase particles go with the last name ("van Beethoven", "de la Cruz"), and the
        // braced accent in the last name is decoded to "Vallée".
        QTest::newRow("von") << QStringLiteral("Ludwig van Beethoven and de la Cruz, Juana and Charles Louis Xavier Joseph de la Vall{\\'e}e Poussin")
                             << QStringList({QStringLiteral("van Beethoven|Ludwig"), QStringLiteral("de la Cruz|Juana"),
                                    QStringLiteral("de la Vallée Poussin|Charles Louis Xavier Joseph")});
        // In the three-part "von Last, Jr, First" form the junior part is appended to the last
        // name after a blank, with its punctuation kept ("King Jr.").
        QTest::newRow("junior") << QStringLiteral("von Last, Jr, First and King, Jr., Martin Luther")
                                << QStringList({QStringLiteral("von Last Jr|First"), QStringLiteral("King Jr.|Martin Luther")});
        // A fully braced name is one corporate author with an empty first name, and the "and"
        // inside the braces does not split it.
        QTest::newRow("corporate") << QStringLiteral("{World Health Organization} and {Barnes and Noble}")
                                   << QStringList({QStringLiteral("World Health Organization|"), QStringLiteral("Barnes and Noble|")});
        // The closing "others" adds no author, so only Smith is stored.
        QTest::newRow("others") << QStringLiteral("Smith, J. and others") << QStringList({QStringLiteral("Smith|J.")});
        QTest::newRow("accents") << QStringLiteral("M{\\\"u}ller, J{\\\"o}rg and {\\v{S}}koda, E.")
                                 << QStringList({QStringLiteral("Müller|Jörg"), QStringLiteral("Škoda|E.")});
        // A single word is taken as the last name, with an empty first name.
        QTest::newRow("single word") << QStringLiteral("Aristotle") << QStringList({QStringLiteral("Aristotle|")});
    }
    void namesFollowBibTeXRules()
    {
        QFETCH(QString, names);
        QFETCH(QStringList, people);
        // Wraps the names in a minimal article entry; exactly one paper must be added before its
        // authors are read.
        QVERIFY(Import(QStringLiteral("@article{k, title={T}, journal={J}, year=2000, author={%1}}").arg(names)).Added == 1);
        const TPapers papers = FDb->AllPapers();
        QStringList stored;
        // Reads the stored author rows of the only paper, in their stored order.
        for (const TAuthorRecord &author : papers.front()->AuthorList)
            stored << author.Last + u'|' + author.First;
        QCOMPARE(stored, people);
    }

    // --- syntax and fields ---------------------------------------------------------------------------------

    void entriesAreReadAsFilesWriteThem_data()
    {
        // Rows give .bib text and "Name=value" strings for ComparePaperFields; "Pages=12|19" is
        // start and end page, and "Extra.x" is a field kept among the paper's extra fields.
        QTest::addColumn<QString>("bib");
        QTest::addColumn<QStringList>("fields");
        // @STRING macros are expanded and "#" joins parts: "A {\"u} " # tsf gives "A ü Thin Solid"
        // and tsf # ext gives "Thin Solid Films". The bare month macro mar is stored as
        // Extra.month=March, and entry types and field names match whatever their case.
        QTest::newRow("macros, concatenation, month")
            << QStringLiteral("@STRING{tsf = \"Thin Solid\"}\n@String(ext = { Films})\n"
                              "@ARTICLE{a1, TITLE = \"A {\\\"u} \" # tsf, Journal = tsf # ext, YEAR = 2012, month = mar,"
                              " Volume = 520, pages = {12--19}}")
            << QStringList({QStringLiteral("Title=A ü Thin Solid"), QStringLiteral("Journal=Thin Solid Films"),
                   QStringLiteral("Year=2012"), QStringLiteral("Volume=520"), QStringLiteral("Pages=12|19"),
                   QStringLiteral("Extra.month=March"), QStringLiteral("Key=a1")});
        // Text outside entries, the body of @comment (even an entry inside it), @preamble and "%"
        // lines import nothing, and an entry may use parentheses. Only the book is stored: its
        // publisher becomes the journal with JType=P and its address the city.
        QTest::newRow("comments, preamble, text outside, parentheses")
            << QStringLiteral("Some text @ a mail address.\n@comment{ignored @article{x, title={no}} }\n"
                              "@preamble{ \"\\newcommand{\\noop}[1]{}\" }\n% a comment\n"
                              "@book(b1, title = {Book}, publisher = {Pub}, address = {Berlin}, year = {1999})\n")
            << QStringList({QStringLiteral("Type=B"), QStringLiteral("Title=Book"), QStringLiteral("Journal=Pub"),
                   QStringLiteral("JType=P"), QStringLiteral("City=Berlin"), QStringLiteral("Key=b1")});
        // The inproceedings takes the proceedings' title as its journal (JType=C), and its year,
        // address and editor, although the referenced entry comes after it in the file.
        QTest::newRow("crossref")
            << QStringLiteral("@inproceedings{p1, author={A, B}, title={Paper}, crossref={conf}, pages={1--4}}\n"
                              "@proceedings{conf, title={Proc. of Conf}, year=2010, address={Rome}, editor={E, F}}")
            << QStringList({QStringLiteral("Type=O"), QStringLiteral("Journal=Proc. of Conf"), QStringLiteral("JType=C"),
                   QStringLiteral("City=Rome"), QStringLiteral("Year=2010"), QStringLiteral("Extra.editor=E, F")});
        // The xdata entry supplies publisher and address; the full date 2019-05-02 gives Year=2019
        // and is also kept as Extra.date.
        QTest::newRow("xdata")
            << QStringLiteral("@xdata{pub, publisher={Springer}, address={Cham}}\n"
                              "@book{bk, title={Tome}, xdata={pub}, date={2019-05-02}}")
            << QStringList({QStringLiteral("Type=B"), QStringLiteral("Journal=Springer"), QStringLiteral("City=Cham"),
                   QStringLiteral("Year=2019"), QStringLiteral("Extra.date=2019-05-02")});
        // BibLaTeX names map onto stored fields: subtitle joins the title after ": ", shortjournal
        // becomes the abbreviation, number the issue, the range "2015/2016" gives Year=2015, and
        // the DOI loses its resolver prefix.
        QTest::newRow("biblatex fields")
            << QStringLiteral("@article{bl, title={Main}, subtitle={And More}, journaltitle={Journal of X}, "
                              "shortjournal={J. X}, date={2015/2016}, number={4}, doi={https://doi.org/10.1000/XYZ}, "
                              "location={Oslo}}")
            << QStringList({QStringLiteral("Title=Main: And More"), QStringLiteral("Journal=Journal of X"),
                   QStringLiteral("Abbrv=J. X"), QStringLiteral("Year=2015"), QStringLiteral("Issue=4"),
                   QStringLiteral("DOI=10.1000/XYZ"), QStringLiteral("Extra.location=Oslo")});
        // In a chapter the booktitle is stored as the subtitle and the publisher as the journal.
        QTest::newRow("chapter")
            << QStringLiteral("@incollection{c1, author={A, B}, title={Chap}, booktitle={The Book}, publisher={Wiley}, "
                              "address={NY}, editor={E, F and G, H}, pages={5--9}, year=2001}")
            << QStringList({QStringLiteral("Type=C"), QStringLiteral("Title=Chap"), QStringLiteral("SubTitle=The Book"),
                   QStringLiteral("Journal=Wiley"), QStringLiteral("City=NY"), QStringLiteral("Extra.editor=E, F and G, H")});
        // A thesis is filed under the fixed journal "Dissertations", with the school kept among
        // the extras.
        QTest::newRow("thesis")
            << QStringLiteral("@phdthesis{t1, author={D, J}, title={Thesis}, school={MIT}, year=2005}")
            << QStringList({QStringLiteral("Type=D"), QStringLiteral("Journal=Dissertations"), QStringLiteral("Extra.school=MIT")});
        // A patent is filed under "Patents" and its number becomes the issue.
        QTest::newRow("patent")
            << QStringLiteral("@patent{pt, author={I, I}, title={Widget}, number={US 123}, year=2003}")
            << QStringList({QStringLiteral("Type=P"), QStringLiteral("Journal=Patents"), QStringLiteral("Issue=US 123")});
        // A techreport is stored as type J, with the institution used as the journal and also kept
        // in the extras.
        QTest::newRow("report")
            << QStringLiteral("@techreport{r1, author={R, R}, title={Report}, institution={NASA}, year=1999}")
            << QStringList({QStringLiteral("Type=J"), QStringLiteral("Journal=NASA"), QStringLiteral("Extra.institution=NASA")});
        // The escaped "\_" in the URL is read back as "_", and with no year the urldate gives
        // Year=2020.
        QTest::newRow("online")
            << QStringLiteral("@online{w1, author={W, W}, title={Page}, url={https://example.org/a\\_b}, urldate={2020-01-02}}")
            << QStringList({QStringLiteral("Type=J"), QStringLiteral("URL=https://example.org/a_b"), QStringLiteral("Year=2020")});
        // An entry type not handled falls back to type J, and its fields are still read.
        QTest::newRow("unknown type")
            << QStringLiteral("@dataset{d1, author={W, W}, title={Data}, journal={Nature}, year=2020, keywords={a, b}}")
            << QStringList({QStringLiteral("Type=J"), QStringLiteral("Journal=Nature"), QStringLiteral("Keywords=a, b")});
        // In a quoted value, {"} is a literal quote, \"a decodes to ä and {b} to b; the quoted
        // year "2001" is read as a number.
        QTest::newRow("quoted values with braces")
            << QStringLiteral("@article{q, title = \"A {\"}quote{\"} \\\"a {b}\", journal=\"J\", year=\"2001\"}")
            << QStringList({QStringLiteral("Title=A \"quote\" ä b"), QStringLiteral("Year=2001")});
        // The second title is ignored in favour of the first, a "%" line between fields is
        // skipped, and the comma before the closing brace is accepted.
        QTest::newRow("field given twice keeps the first, comment lines between fields")
            << QStringLiteral("@article{twice, title={First},\n  % volume = {9},\n  title={Second}, journal={J}, year=2001,}")
            << QStringList({QStringLiteral("Title=First")});
        // CRLF ends are handled, and the line break inside the title becomes one blank.
        QTest::newRow("crlf")
            << QStringLiteral("@article{crlf,\r\n  title = {Line\r\n ends},\r\n  journal = {J},\r\n  year = 2001\r\n}\r\n")
            << QStringList({QStringLiteral("Title=Line ends"), QStringLiteral("Journal=J")});
    }
    void entriesAreReadAsFilesWriteThem()
    {
        QFETCH(QString, bib);
        QFETCH(QStringList, fields);
        // Failed must be zero; on failure the message lists the importer's skipped lines.
        const TRISImporter::TOutcome outcome = Import(bib);
        QVERIFY2(outcome.Failed == 0, qPrintable(outcome.Skipped.join(u'\n')));
        const TPapers papers = FDb->AllPapers();
        // Only the first stored paper is compared, so every row's expected fields belong to its
        // first stored entry.
        QVERIFY(!papers.empty());
        ComparePaperFields(*papers.front(), fields);
    }

    // A broken entry is left out with its line; the rest imports.
    void brokenEntriesAreSkippedWithTheirLines()
    {
        const QString bib = QStringLiteral("@article{good1, title={One}, journal={J}, year=2001}\n"
                                           "@article{bad1, title={Missing comma} year=2000}\n"
                                           "@article{bad2, title={Unclosed, journal={J}, year=2002}\n"
                                           "\n@article{good2, title={Two}, journal={J}, year=2002}\n"
                                           "@article{bad3, title = }\n"
                                           "@article{good3, title={Three}, journal={J}, year=2003}\n");
        // Each broken entry costs only itself: three are added, three fail, and each failure has
        // one skipped message.
        const TRISImporter::TOutcome outcome = Import(bib);
        QCOMPARE(outcome.Added, 3);
        QCOMPARE(outcome.Failed, 3);
        QCOMPARE(outcome.Skipped.size(), 3);
        // The message for bad1 names its line and the field, quoted, where parsing stopped.
        QVERIFY2(outcome.Skipped[0].contains(QStringLiteral("line 2")) && outcome.Skipped[0].contains(QStringLiteral("\"title\"")),
            qPrintable(outcome.Skipped[0]));
        // Its brace closes at the entry's end, so the value runs on: the entry fails where the next one begins.
        QVERIFY2(outcome.Skipped[1].contains(QStringLiteral("(line 3)")), qPrintable(outcome.Skipped[1]));
        QVERIFY2(outcome.Skipped[2].contains(QStringLiteral("line 6")), qPrintable(outcome.Skipped[2]));
        QStringList titles;
        for (const auto &paper : FDb->AllPapers())
            titles << paper->Title;
        // Only the good entries are stored, in file order.
        QCOMPARE(titles, QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    }

    // Latin-1 and UTF-8 with a byte-order mark are told apart; the file is recognised by content, whatever
    // its name.
    void encodingsAreDetected_data()
    {
        // Each row is the raw bytes of one entry whose title is "Müller".
        QTest::addColumn<QByteArray>("bytes");
        // A byte-order mark, then ü as two UTF-8 bytes.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF@article{k, title={M\xC3\xBCller}, journal={J}, year=2000}");
        // No mark, and ü as a single Latin-1 byte, which is not valid UTF-8.
        QTest::newRow("latin-1") << QByteArray("@article{k, title={M\xFCller}, journal={J}, year=2000}");
    }
    void encodingsAreDetected()
    {
        QFETCH(QByteArray, bytes);
        // The ".txt" name leaves the format to be found from the content.
        const QString file = FDb->Dir.filePath(QStringLiteral("entries.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        int jid = 0, pid = 0;
        // jid and pid are passed by reference, set to zero first.
        const TRISImporter::TOutcome outcome = ImportCitationFile(*FDb->Dm, file, FDb->Library, jid, pid);
        QCOMPARE(outcome.Added, 1);
        // Both encodings must give the same decoded title.
        QCOMPARE(FDb->AllPapers().front()->Title, QStringLiteral("Müller"));
    }

    // A "file" field that names an existing PDF (absolute, relative to the .bib, or in a manager's form)
    // attaches a copy of it; a missing one attaches nothing.
    void fileFieldsAttachTheirPdfs_data()
    {
        // Each row is a "file" field value and whether the paper should end up with an attached
        // copy.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("attached");
        // Relative to the folder of the .bib file, so "papers/a.pdf" resolves inside tex/.
        QTest::newRow("relative") << QStringLiteral("papers/a.pdf") << true;
        // The manager form ":path:type" is resolved to the path between the colons.
        QTest::newRow("manager form") << QStringLiteral(":papers/a.pdf:PDF") << true;
        // A description before the first colon is passed over as well.
        QTest::newRow("described") << QStringLiteral("Full Text:papers/a.pdf:application/pdf") << true;
        // "%1" is filled with the absolute folder below, giving an absolute path.
        QTest::newRow("absolute") << QStringLiteral("%1/papers/a.pdf") << true;
        // Rows starting with ':' get the folder minus its first character, so the path is written
        // without its leading slash and must still be found.
        QTest::newRow("leading slash left out") << QStringLiteral(":%1/papers/a.pdf:pdf") << true;
        // Entries are separated by ";"; a missing first file does not stop the second from being
        // attached.
        QTest::newRow("several, the first missing") << QStringLiteral(":gone.pdf:PDF;:papers/a.pdf:PDF") << true;
        // A path that does not exist attaches nothing, but the paper is still added.
        QTest::newRow("missing") << QStringLiteral(":gone.pdf:PDF") << false;
    }
    void fileFieldsAttachTheirPdfs()
    {
        QFETCH(QString, field);
        QFETCH(bool, attached);
        // Every row writes the same PDF under tex/papers, with marker bytes to check the copy by
        // content.
        const QString folder = FDb->Dir.filePath(QStringLiteral("tex"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/papers")));
        QFile pdf(folder + QStringLiteral("/papers/a.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 test");
        pdf.close();
        QString value = field;
        // For example, with folder "/tmp/x/tex" the "leading slash left out" row becomes
        // ":tmp/x/tex/papers/a.pdf:pdf".
        if (value.contains(QStringLiteral("%1")))
            value = value.arg(field.startsWith(u':') ? folder.mid(1) : folder);
        const QString bib = folder + QStringLiteral("/refs.bib");
        QFile out(bib);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The .bib file is placed beside papers/, so that relative paths resolve against its
        // folder.
        out.write(QStringLiteral("@article{f, title={With file}, journal={J}, year=2001, file={%1}}").arg(value).toUtf8());
        out.close();
        int jid = 0, pid = 0;
        QCOMPARE(ImportCitationFile(*FDb->Dm, bib, FDb->Library, jid, pid).Added, 1);
        const TPapers papers = FDb->AllPapers();
        // Local records whether the paper has a stored PDF.
        QCOMPARE(papers.front()->Local, attached);
        if (attached) {
            // The copy is opened at the library's stored path and compared byte for byte with the
            // source.
            QFile copy(StoredPaperPath(FDb->Library, *papers.front()));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 test"));
            QVERIFY(QFile::exists(folder + QStringLiteral("/papers/a.pdf"))); // copied, not moved
        }
    }

    // The RIS rules of duplicates hold: a DOI met again, or the same title, year and first author, completes
    // the stored paper and keeps its key.
    void duplicatesCompleteTheStoredPaper()
    {
        // The first import gives the stored paper and the key "first".
        QCOMPARE(Import(QStringLiteral("@article{first, title={Same}, journal={J}, year=2001, author={A, B}}")).Added, 1);
        // Same title, year and first author's last name "A": a match, so the record updates the
        // stored paper and adds nothing.
        const TRISImporter::TOutcome outcome = Import(QStringLiteral(
            "@article{second, title={Same}, journal={J}, year=2001, author={A, Bob}, volume={7}, doi={10.1/x}}"));
        QCOMPARE(outcome.Updated, 1);
        QCOMPARE(outcome.Added, 0);
        const TPapers papers = FDb->AllPapers();
        QCOMPARE(papers.size(), std::size_t(1));
        // The stored key stays "first", volume and DOI are filled in, and the author's first name
        // becomes "Bob".
        ComparePaperFields(*papers.front(), {QStringLiteral("Key=first"), QStringLiteral("Volume=7"),
                                           QStringLiteral("DOI=10.1/x"), QStringLiteral("Authors=A|Bob")});
        // A different title but the same DOI still matches, though it carries the resolver prefix
        // and a capital X, so the match ignores both.
        QCOMPARE(Import(QStringLiteral("@article{third, title={Other title}, doi={https://doi.org/10.1/X}}")).Updated, 1);
        QCOMPARE(FDb->AllPapers().size(), std::size_t(1));
    }

    // --- export --------------------------------------------------------------------------------------------

    // What was imported comes back equal: the exported file imported into another library stores the same
    // papers field for field, and exports to the same text.
    void roundTripKeepsEveryField()
    {
        // VARNEL_FIXTURES is a macro giving the fixtures folder; the file holds many entry types.
        const QString source = QStringLiteral(VARNEL_FIXTURES "/bibtex/roundtrip.bib");
        int jid = 0, pid = 0;
        const TRISImporter::TOutcome first = ImportCitationFile(*FDb->Dm, source, FDb->Library, jid, pid);
        QVERIFY2(first.Failed == 0, qPrintable(first.Skipped.join(u'\n')));
        const TPapers papers = FDb->AllPapers();
        // Every added entry must be a stored paper, with no duplicate merged into another.
        QCOMPARE(int(papers.size()), first.Added);
        // A book of editors only (filed under its editors, whose stored rows carry IDs) has editors in CSL-JSON.
        const QJsonObject edited = CslJsonItem(*FDb->LoadPaper(FDb->Dm->PaperWithCiteKey(QStringLiteral("eds2015"))).front());
        QVERIFY(!edited.contains(QStringLiteral("author")));
        QCOMPARE(edited.value(QStringLiteral("editor")).toArray().size(), 2);
        // The whole round trip runs twice, in classic BibTeX and in BibLaTeX, each into its own
        // new library.
        for (const bool biblatex : {false, true}) {
            TBibOptions options;
            options.BibLaTeX = biblatex;
            const QString text = BibTeXText(PaperRefs(papers), options);
            TDatabaseFixture other;
            QVERIFY(other.Create());
            TRISImporter importer(*other.Dm);
            const TRISImporter::TOutcome second = importer.Parse(SplitLines(text), false);
            QVERIFY2(second.Failed == 0, qPrintable(second.Skipped.join(u'\n')));
            const TPapers again = other.AllPapers();
            QCOMPARE(again.size(), papers.size());
            // Papers are paired by position, so both libraries must list them in the same order.
            for (std::size_t i = 0; i < papers.size(); ++i) {
                QStringList before = Describe(*papers[i]), after = Describe(*again[i]);
                QCOMPARE(after, before);
                // The extra fields too, but for the dialect's own names.
                if (!biblatex) {
                    // Sorted before comparing, so only the set of extra fields counts, not their
                    // stored order.
                    auto fieldsBefore = TPaperExtra::FromJson(papers[i]->Extra).Fields;
                    auto fieldsAfter = TPaperExtra::FromJson(again[i]->Extra).Fields;
                    std::sort(fieldsBefore.begin(), fieldsBefore.end());
                    std::sort(fieldsAfter.begin(), fieldsAfter.end());
                    QCOMPARE(fieldsAfter, fieldsBefore);
                }
            }
            // A second export must match the first exactly, proving the output does not drift.
            const QString textAgain = BibTeXText(PaperRefs(again), options);
            // On a mismatch, lines are compared first so the failure shows the first differing
            // line; the final QCOMPARE catches a difference only in the number of lines.
            if (textAgain != text) {
                const QStringList a = textAgain.split(u'\n'), b = text.split(u'\n');
                for (qsizetype line = 0; line < std::min(a.size(), b.size()); ++line)
                    QCOMPARE(a[line], b[line]);
            }
            QCOMPARE(textAgain, text);
        }
    }

    // The written entry: order, escapes, braces, pages, DOI without its resolver, month as a macro.
    void entriesAreWrittenExactly()
    {
        // The "&" in the journal name tests its escaping on output.
        const int jid = FDb->AddJournal(QStringLiteral("Wear & Tear"));
        TPaperRecord paper;
        paper.JID = jid;
        paper.Journal = FDb->Dm->GetJournal(jid);
        // Type 'J' is written as @article.
        paper.PType = u'J';
        paper.Title = QStringLiteral("DNA of 50% TiN films");
        paper.Year = 2012;
        paper.Volume = QStringLiteral("7");
        // PS and PE are start and end page, written as "12--19".
        paper.PS = QStringLiteral("12");
        paper.PE = QStringLiteral("19");
        // Stored with its resolver; the output must show only the bare DOI.
        paper.DOI = QStringLiteral("https://doi.org/10.1000/ABC_1");
        // Entries are {0, first, last}; the second has no first name and is written in braces as
        // one corporate name.
        paper.AuthorList = {{0, QStringLiteral("Jörg"), QStringLiteral("Müller")}, {0, QString(), QStringLiteral("CERN Team")}};
        paper.CiteKey = QStringLiteral("muller2012dna");
        TPaperExtra extra;
        // The month "March" comes out as the bare macro mar, and "A_b" gets its underscore
        // escaped.
        extra.Fields = {{QStringLiteral("month"), QStringLiteral("March")}, {QStringLiteral("note"), QStringLiteral("A_b")}};
        paper.Extra = extra.ToJson();
        // Fields come out in a fixed order with the extras last; DNA and TiN get braces as words
        // with inner capitals, "%" and "&" are escaped and Unicode names are kept.
        QCOMPARE(BibTeXEntry(paper, {}),
            QStringLiteral("@article{muller2012dna,\n"
                           "  author = {Müller, Jörg and {CERN Team}},\n"
                           "  title = {{DNA} of 50\\% {TiN} films},\n"
                           "  journal = {Wear \\& Tear},\n"
                           "  year = {2012},\n"
                           "  month = mar,\n"
                           "  volume = {7},\n"
                           "  pages = {12--19},\n"
                           "  doi = {10.1000/ABC_1},\n"
                           "  note = {A\\_b}\n"
                           "}\n"));
        TBibOptions biblatex;
        biblatex.BibLaTeX = true;
        const QString text = BibTeXEntry(paper, biblatex);
        // In BibLaTeX mode the journal is written as journaltitle and the year as date.
        QVERIFY2(text.contains(QStringLiteral("journaltitle = {Wear \\& Tear}")) && text.contains(QStringLiteral("date = {2012}")),
            qPrintable(text));
    }

    // --- citation keys -------------------------------------------------------------------------------------

    void keysFollowThePattern_data()
    {
        // Rows give a pattern (empty means the default), a title, one author's last name and the
        // expected key.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("key");
        // The default pattern gives lowercase last name, year and one title word; here "The" is
        // passed over and "thin" taken.
        QTest::newRow("default") << QString() << QStringLiteral("The thin films of TiN") << QStringLiteral("Ivanov")
                                 << QStringLiteral("ivanov2012thin");
        // Accents and Ł are folded to ASCII and the hyphen is dropped: "Müller-Łukasz" gives
        // "mullerlukasz", "Über" gives "uber".
        QTest::newRow("accents") << QString() << QStringLiteral("Über Straßen") << QStringLiteral("Müller-Łukasz")
                                 << QStringLiteral("mullerlukasz2012uber");
        // Particles and blanks are joined into one word, "vanderberg"; from "On a new method" the
        // word taken is "method".
        QTest::newRow("particles and blanks") << QString() << QStringLiteral("On a new method") << QStringLiteral("van der Berg")
                                              << QStringLiteral("vanderberg2012method");
        // With no author the name part is "anon".
        QTest::newRow("no author") << QString() << QStringLiteral("A title") << QString() << QStringLiteral("anon2012title");
        // [yy] gives two digits (12), literal "_" and ":" are kept, and [shorttitle] joins
        // "study", "wear" and "steel", leaving out "A", "of" and "the".
        QTest::newRow("short title") << QStringLiteral("[auth]_[yy]:[shorttitle]") << QStringLiteral("A study of the wear of steel")
                                     << QStringLiteral("Ivanov") << QStringLiteral("ivanov_12:studywearsteel");
        // A Cyrillic title yields no ASCII letters, so the key falls back to "key".
        QTest::newRow("nothing usable") << QStringLiteral("[title]") << QStringLiteral("Исследование") << QStringLiteral("Иванов")
                                        << QStringLiteral("key");
    }
    void keysFollowThePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, title);
        QFETCH(QString, last);
        QFETCH(QString, key);
        TPaperRecord paper;
        paper.Title = title;
        paper.Year = 2012;
        if (!last.isEmpty())
            paper.AuthorList = {{0, QStringLiteral("I."), last}};
        // The default pattern is a Latin-1 C string, so it is converted before use.
        QCOMPARE(MakeCiteKey(paper, pattern.isEmpty() ? QString::fromLatin1(DefaultCiteKeyPattern) : pattern), key);
    }

    // Keys are unique (a clash gets "a", "b"...), also for an imported key another paper holds, and never change
    // by themselves; the regenerate command gives new ones.
    void keysAreUniqueAndStable()
    {
        // Three papers with the same author and year and a first title word of "Thin" all want the
        // key "ivanov2012thin".
        const int jid = FDb->AddJournal(QStringLiteral("Journal"));
        const TAuthorList ivanov {{0, QStringLiteral("I."), QStringLiteral("Ivanov")}};
        QStringList keys;
        for (const char *title : {"Thin films", "Thin layers", "Thin coats"}) {
            TPaperRecord paper;
            paper.JID = jid;
            paper.Title = QString::fromLatin1(title);
            paper.Year = 2012;
            paper.AuthorList = ivanov;
            // UpdatePaper returns a positive value on success and fills the record's CiteKey,
            // which is read right after.
            QVERIFY(FDb->Dm->UpdatePaper(paper) > 0);
            keys << paper.CiteKey;
        }
        // The first gets the bare key and each later clash the next letter.
        QCOMPARE(keys, QStringList({QStringLiteral("ivanov2012thin"), QStringLiteral("ivanov2012thina"),
                           QStringLiteral("ivanov2012thinb")}));
        // An imported key held by another paper gets a suffix too, as does a key a file gives twice.
        QCOMPARE(Import(QStringLiteral("@article{ivanov2012thin, title={Other}, journal={J}, year=1999}\n"
                                       "@article{ivanov2012thin, title={Yet another}, journal={J}, year=1998}")).Added, 2);
        QCOMPARE(FDb->Dm->PaperWithCiteKey(QStringLiteral("ivanov2012thinc")), FDb->AllPapers()[3]->ID);
        QCOMPARE(FDb->Dm->PaperWithCiteKey(QStringLiteral("ivanov2012thind")), FDb->AllPapers()[4]->ID);
        // A changed title keeps the key.
        TPapers first = FDb->LoadPaper(FDb->Dm->PaperWithCiteKey(QStringLiteral("ivanov2012thin")));
        first.front()->Title = QStringLiteral("Completely different");
        FDb->Dm->UpdatePaper(*first.front());
        QCOMPARE(FDb->LoadPaper(first.front()->ID).front()->CiteKey, QStringLiteral("ivanov2012thin"));
        // A record of the paper without its key (an editor's copy) keeps it as well.
        TPaperRecord copy = *first.front();
        copy.CiteKey.clear();
        FDb->Dm->UpdatePaper(copy);
        QCOMPARE(FDb->LoadPaper(copy.ID).front()->CiteKey, QStringLiteral("ivanov2012thin"));
        // Regenerated: the pattern's key for the title it now has.
        FDb->Dm->RegenerateCiteKeys({first.front()->ID});
        QCOMPARE(FDb->LoadPaper(first.front()->ID).front()->CiteKey, QStringLiteral("ivanov2012completely"));
        // After the pattern is set to "[auth]", regenerating gives the bare "ivanov", which no
        // other paper holds.
        FDb->Dm->SetCiteKeyPattern(QStringLiteral("[auth]"));
        FDb->Dm->RegenerateCiteKeys({first.front()->ID});
        QCOMPARE(FDb->LoadPaper(first.front()->ID).front()->CiteKey, QStringLiteral("ivanov"));
    }

    // A backup carries the keys and extra fields: the restored library has them.
    void keysAndExtrasSurviveTheBackupRecords()
    {
        // The series has no stored field of its own, so it goes to the extras.
        QCOMPARE(Import(QStringLiteral("@incollection{kept, title={T}, booktitle={B}, publisher={P}, series={S}, year=2000}")).Added, 1);
        const TPapers papers = FDb->AllPapers();
        QStringList lines;
        // Writes the paper as RIS lines; the key (ID) and the extras' JSON (U5) are then inserted
        // before the final line so they fall inside the record.
        PutToRIS(*papers.front(), false, lines);
        lines.insert(lines.size() - 1, QStringLiteral("ID  - ") + papers.front()->CiteKey);
        lines.insert(lines.size() - 1, QStringLiteral("U5  - ") + papers.front()->Extra);
        TDatabaseFixture other;
        QVERIFY(other.Create());
        TRISImporter importer(*other.Dm);
        // Reads the lines in restoring mode; the check is that the key and extras come back.
        importer.SetRestoring(true);
        QCOMPARE(importer.Parse(lines, false).Added, 1);
        // The key "kept" must exist in the new library, pointing to exactly one paper.
        const TPapers restored = other.LoadPaper(other.Dm->PaperWithCiteKey(QStringLiteral("kept")));
        QCOMPARE(restored.size(), std::size_t(1));
        QCOMPARE(TPaperExtra::FromJson(restored.front()->Extra).Field(QStringLiteral("series")), QStringLiteral("S"));
    }

    // --- CSL-JSON ------------------------------------------------------------------------------------------

    void cslJsonIsReadAndWritten()
    {
        // In the first item the non-dropping particle joins the family name ("van Beethoven"), a
        // literal name is corporate, the single-hyphen page "10-20" gives 10|20, numeric volume 5
        // is read as text, date-parts [2020, 3] give the year and Extra.month=3, and ISSN goes to
        // the extras.
        const QString json = QStringLiteral(R"([
          {"id": "doe2020", "type": "article-journal", "title": "Deep water",
           "author": [{"family": "Doe", "given": "Jane"}, {"family": "Beethoven", "given": "Ludwig", "non-dropping-particle": "van"},
                      {"literal": "The Consortium"}],
           "container-title": "Nature", "container-title-short": "Nat.", "issued": {"date-parts": [[2020, 3]]},
           "volume": 5, "issue": "2", "page": "10-20", "DOI": "10.1038/x", "ISSN": "1234-5678"},
          {"id": "ch", "type": "chapter", "title": "A chapter", "container-title": "Handbook",
           "publisher": "Wiley", "publisher-place": "Hoboken", "editor": [{"family": "Ed", "given": "A."}],
           "issued": {"raw": "2001"}}
        ])");
        const TRISImporter::TOutcome outcome = Import(json);
        QVERIFY2(outcome.Added == 2, qPrintable(outcome.Skipped.join(u'\n')));
        const TPapers papers = FDb->AllPapers();
        ComparePaperFields(*papers[0], {QStringLiteral("Type=J"), QStringLiteral("Title=Deep water"), QStringLiteral("Journal=Nature"),
                                      QStringLiteral("Abbrv=Nat."), QStringLiteral("Year=2020"), QStringLiteral("Volume=5"),
                                      QStringLiteral("Issue=2"), QStringLiteral("Pages=10|20"), QStringLiteral("DOI=10.1038/x"),
                                      QStringLiteral("Authors=Doe|Jane; van Beethoven|Ludwig; The Consortium|"),
                                      QStringLiteral("Key=doe2020"), QStringLiteral("Extra.issn=1234-5678"),
                                      QStringLiteral("Extra.month=3")});
        // The chapter's container-title becomes the subtitle, publisher the journal,
        // publisher-place the city, and the raw date "2001" the year.
        ComparePaperFields(*papers[1], {QStringLiteral("Type=C"), QStringLiteral("SubTitle=Handbook"), QStringLiteral("Journal=Wiley"),
                                      QStringLiteral("City=Hoboken"), QStringLiteral("Year=2001"), QStringLiteral("Extra.editor=Ed, A.")});
        // Written and read again: the same papers.
        const QString text = CslJsonText(PaperRefs(papers));
        const QJsonArray items = QJsonDocument::fromJson(text.toUtf8()).array();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject().value(QStringLiteral("issued")).toObject().value(QStringLiteral("date-parts")),
            QJsonValue(QJsonArray {QJsonArray {2020, 3}}));
        QCOMPARE(items[1].toObject().value(QStringLiteral("editor")).toArray().size(), 1);
        QVERIFY(!items[1].toObject().contains(QStringLiteral("author")));
        // Read into a new library, both papers must match the first import field for field, paired
        // by position.
        TDatabaseFixture other;
        QVERIFY(other.Create());
        TRISImporter importer(*other.Dm);
        QCOMPARE(importer.Parse(SplitLines(text), false).Added, 2);
        const TPapers again = other.AllPapers();
        for (std::size_t i = 0; i < papers.size(); ++i)
            QCOMPARE(Describe(*again[i]), Describe(*papers[i]));
    }

    void brokenCslJsonIsReported()
    {
        // The array is cut off after a trailing comma, so nothing parses as JSON: one failure,
        // with a message saying so.
        const TRISImporter::TOutcome outcome = Import(QStringLiteral("[{\"type\": \"book\", \"title\": \"x\"},"));
        QCOMPARE(outcome.Failed, 1);
        QVERIFY2(outcome.Skipped.front().contains(QStringLiteral("no JSON")), qPrintable(outcome.Skipped.front()));
    }

    // --- bound files ---------------------------------------------------------------------------------------

    // A group bound to a .bib file: the file is rewritten when a paper of it is added, changed or removed, and
    // left alone (not rewritten) when nothing of it changed.
    void boundFileFollowsItsGroup()
    {
        // The bindings are kept through these options, backed by an ini file in the fixture's
        // folder.
        TIniFile ini(FDb->Dir.filePath(QStringLiteral("varnel.ini")));
        TOtherOptions options(ini, FDb->Dir.path());
        // Two papers are imported, "one" and "two", none of them in a group yet.
        Import(QStringLiteral("@article{one, title={One}, journal={J}, year=2001}\n@article{two, title={Two}, journal={J}, year=2002}"));
        const int gid = AddTestGroup(*FDb->Dm, QStringLiteral("Thesis"));
        const QString file = FDb->Dir.filePath(QStringLiteral("thesis.bib"));
        // Binds the group to thesis.bib; BibBindings then lists one binding.
        BindBibFile(*FDb->Dm, options, gid, file);
        QCOMPARE(BibBindings(*FDb->Dm, options).size(), 1);
        const auto fileText = [&file] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QStringLiteral("<missing>");
        };
        // The first rewrite writes the file although the group is still empty, so the path is
        // returned and the file is empty.
        QCOMPARE(RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library), QStringList({file}));
        QCOMPARE(fileText(), QString());
        TPapers papers = FDb->AllPapers();
        // Adding "one" to the group changes it, so the next rewrite writes that entry.
        FDb->Dm->AddToGroup(gid, TPaperRefs {papers[0].get()});
        QCOMPARE(RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library), QStringList({file}));
        QVERIFY(fileText().startsWith(QStringLiteral("@article{one,")));
        // Nothing changed since the last rewrite, so an empty list is returned and the file is
        // left as it is.
        QCOMPARE(RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library), QStringList()); // nothing changed
        papers[0]->Title = QStringLiteral("One, revised");
        // Changing the paper's title changes the group, so the file is rewritten with the new
        // title, and still without "two", which is not in the group.
        FDb->Dm->UpdatePaper(*papers[0]);
        RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library);
        QVERIFY(fileText().contains(QStringLiteral("title = {One, revised}")));
        QVERIFY(!fileText().contains(QStringLiteral("{two,")));
        // Deleting the paper empties the group, so the file is written empty again.
        FDb->Dm->DeletePaper(papers[0]->ID);
        RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library);
        QCOMPARE(fileText(), QString());
        // The whole library bound, then unbound.
        const QString all = FDb->Dir.filePath(QStringLiteral("all.bib"));
        // Group 0 binds the whole library; its first entry is "two", since "one" was deleted.
        BindBibFile(*FDb->Dm, options, 0, all);
        RewriteBoundBibFiles(*FDb->Dm, options, FDb->Library);
        QFile library(all);
        QVERIFY(library.open(QIODevice::ReadOnly));
        QVERIFY(library.readAll().startsWith("@article{two,"));
        // An empty path removes a binding; after both bindings are removed, none is left.
        BindBibFile(*FDb->Dm, options, 0, QString());
        BindBibFile(*FDb->Dm, options, gid, QString());
        QCOMPARE(BibBindings(*FDb->Dm, options).size(), 0);
    }
};

// Makes main() without a GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestBibTeX)
#include "tst_bibtex.moc"
