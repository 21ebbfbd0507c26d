/*
 * Checks the citation templater with table-driven cases. Template strings are validated into error
 * kinds, one-field styles from Style() are activated by SetTemplate, and sample papers from
 * SamplePaper() are formatted by ParseString with a line number. Each _data function fills columns
 * that the test of the same name reads with QFETCH, so the values in a row must follow the order
 * of its addColumn calls. Further tests cover the element map, plain-text output, the FormatString
 * number formatter, the reference list and RTF writers, and the reading of a written RTF file by
 * an external converter found on the path.
 */
#include "TestRecords.h"
#include "shell/FormatString.h"
#include "shell/VarnelError.h"
#include "styles/ReferenceText.h"
#include "styles/Templater.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Registers TErrorType with Qt's meta-type system, which QTest::addColumn<TErrorType> and QFETCH
// need to carry the expected error kind in a data row.
Q_DECLARE_METATYPE(TErrorType)

namespace {

// The sample papers of the style examples, by name; later names vary one thing of the journal paper.
TPaperRecord SamplePaper(const QString &name)
{
    // The journal paper is built first, and each named variant then changes one or two of its
    // fields. A name that matches no branch, such as "journal", returns the journal paper
    // unchanged.
    TPaperRecord paper;
    paper.PType = u'J';
    paper.Title = QStringLiteral("New impressive results");
    paper.Year = 2012;
    paper.Volume = QStringLiteral("512");
    paper.Issue = QStringLiteral("1-2");
    paper.PS = QStringLiteral("125");
    paper.PE = QStringLiteral("147");
    paper.AuthorList = {Author("Ivan", "Ivanov"), Author("Peter", "Petrov")};
    // The journal is reached through this shared pointer, so the branches below that edit journal
    // after it is attached to the paper change paper.Journal as well.
    auto journal = std::make_shared<TJournalRecord>();
    journal->Title = QStringLiteral("Applied Physics Letters");
    journal->Abbrv = QStringLiteral("App. Phys. Lett.");
    paper.Journal = journal;
    // The book keeps the journal record: the format rows print its Title where %pb stands and its
    // City where %cy stands.
    if (name == u"book") {
        paper.PType = u'B';
        paper.Title = QStringLiteral("Thin film growth");
        paper.Year = 2010;
        journal->Title = QStringLiteral("AIP Publishing");
        journal->Abbrv.clear();
        journal->City = QStringLiteral("San-Diego");
    } else if (name == u"names") {
        paper.AuthorList = {Author("Ivan-Peter", "Ivanov-Petrov"), Author("Anna Maria", "Sidorova"),
            Author("B", "Kuznetsov"), Author("C.D.", "Orlov")};
    } else if (name == u"no issue") {
        paper.Issue.clear();
    } else if (name == u"issue 0") {
        // A zero padded with spaces is treated as no issue: the row "issue 0 counts as empty"
        // drops the issue block just as "no issue" does.
        paper.Issue = QStringLiteral(" 0 ");
    } else if (name == u"no volume or issue") {
        paper.Volume.clear();
        paper.Issue.clear();
    } else if (name == u"year 0") {
        // Unlike the issue, a zero year is still printed: the row "year 0" shows "(0)".
        paper.Year = 0;
    } else if (name == u"no authors") {
        paper.AuthorList.clear();
    } else if (name == u"no first name") {
        paper.AuthorList = {Author("", "Ivanov")};
    } else if (name == u"hyphen first") {
        paper.AuthorList = {Author("-Ivan", "Ivanov")};
    } else if (name == u"one author") {
        paper.AuthorList = {Author("Ivan", "Ivanov")};
    } else if (name.startsWith(u"authors ")) {
        paper.AuthorList.clear();
        for (int i = 1; i <= name.mid(8).toInt(); ++i)
            paper.AuthorList.append({0, QStringLiteral("A"), QStringLiteral("N%1").arg(i)});
    } else if (name == u"rtf title") {
        // Braces and a backslash in a value; the RTF and plain-text rows show that they are
        // printed as they stand.
        paper.Title = QStringLiteral("{Na}\\Cl");
    } else if (name == u"title with own element") {
        // A value holding element text: the format rows show that %pt inside the title stays
        // literal.
        paper.Title = QStringLiteral("Why %pt?");
    } else if (name == u"title with year element") {
        paper.Title = QStringLiteral("Results of %jy");
    } else if (name == u"padded") {
        // Blanks, a tab and a line break around the title and the abbreviation; the row "values
        // are trimmed" shows all of them removed.
        paper.Title = QStringLiteral("\t New impressive results \r\n");
        journal->Abbrv = QStringLiteral(" App. Phys. Lett. ");
    } else if (name == u"no journal") {
        // With no journal, the blocks that hold journal elements vanish instead of failing the
        // line.
        paper.Journal.reset();
    } else if (name == u"abbreviation not specified") {
        journal->Abbrv = QStringLiteral("NOT SPECIFIED");
    } else if (name == u"no abbreviation") {
        journal->Abbrv.clear();
    } else if (name == u"journal not specified") {
        journal->Title = QStringLiteral("NOT SPECIFIED");
        journal->Abbrv = QStringLiteral("NOT SPECIFIED");
    }
    return paper;
}

// Builds a style with a single field numbered 1 for the given paper type. The defaults are the
// ones the format rows assume: a comma delimiter, an et-al limit of 6 and the number format
// "[%d]".
TTemplateRecord Style(QChar type, const QString &text, const QString &delimiter = QStringLiteral(","), int etAl = 6,
    const QString &numFormat = QStringLiteral("[%d]"))
{
    TTemplateRecord style;
    style.Title = QStringLiteral("Test");
    style.Fields = {{1, type, text}};
    style.AuthDelimeter = delimiter;
    style.EtAlLimit = etAl;
    style.NumFormat = numFormat;
    return style;
}

} // namespace

class TestTemplater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected kind sorts the faults. Empty text and the three block rows after it give
    // ErTemplate, bracket mismatches and an empty block give ErBlocks, and a bad name after %
    // gives ErElements.
    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TErrorType>("result");
        QTest::newRow("seeded journal style")
            << QStringLiteral("%fn, %ja %jv [(%ji)] (%jy) %pe.") << TErrorType::ErFine;
        QTest::newRow("rtf words and blocks")
            << QStringLiteral("%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe.") << TErrorType::ErFine;
        // Validation accepts any letter case, yet formatting replaces only all-lower or all-upper
        // names: the format row "mixed-case elements stay" prints %Jy untouched.
        QTest::newRow("names in any case") << QStringLiteral("%FN %Pt") << TErrorType::ErFine;
        // Blocks may nest when each level holds its own single element.
        QTest::newRow("nested blocks, one element each") << QStringLiteral("%fn [(%jv [%ji])]") << TErrorType::ErFine;
        QTest::newRow("every element") << QStringLiteral("%fn%ln%pt%jt%ja%jy%jv%ji%ps%pe%cy%pb%ld%jd")
                                       << TErrorType::ErFine;
        // Text with no element at all is a valid template.
        QTest::newRow("literal text only") << QStringLiteral("Unpublished") << TErrorType::ErFine;
        QTest::newRow("empty") << QString() << TErrorType::ErTemplate;
        QTest::newRow("only element in a block") << QStringLiteral("[%jv]") << TErrorType::ErTemplate;
        QTest::newRow("two elements in a block") << QStringLiteral("%jv [%ji %jy]") << TErrorType::ErTemplate;
        QTest::newRow("block without element text") << QStringLiteral("[a]") << TErrorType::ErTemplate;
        QTest::newRow("close without open") << QStringLiteral("%fn ]") << TErrorType::ErBlocks;
        QTest::newRow("unclosed block") << QStringLiteral("%fn [%ji") << TErrorType::ErBlocks;
        QTest::newRow("empty block") << QStringLiteral("%fn %jv []") << TErrorType::ErBlocks;
        QTest::newRow("percent without name") << QStringLiteral("%fn %") << TErrorType::ErElements;
        // A % followed by a digit is an element fault, even inside plain text such as 100%2.
        QTest::newRow("percent before a digit") << QStringLiteral("%fn 100%2") << TErrorType::ErElements;
        QTest::newRow("unknown element") << QStringLiteral("%fn %xx") << TErrorType::ErElements;
        QTest::newRow("unknown element in a block") << QStringLiteral("%fn [%jvv]") << TErrorType::ErElements;
        // The name runs to the first non-letter, so ";" ends "%jy" while "%fnx" is read as the
        // unknown name fnx.
        QTest::newRow("name runs to the first non-letter") << QStringLiteral("%jy;%fnx") << TErrorType::ErElements;
    }

    void validate()
    {
        QFETCH(QString, text);
        QFETCH(TErrorType, result);
        TTemplater templater;
        QCOMPARE(templater.ValidateTemplate(text), result);
    }

    // The element map records blocks by the positions of their brackets, inner blocks before outer ones.
    void blocksMap()
    {
        TTemplater templater;
        QCOMPARE(templater.ValidateTemplate(QStringLiteral("%fn [(%jv [%ji])] %jy")), TErrorType::ErFine);
        // The map holds one entry per element. fn lies outside any block and has BegBlock 0, then
        // come the inner block's ji and the outer block's jv, and finally jy outside.
        const std::vector<TElement> &map = templater.BlocksMap();
        QCOMPARE(map.size(), std::size_t(4));
        QCOMPARE(map[0].name, QStringLiteral("fn"));
        QCOMPARE(map[0].BegBlock, 0);
        QCOMPARE(map[1].name, QStringLiteral("ji"));
        // Positions count from 1: the inner "[" is the 11th character and its "]" the 15th; the
        // outer brackets are the 5th and the 17th.
        QCOMPARE(map[1].BegBlock, 11);
        QCOMPARE(map[1].EndBlock, 15);
        QCOMPARE(map[2].name, QStringLiteral("jv"));
        QCOMPARE(map[2].BegBlock, 5);
        QCOMPARE(map[2].EndBlock, 17);
        QCOMPARE(map[3].name, QStringLiteral("jy"));
    }

    // A style becomes active only when every field validates; a failing one leaves the previous style.
    void setTemplate()
    {
        TTemplater templater;
        // A null style is refused with ErTemplate.
        QCOMPARE(templater.SetTemplate(nullptr), TErrorType::ErTemplate);
        TTemplateRecord good = Style(u'J', QStringLiteral("%fn"));
        TTemplateRecord bad = Style(u'J', QStringLiteral("%fn"));
        // A second field of type B with an unknown element makes the whole style fail, although
        // the J field is valid.
        bad.Fields.append({2, u'B', QStringLiteral("%fn %xx")});
        TTemplateRecord none = Style(u'J', QString());
        none.Fields.clear();
        QCOMPARE(templater.SetTemplate(&good), TErrorType::ErFine);
        QCOMPARE(templater.SetTemplate(&bad), TErrorType::ErTemplate); // an element fault reports as ErTemplate
        // Template() still returns the address of the style set before, so the failed call changed
        // nothing.
        QCOMPARE(templater.Template(), &good);
        // A style with no fields is accepted. With no field for the paper's type, a line holds
        // only the formatted number and a space, as "[4] " shows.
        QCOMPARE(templater.SetTemplate(&none), TErrorType::ErFine);
        QCOMPARE(templater.ParseString(SamplePaper(QStringLiteral("journal")), 4), QStringLiteral("[4] "));
        // The style is not copied: an edit is seen by the next line.
        QCOMPARE(templater.SetTemplate(&good), TErrorType::ErFine);
        // Edited after SetTemplate, and the next ParseString uses the new text. The templater
        // keeps the pointer, so the style must outlive its use.
        good.Fields[0].Value = QStringLiteral("%ln");
        // %ln gives the last name, then initials with dots, joined by the comma delimiter and a
        // space.
        QCOMPARE(templater.ParseString(SamplePaper(QStringLiteral("journal")), 1),
            QStringLiteral("[1] Ivanov I., Petrov P."));
    }

    void format_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QChar>("type"); // of the style's one field
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("etAl");
        QTest::addColumn<QString>("numFormat");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("result");
        const QString comma = QStringLiteral(",");
        const QString square = QStringLiteral("[%d]");
        const QString tsfJ = QStringLiteral("%fn, %ja %jv [(%ji)] (%jy) %pe.");
        const QString carbonJ = QStringLiteral("%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe.");
        // Adds one row with the common defaults. A null type takes the paper's own PType so that
        // the style's field matches the paper; only "no field for the type" passes a type that
        // does not.
        const auto row = [&](const char *name, const char *paper, const QString &text, const char *result,
                             int number = 1, const QString &delimiter = QStringLiteral(","), int etAl = 6,
                             const QString &numFormat = QStringLiteral("[%d]"), QChar type = QChar()) {
            const QString paperName = QString::fromUtf8(paper);
            QTest::newRow(name) << paperName << (type.isNull() ? SamplePaper(paperName).PType : type) << text
                                << delimiter << etAl << numFormat << number << QString::fromUtf8(result);
        };
        // The seeded styles on the sample journal paper and the sample book.
        row("Thin Solid Films J", "journal", tsfJ, "[1] I. Ivanov, P. Petrov, App. Phys. Lett. 512 (1-2) (2012) 147.");
        // This style prints the title and both page values, with the volume block kept because the
        // volume is present.
        row("Thin Solid Films O", "journal", QStringLiteral("%fn, %pt. %ja [%jv] %ps-%pe (%jy)"),
            "[1] I. Ivanov, P. Petrov, New impressive results. App. Phys. Lett. 512 125-147 (2012)");
        row("Surface and Coatings Technology J", "journal", QStringLiteral("%fn, %pt, %ja %jv (%jy) %ps."),
            "[1] I. Ivanov, P. Petrov, New impressive results, App. Phys. Lett. 512 (2012) 125.");
        row("Tribology International J", "journal", QStringLiteral("%ln: %pt. %ja %jv, %ps-%pe (%jy)"),
            "[1] Ivanov I., Petrov P.: New impressive results. App. Phys. Lett. 512, 125-147 (2012)");
        // %ld writes the last name with undotted initials, and %jd writes the abbreviation without
        // its dots. The RTF control words \b and \b0 of the style pass into the line unchanged.
        row("Carbon J", "journal", carbonJ,
            "[1] Ivanov I, Petrov P. New impressive results. App Phys Lett 2012; \\b 512\\b0(1-2):125-147.");
        // The empty issue removes the whole "[(%ji)]" block but not the spaces on either side of
        // it, so two spaces follow 512.
        row("Thin Solid Films J, no issue", "no issue", tsfJ,
            "[1] I. Ivanov, P. Petrov, App. Phys. Lett. 512  (2012) 147.");
        row("Carbon J, no issue", "no issue", carbonJ,
            "[1] Ivanov I, Petrov P. New impressive results. App Phys Lett 2012; \\b 512\\b0:125-147.");
        // For the book, %pb prints the journal record's Title and %cy its City.
        row("Thin Solid Films B", "book", QStringLiteral("%fn. %pt, %pb %cy (%jy)"),
            "[1] I. Ivanov, P. Petrov. Thin film growth, AIP Publishing San-Diego (2010)");
        row("Carbon B", "book", QStringLiteral("%ld. %pt. %cy: %pb; %jy."),
            "[1] Ivanov I, Petrov P. Thin film growth. San-Diego: AIP Publishing; 2010.");
        // The author forms.
        row("ld removes every hyphen", "names", QStringLiteral("%ld"),
            "[1] IvanovPetrov IP, Sidorova AM, Kuznetsov B, Orlov CD");
        // Four authors over a limit of 3: the first three are printed, then " et al.".
        // Ivanov-Petrov keeps its hyphen in %ln, while the first name Ivan-Peter becomes I.P.
        row("ln with et-al limit 3", "names", QStringLiteral("%ln"),
            "[1] Ivanov-Petrov I.P., Sidorova A.M., Kuznetsov B. et al.", 1, comma, 3);
        // The delimiter is followed by one space, giving "; " between authors.
        row("fn with delimiter ;", "names", QStringLiteral("%fn"),
            "[1] I.P. Ivanov-Petrov; A.M. Sidorova; B. Kuznetsov; C.D. Orlov", 1, QStringLiteral(";"));
        // With an empty delimiter, only the space is left between authors.
        row("empty delimiter", "journal", QStringLiteral("%fn"), "[1] I. Ivanov P. Petrov", 1, QString());
        // Et al. appears only when the count exceeds the limit: six of six are all printed, while
        // seven give six and " et al.".
        row("exactly the limit", "authors 6", QStringLiteral("%ln"), "[1] N1 A., N2 A., N3 A., N4 A., N5 A., N6 A.");
        row("one over the limit", "authors 7", QStringLiteral("%ln"),
            "[1] N1 A., N2 A., N3 A., N4 A., N5 A., N6 A. et al.");
        row("limit 1", "journal", QStringLiteral("%fn"), "[1] I. Ivanov et al.", 1, comma, 1);
        // A limit of 0 turns the cut off, so all seven authors are listed.
        row("limit 0 lists all", "authors 7", QStringLiteral("%ld"), "[1] N1 A, N2 A, N3 A, N4 A, N5 A, N6 A, N7 A", 1,
            comma, 0);
        // Every block holding an author element vanishes together with its literal text; the title
        // outside the blocks is still printed.
        row("no authors: blocks vanish", "no authors", QStringLiteral("[%fn: ]%pt[ (%ln)][ %ld]"),
            "[1] New impressive results");
        // A missing first name leaves its separating space: %fn gives " Ivanov", while %ln and %ld
        // give "Ivanov ".
        row("author without first name", "no first name", QStringLiteral("<%fn>|<%ln>|<%ld>"),
            "[1] < Ivanov>|<Ivanov >|<Ivanov >");
        row("first name starting with a hyphen", "hyphen first", QStringLiteral("%fn"),
            "[1] ..I. Ivanov"); // ".Ivan": "." then the letter after it
        // Values and blocks.
        row("issue 0 counts as empty", "issue 0", tsfJ, "[1] I. Ivanov, P. Petrov, App. Phys. Lett. 512  (2012) 147.");
        // A zero year still counts as a value, so its block stays.
        row("year 0", "year 0", QStringLiteral("%pt ([%jy])"), "[1] New impressive results (0)");
        // Two empty blocks leave their surrounding spaces, so three spaces separate the authors
        // from the year.
        row("two empty blocks", "no volume or issue", QStringLiteral("%fn [%jv] [%ji] %jy"),
            "[1] I. Ivanov, P. Petrov   2012");
        // %jd works from the trimmed abbreviation and drops its dots.
        row("values are trimmed", "padded", QStringLiteral("%pt|%ja|%jd"),
            "[1] New impressive results|App. Phys. Lett.|App Phys Lett");
        row("paper without its journal", "no journal", QStringLiteral("%pt[, %ja]"), "[1] New impressive results");
        row("braces and backslashes verbatim", "rtf title", QStringLiteral("%pt"), "[1] {Na}\\Cl");
        // The literal "%pt" inside the title survives in each of the two substitutions.
        row("title holding its own element", "title with own element", QStringLiteral("%pt %pt"),
            "[1] Why %pt? Why %pt?");
        // A %jy inside the title is replaced by the year, even though the template itself holds no
        // %jy.
        row("title holding a later element", "title with year element", QStringLiteral("%pt"), "[1] Results of 2012");
        // Letter case of element names.
        row("upper-case elements", "no issue", QStringLiteral("%FN, %JA %JV[ (%JI)] (%JY)"),
            "[1] I. Ivanov, P. Petrov, App. Phys. Lett. 512 (2012)");
        row("mixed-case elements stay", "journal", QStringLiteral("%Jy %jy"), "[1] %Jy 2012");
        // Number formats and types.
        row("number with a dot", "journal", QStringLiteral("%jy"), "12. 2012", 12, comma, 6, QStringLiteral("%d."));
        // "(%.3d)" pads 7 to three digits, giving "(007)".
        row("zero-padded number", "journal", QStringLiteral("%jy"), "(007) 2012", 7, comma, 6,
            QStringLiteral("(%.3d)"));
        // "%%" prints one percent sign, so "%%%d" with 3 gives "%3".
        row("percent sign in the format", "journal", QStringLiteral("%jy"), "%3 2012", 3, comma, 6,
            QStringLiteral("%%%d"));
        // The book paper meets a style whose only field is for J, so the line holds only "[2] ".
        row("no field for the type", "book", QStringLiteral("%fn"), "[2] ", 2, comma, 6, square, u'J');
        // The importer's placeholder for an unknown abbreviation is never printed: the journal's title stands in.
        row("abbreviation NOT SPECIFIED", "abbreviation not specified", tsfJ,
            "[1] I. Ivanov, P. Petrov, Applied Physics Letters 512 (1-2) (2012) 147.");
        // An empty abbreviation falls back to the journal title for %jd as well, and the title's
        // words keep their form.
        row("empty abbreviation", "no abbreviation", QStringLiteral("%jd %jy"), "[1] Applied Physics Letters 2012");
        // When both the title and the abbreviation are the placeholder, the blocks holding %ja or
        // %jt vanish.
        row("journal NOT SPECIFIED", "journal not specified", QStringLiteral("%pt[, %ja][, %jt] %jy"),
            "[1] New impressive results 2012");
    }

    // Plain text (the clipboard's text, printing, the command line) leaves the style's RTF control words out;
    // the values stay as they are.
    void plainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("result");
        QTest::newRow("Carbon J") << QStringLiteral("%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe.")
                                  << QStringLiteral("journal")
                                  << QStringLiteral("[1] Ivanov I, Petrov P. New impressive results. App Phys Lett 2012; 512(1-2):125-147.");
        QTest::newRow("groups, symbols and escapes") << QStringLiteral("{\\i %pt}\\~\\{%jy\\}\\par\\\\")
                                                     << QStringLiteral("journal")
                                                     << QStringLiteral("[1] New impressive results {2012}\\");
        // Only the style's text is stripped: the braces and the backslash of the title value come
        // through.
        QTest::newRow("values untouched") << QStringLiteral("\\b %pt\\b0") << QStringLiteral("rtf title")
                                          << QStringLiteral("[1] {Na}\\Cl");
    }

    void plainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, paper);
        QFETCH(QString, result);
        TTemplateRecord style = Style(SamplePaper(paper).PType, text, QStringLiteral(","), 6, QStringLiteral("[%d]"));
        TTemplater templater;
        // Switches the templater to plain-text output for the ParseString call below.
        templater.SetPlainText(true);
        QCOMPARE(templater.SetTemplate(&style), TErrorType::ErFine);
        QCOMPARE(templater.ParseString(SamplePaper(paper), 1), result);
    }

    void format()
    {
        QFETCH(QString, paper);
        QFETCH(QChar, type);
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(int, etAl);
        QFETCH(QString, numFormat);
        QFETCH(int, number);
        QFETCH(QString, result);
        TTemplateRecord style = Style(type, text, delimiter, etAl, numFormat);
        TTemplater templater;
        QCOMPARE(templater.SetTemplate(&style), TErrorType::ErFine);
        QCOMPARE(templater.ParseString(SamplePaper(paper), number), result);
    }

    // The last field of the paper's type wins.
    void lastFieldOfTheTypeWins()
    {
        // Of the three fields, two are for J; the one appended last, third overall, is the one
        // used.
        TTemplateRecord style = Style(u'J', QStringLiteral("first %jy"));
        style.Fields.append({2, u'B', QStringLiteral("book %jy")});
        style.Fields.append({3, u'J', QStringLiteral("second %jy")});
        TTemplater templater;
        QCOMPARE(templater.SetTemplate(&style), TErrorType::ErFine);
        QCOMPARE(templater.ParseString(SamplePaper(QStringLiteral("journal")), 1), QStringLiteral("[1] second 2012"));
    }

    void formatString_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("result"); // empty: the format is refused
        // Every row formats the same two arguments, the integer 42 and the string "text".
        QTest::newRow("square") << QStringLiteral("[%d] %s") << QStringLiteral("[42] text");
        QTest::newRow("width") << QStringLiteral("%4d| %s") << QStringLiteral("  42| text");
        // "%-4d" left-justifies 42 in four columns; "%6.2s" cuts "text" to two characters and
        // right-justifies them in six.
        QTest::newRow("left-justified") << QStringLiteral("%-4d| %6.2s|") << QStringLiteral("42  |     te|");
        // "%1:s" takes the second argument and "%0:d" the first, so the arguments can be used out
        // of order.
        QTest::newRow("index") << QStringLiteral("%1:s %0:d") << QStringLiteral("text 42");
        // %x writes 42 as the upper-case hex 2A.
        QTest::newRow("hex") << QStringLiteral("%x %s") << QStringLiteral("2A text");
        QTest::newRow("left-over argument ignored") << QStringLiteral("%d") << QStringLiteral("42");
        // The refused rows: the number gets no integer directive, an argument gets a directive of
        // the wrong type, a directive lacks an argument, or the format is malformed.
        QTest::newRow("empty number format") << QStringLiteral(" %s") << QString();
        QTest::newRow("text directive for the number") << QStringLiteral("%s %s") << QString();
        QTest::newRow("two number directives") << QStringLiteral("%d%d %s") << QString();
        QTest::newRow("more directives than arguments") << QStringLiteral("%d %s %s") << QString();
        QTest::newRow("lone percent") << QStringLiteral("[%d] %s %") << QString();
        QTest::newRow("unknown type") << QStringLiteral("%n %s") << QString();
        // A width of 999999999 is refused rather than padded.
        QTest::newRow("huge width") << QStringLiteral("%999999999d %s") << QString();
    }

    // A user's number format can only produce text or a clear error, never read past its arguments.
    void formatString()
    {
        QFETCH(QString, format);
        QFETCH(QString, result);
        // An empty expected result marks a refused format, which must raise EVarnelError with the
        // shared message text.
        if (result.isEmpty()) {
            try {
                FormatString(format, {42, QStringLiteral("text")});
                QFAIL("the format was accepted");
            } catch (const EVarnelError &error) {
                QVERIFY(error.Message().contains(QStringLiteral("invalid or incompatible with argument")));
            }
        } else {
            QCOMPARE(FormatString(format, {42, QStringLiteral("text")}), result);
        }
    }

    // A style whose number format cannot number the line fails the line, as does formatting without a style.
    void unusableStyleRaises()
    {
        TTemplater templater;
        const TPaperRecord paper = SamplePaper(QStringLiteral("journal"));
        // Formatting before any SetTemplate raises.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, templater.ParseString(paper, 1));
        // SetTemplate accepts each of these number formats, which are empty, a text directive, two
        // integer directives and no directive, yet ParseString raises on each. The number format
        // is checked only when a line is numbered.
        for (const QString &format : {QString(), QStringLiteral("%s"), QStringLiteral("%d%d"), QStringLiteral("No.")}) {
            TTemplateRecord style = Style(u'J', QStringLiteral("%pt"), QStringLiteral(","), 6, format);
            QCOMPARE(templater.SetTemplate(&style), TErrorType::ErFine);
            QVERIFY_THROWS_EXCEPTION(EVarnelError, templater.ParseString(paper, 1));
        }
    }

    void referenceTextAndRtf()
    {
        TTemplateRecord style = Style(u'J', QStringLiteral("%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe."));
        TTemplater templater;
        QCOMPARE(templater.SetTemplate(&style), TErrorType::ErFine);
        TPapers papers;
        papers.push_back(std::make_unique<TPaperRecord>(SamplePaper(QStringLiteral("journal"))));
        // The null entry gets no line and uses no number, so the third paper is numbered [2]; each
        // line ends with CRLF.
        papers.push_back(nullptr);
        papers.push_back(std::make_unique<TPaperRecord>(SamplePaper(QStringLiteral("no issue"))));
        const QString text = FormatReferences(templater, papers);
        QCOMPARE(text,
            QStringLiteral(
                "[1] Ivanov I, Petrov P. New impressive results. App Phys Lett 2012; \\b 512\\b0(1-2):125-147.\r\n"
                "[2] Ivanov I, Petrov P. New impressive results. App Phys Lett 2012; \\b 512\\b0:125-147.\r\n"));
        const QByteArray header(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\viewkind4\\uc1\\pard\\fi-426\\li426\\sl480\\slmult1\\lang9\\f0\\fs24 ");
        // Empty text gives only the header and the closing brace.
        QCOMPARE(ReferenceRtf(QString()), header + '}');
        // Each line of the text becomes its content followed by "\par ", and one "}" closes the
        // document.
        QCOMPARE(ReferenceRtf(ReferenceText({QStringLiteral("[1] a"), QStringLiteral("[2] b")})),
            header + "[1] a\\par [2] b\\par }");
        // Outside 7-bit ASCII: signed 16-bit code units, a character beyond the BMP as its surrogate pair.
        QCOMPARE(ReferenceRtf(QStringLiteral("M\u00fcller \u03a9 \u4e2d \U0001D6FC")),
            header + "M\\u252?ller \\u937? \\u20013? \\u-10187?\\u-8452?}");
    }

    // LibreOffice reads the document as a word processor does: control words of the style take effect and
    // every script survives.
    void rtfOpensInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // The test fails, rather than skipping, when the converter is not on the path.
        QVERIFY2(!soffice.isEmpty(), "LibreOffice (soffice) is needed: scripts/varnel test installs it");
        QTemporaryDir dir;
        const QString title = QStringLiteral("\u0398\u03b5\u03c1\u03bc\u03b9\u03ba\u03ae "
                                             "\u03b1\u03b3\u03c9\u03b3\u03b9\u03bc\u03cc\u03c4\u03b7\u03c4\u03b1 "
                                             "\u0141ukasiewicz");
        QFile file(dir.filePath(QStringLiteral("refs.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ReferenceRtf(ReferenceText(
            {QStringLiteral("[1] Ivanov I. ") + title + QStringLiteral(". 2012; \\b 512\\b0:125-147.")})));
        file.close();
        QProcess convert;
        convert.setWorkingDirectory(dir.path());
        // The user installation is pointed inside the temporary directory so the conversion runs
        // with a fresh profile. The headless conversion writes refs.html next to refs.rtf.
        convert.start(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                QStringLiteral("--outdir"), dir.path(), file.fileName()});
        // Waits up to 120000 ms, which is two minutes.
        QVERIFY(convert.waitForFinished(120000));
        QFile html(dir.filePath(QStringLiteral("refs.html")));
        // If no HTML was written, the converter's error output becomes the failure message.
        QVERIFY2(html.open(QIODevice::ReadOnly), convert.readAllStandardError().constData());
        const QString page = QString::fromUtf8(html.readAll());
        // \b and \b0 around 512 must turn into a bold element, with whitespace allowed inside the
        // tags.
        QVERIFY2(page.contains(QRegularExpression(QStringLiteral("<b>\\s*512\\s*</b>"))), qPrintable(page));
        QVERIFY2(page.contains(title), qPrintable(page));
        // No control word may leak into the page as text.
        QVERIFY(!page.contains(QStringLiteral("\\b")));
    }
};

// Runs the tests under a QCoreApplication; the moc include supplies the meta-object code of the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestTemplater)
#include "tst_templater.moc"
