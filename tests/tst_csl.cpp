// CSL styles: the catalogue of installed styles.
#include "csl/CslCatalog.h"
#include "csl/CslProcessor.h"
#include "csl/CslStyle.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folder of the style fixtures. `VARNEL_FIXTURES "/csl"` joins two string literals, so the macro
// must expand to a string literal. The name lists expected by the catalogue tests follow from the
// .csl files in this folder.
const QString Fixtures = QStringLiteral(VARNEL_FIXTURES "/csl");

// Keeps the order of the pointers it is given, so comparing its result with a plain list also
// checks the order that Search returns.
QStringList Names(const QList<const TCslStyleInfo *> &styles)
{
    QStringList names;
    for (const TCslStyleInfo *style : styles)
        names << style->Name;
    return names;
}

// A style of the bibliography layout given (macros and sort before it, a citation layout beside it).
QByteArray Style(const QString &layout, const QString &more = QString(), const QString &bibliographyAttributes = QString(),
    const QString &citation = QStringLiteral("<citation><layout><text variable=\"citation-number\"/></layout></citation>"))
{
    // The multi-argument arg fills %1 to %5 in one pass, so a % inside a layout is never
    // substituted again. Macros (%2) and the citation (%4) come before the bibliography, the order
    // the CSL schema expects. Example: more = `<macro name="who">…</macro><sort><key
    // macro="who"/></sort>`. section(…, 0, 0) gives the macro, and section(…, 1) drops the `<sort`
    // separator, which is why it is put back in front. An empty `more` fills both places with
    // nothing.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<style xmlns=\"http://purl.org/net/xbiblio/csl\" class=\"in-text\" version=\"1.0\">"
                          "<info><title>Rule</title><id>rule</id></info>%2%4"
                          "<bibliography %3>%5<layout>%1</layout></bibliography></style>")
        .arg(layout, more.section(QStringLiteral("<sort"), 0, 0), bibliographyAttributes, citation,
            more.contains(QStringLiteral("<sort")) ? QStringLiteral("<sort") + more.section(QStringLiteral("<sort"), 1) : QString())
        .toUtf8();
}

// Input that is not a JSON array gives an empty document array, so the result is an empty list.
// Elements that are not objects become empty objects.
QList<QJsonObject> Items(const QString &json)
{
    QList<QJsonObject> items;
    for (const QJsonValue &item : QJsonDocument::fromJson(json.toUtf8()).array())
        items << item.toObject();
    return items;
}

// Folder handed to every SetLocale call, where the en-US, en-GB, de-DE and fr-FR terms and date
// formats are read.
const QString Locales = QStringLiteral(VARNEL_FIXTURES "/csl/locales");

// Most processor rows use this one item: three authors, two given names (one hyphenated), an ASCII
// hyphen in the page range, a full issued date and edition "2".
const char *const Article = R"x([{"id": "a", "type": "article-journal", "title": "thin films of TiN",
    "author": [{"family": "Ivanov", "given": "Ivan Petrovich"}, {"family": "Petrov", "given": "Jean-Paul"},
               {"family": "Smith", "given": "Anne"}],
    "container-title": "Wear", "volume": "12", "issue": "3", "page": "101-109",
    "issued": {"date-parts": [[2012, 3, 2]]}, "edition": "2"}])x";

} // namespace

// QtTest runs the private slots in the order they are declared. Each `_data` slot feeds rows to
// the slot of the same name without the suffix.
class TestCsl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The <info> of each file: titles, format, fields, locale and parent; files that are no style (or are cut
    // short) are left out; dependent styles render through their parent, an orphan through none.
    void catalogueReadsTheInfo()
    {
        // A fresh catalogue holds nothing until Scan reads the folders it is given.
        TCslCatalog catalog;
        catalog.Scan({Fixtures});
        QStringList names;
        for (const TCslStyleInfo &style : catalog.Styles())
            names << style.Name;
        // Styles come back sorted by name. The files "broken" and "not-a-style" are in the folder
        // but are absent from the list.
        QCOMPARE(names, QStringList({QStringLiteral("author-year"), QStringLiteral("numbered-journal"),
                            QStringLiteral("orphan"), QStringLiteral("physics-letters-test")}));
        // Find returns a pointer into the catalogue, or null for an unknown name.
        const TCslStyleInfo *numbered = catalog.Find(QStringLiteral("numbered-journal"));
        QVERIFY(numbered);
        QCOMPARE(numbered->Title, QStringLiteral("Numbered Journal of Tests"));
        QCOMPARE(numbered->TitleShort, QStringLiteral("NJT"));
        QCOMPARE(numbered->Format, QStringLiteral("numeric"));
        QCOMPARE(numbered->Fields, QStringList({QStringLiteral("physics")}));
        QCOMPARE(numbered->DefaultLocale, QStringLiteral("en-US"));
        QVERIFY(!numbered->Dependent());
        // A style that is not dependent renders through itself, so Renderer returns the same
        // pointer.
        QCOMPARE(catalog.Renderer(*numbered), numbered);
        const TCslStyleInfo *letters = catalog.Find(QStringLiteral("physics-letters-test"));
        QVERIFY(letters && letters->Dependent());
        QCOMPARE(letters->Parent, QStringLiteral("numbered-journal"));
        QCOMPARE(letters->DefaultLocale, QStringLiteral("en-GB"));
        // Renderer resolves the Parent name of the dependent style to the catalogue entry of that
        // parent.
        QCOMPARE(catalog.Renderer(*letters), numbered);
        // The parent of the orphan is not in the catalogue, so Renderer gives null rather than a
        // style.
        QCOMPARE(catalog.Renderer(*catalog.Find(QStringLiteral("orphan"))), nullptr);
        // XML cannot hold a bare ampersand, so this comparison shows the title is handed back as
        // decoded text.
        QCOMPARE(catalog.Find(QStringLiteral("author-year"))->Title, QStringLiteral("Author & Year Society"));
        QVERIFY(!catalog.Find(QStringLiteral("broken")) && !catalog.Find(QStringLiteral("not-a-style")));
    }

    void searchFindsEveryWord_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("names");
        // An empty query matches every style, in the same name order as Styles().
        QTest::newRow("all") << QString()
                             << QStringList({QStringLiteral("author-year"), QStringLiteral("numbered-journal"),
                                    QStringLiteral("orphan"), QStringLiteral("physics-letters-test")});
        // A word can match the Fields list of a style.
        QTest::newRow("field") << QStringLiteral("physics")
                               << QStringList({QStringLiteral("numbered-journal"), QStringLiteral("physics-letters-test")});
        // Both words must match, and case is ignored. "NUMERIC" matches the format of both
        // numbered styles, but only physics-letters-test also has "letters" in its title.
        QTest::newRow("format and title word, any case") << QStringLiteral("NUMERIC letters")
                                                         << QStringList({QStringLiteral("physics-letters-test")});
        // A lower-case word matches the short title "NJT".
        QTest::newRow("short title") << QStringLiteral("njt") << QStringList({QStringLiteral("numbered-journal")});
        // The word matches the format of the orphan, as no other style matches it.
        QTest::newRow("note styles") << QStringLiteral("note") << QStringList({QStringLiteral("orphan")});
        // A word found nowhere gives an empty list, not every style.
        QTest::newRow("nothing") << QStringLiteral("chemistry") << QStringList();
    }
    void searchFindsEveryWord()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, names);
        // Each data row scans into a new catalogue, so the results of one row cannot leak into the
        // next.
        TCslCatalog catalog;
        catalog.Scan({Fixtures});
        QCOMPARE(Names(catalog.Search(words)), names);
    }

    // The processor's rules, each on a small style and one item (the article above unless given).
    void processorRules_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("more"); // macros, a sort
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("expected");
        const QString article = QString::fromUtf8(Article);
        // Plain-text output drops the italic. The hyphen in "101-109" comes out as an en dash.
        QTest::newRow("variables, affixes, delimiter") << QStringLiteral(R"x(<group delimiter=", "><text variable="container-title" font-style="italic"/><text variable="volume" prefix="vol. "/><text variable="page" prefix="pp. " suffix="."/></group>)x")
                                                        << QString() << article << QStringLiteral("Wear, vol. 12, pp. 101–109.");
        // The term "in" has text, but the group is left out with its affixes because every
        // variable it calls is empty.
        QTest::newRow("group of empty variables is left out") << QStringLiteral(R"x(<text variable="title"/><group prefix=" (" suffix=")"><text term="in"/><text variable="publisher"/></group>)x")
                                                              << QString() << article << QStringLiteral("thin films of TiN");
        // Only the first author is inverted. "Jean-Paul" becomes "J.-P.", keeping the hyphen. With
        // three names, a comma comes before "and".
        QTest::newRow("initials, sort order first, and, contextual comma")
            << QStringLiteral(R"x(<names variable="author"><name name-as-sort-order="first" initialize-with=". " and="text" delimiter=", "/></names>)x")
            << QString() << article << QStringLiteral("Ivanov, I. P., J.-P. Petrov, and A. Smith");
        // Three authors reach et-al-min, so only the first is kept. The `and` symbol is never
        // reached, and "." with no space gives "I.P.".
        QTest::newRow("et al. and symbol") << QStringLiteral(R"x(<names variable="author"><name et-al-min="3" et-al-use-first="1" and="symbol" initialize-with="."/></names>)x")
                                           << QString() << article << QStringLiteral("I.P. Ivanov et al.");
        // The short form keeps the family name, and a literal name stays whole. With only two
        // names there is no comma before "&".
        QTest::newRow("short names, two") << QStringLiteral(R"x(<names variable="author"><name form="short" and="symbol" delimiter=", "/></names>)x")
                                          << QString() << QStringLiteral(R"x([{"id": "b", "type": "book", "author": [{"family": "Doe", "given": "J"}, {"literal": "WHO"}]}])x")
                                          << QStringLiteral("Doe & WHO");
        // The text form takes the en-US date layout from the locale file.
        QTest::newRow("localized date") << QStringLiteral(R"x(<date variable="issued" form="text"/>)x") << QString() << article
                                        << QStringLiteral("March 2, 2012");
        // The style's own date-parts replace the locale's: day 2 becomes "2nd", month 3 becomes
        // "Mar.", and year 2012 in short form becomes "12".
        QTest::newRow("date parts of the style") << QStringLiteral(R"x(<date variable="issued" delimiter=" "><date-part name="day" form="ordinal"/><date-part name="month" form="short"/><date-part name="year" form="short"/></date>)x")
                                                 << QString() << article << QStringLiteral("2nd Mar. 12");
        // The date-parts attribute drops the day from the locale's numeric form, leaving month and
        // year.
        QTest::newRow("year-month of a localized date") << QStringLiteral(R"x(<date variable="issued" form="numeric" date-parts="year-month"/>)x")
                                                        << QString() << article << QStringLiteral("03/2012");
        // Edition "2" becomes "2nd", and volume "12" becomes lower-case roman "xii".
        QTest::newRow("ordinal and roman numbers") << QStringLiteral(R"x(<number variable="edition" form="ordinal" suffix=" "/><number variable="volume" form="roman"/>)x")
                                                   << QString() << article << QStringLiteral("2nd xii");
        // The page value is a range, so the label takes its plural short form.
        QTest::newRow("page label plural") << QStringLiteral(R"x(<label variable="page" form="short" suffix=" "/><text variable="page"/>)x")
                                           << QString() << article << QStringLiteral("pp. 101–109");
        // The type is article-journal and there is no DOI, so the first two branches fail. Volume
        // "12" is numeric, so the third branch gives "N".
        QTest::newRow("choose by type, variable, is-numeric") << QStringLiteral(R"x(<choose><if type="book"><text value="B"/></if><else-if variable="DOI"><text value="D"/></else-if><else-if is-numeric="volume" match="all"><text value="N"/></else-if><else><text value="E"/></else></choose>)x")
                                                              << QString() << article << QStringLiteral("N");
        // With match="none" the test holds only when neither DOI nor URL is present, as in the
        // article.
        QTest::newRow("match none") << QStringLiteral(R"x(<choose><if variable="DOI URL" match="none"><text value="no link"/></if></choose>)x")
                                    << QString() << article << QStringLiteral("no link");
        // Title case capitalises "thin" and "films", leaves "of" in lower case and keeps "TiN" as
        // written. strip-periods turns "J. Appl." into "J Appl".
        QTest::newRow("title case, quotes, strip periods") << QStringLiteral(R"x(<text variable="title" text-case="title" quotes="true" suffix=". "/><text value="J. Appl." strip-periods="true"/>)x")
                                                           << QString() << article << QStringLiteral("“Thin Films of TiN.” J Appl"); // the period goes inside (punctuation-in-quote)
        // The author list is empty, so the substitute renders the editors with their plural label
        // "eds.". A variable once substituted is not rendered again, so the later editor names
        // element gives nothing.
        QTest::newRow("macro, substitute, no second rendering") << QStringLiteral(R"x(<text macro="who"/><names variable="editor" prefix=" / "/>)x")
                                                               << QStringLiteral(R"x(<macro name="who"><names variable="author"><name/><label form="short" prefix=" (" suffix=")"/><substitute><names variable="editor"/></substitute></names></macro>)x")
                                                               << QStringLiteral(R"x([{"id": "e", "type": "book", "editor": [{"family": "Ed", "given": "Anna"}, {"family": "Or", "given": "Otto"}]}])x")
                                                               << QStringLiteral("Anna Ed, Otto Or (eds.)");
        // "the" is capitalised after the colon, but stays lower case elsewhere, as do "and", "of"
        // and "a". Both halves of a hyphenated word are capitalised. The escaped backslash in the
        // expected string equals the single one in the raw input.
        QTest::newRow("title case after a colon and in hyphenated words") << QStringLiteral(R"x(<text value="films on Si: the alpha-phase and $\alpha$-form of a TiN" text-case="title"/>)x")
                                                                         << QString() << article << QStringLiteral("Films on Si: The Alpha-Phase and $\\alpha$-Form of a TiN");
        // An empty initialize-with runs the initials together: "Ivan Petrovich" becomes "IP", and
        // "Jean-Paul" becomes "J-P".
        QTest::newRow("initials without a stop") << QStringLiteral(R"x(<names variable="author"><name name-as-sort-order="all" sort-separator=" " initialize-with="" delimiter=", "/></names>)x")
                                                 << QString() << article << QStringLiteral("Ivanov IP, Petrov J-P, Smith A");
        // The two variables inside the if branch are joined with the group's space, giving "Wear
        // 12".
        QTest::newRow("a chosen branch takes the group's delimiter") << QStringLiteral(R"x(<group delimiter=" "><text variable="title" suffix="."/><choose><if type="article-journal"><text variable="container-title"/><text variable="volume"/></if></choose></group>)x")
                                                                    << QString() << article << QStringLiteral("thin films of TiN. Wear 12");
        // "Donald E." gives "DE", and the name suffix adds "." after each personal name. The
        // literal institution "WHO" gets no suffix.
        QTest::newRow("name affixes frame each person") << QStringLiteral(R"x(<names variable="author"><name suffix="." name-as-sort-order="all" sort-separator=" " initialize-with="" delimiter=", "/></names>)x")
                                                        << QString() << QStringLiteral(R"x([{"id": "n", "type": "book", "author": [{"family": "Knuth", "given": "Donald E."}, {"literal": "WHO"}]}])x")
                                                        << QStringLiteral("Knuth DE., WHO");
        // The title already ends in ".", so the suffix adds no second period. The blank text and
        // the leading blank of " end" collapse into one space.
        QTest::newRow("doubled period and blank collapse") << QStringLiteral(R"x(<text variable="container-title" suffix="."/><text value=" " /><text value=" end"/>)x")
                                                           << QString() << QStringLiteral(R"x([{"id": "p", "type": "article-journal", "container-title": "J. Appl. Phys."}])x")
                                                           << QStringLiteral("J. Appl. Phys. end");
        // The name-part formatting applies to each person: the family name in upper case, the
        // initials in brackets. Names are joined with "; ".
        QTest::newRow("name parts") << QStringLiteral(R"x(<names variable="author"><name name-as-sort-order="all" initialize-with="." delimiter="; "><name-part name="family" text-case="uppercase"/><name-part name="given" prefix="(" suffix=")"/></name></names>)x")
                                    << QString() << article << QStringLiteral("IVANOV, (I.P.); PETROV, (J.-P.); SMITH, (A.)");
        // In the inverted first name the particle "van der" moves after the given name. In the
        // second name, shown in display order, "de" stays in front.
        QTest::newRow("a particle follows the given name in sort order only") << QStringLiteral(R"x(<names variable="author"><name name-as-sort-order="first" and="text"/></names>)x")
                                                                           << QString() << QStringLiteral(R"x([{"id": "v", "type": "book", "author": [{"family": "van der Berg", "given": "Jan"}, {"family": "de Vries", "given": "Anna"}]}])x")
                                                                           << QStringLiteral("Berg, Jan van der and Anna de Vries");
        // delimiter-precedes-last is "never", yet the comma appears before "&" because the last
        // name is a literal institution.
        QTest::newRow("an institution after persons takes the delimiter") << QStringLiteral(R"x(<names variable="author"><name and="symbol" delimiter-precedes-last="never" delimiter=", "/></names>)x")
                                                                         << QString() << QStringLiteral(R"x([{"id": "i", "type": "report", "author": [{"family": "Doe", "given": "J"}, {"family": "Roe", "given": "R"}, {"literal": "WHO"}]}])x")
                                                                         << QStringLiteral("J Doe, R Roe, & WHO");
        // et-al-use-last keeps the first name, then an ellipsis, then the last name, and drops the
        // middle one.
        QTest::newRow("et al. with the last name") << QStringLiteral(R"x(<names variable="author"><name et-al-min="3" et-al-use-first="1" et-al-use-last="true" initialize-with="."/></names>)x")
                                                   << QString() << article << QStringLiteral("I.P. Ivanov … A. Smith");
        // The translator term alone does not make the macro render: with no translator the macro
        // is empty, so its ", " prefix is dropped too.
        QTest::newRow("a macro of missing variables renders nothing") << QStringLiteral(R"x(<text variable="title"/><text macro="translated" prefix=", "/>)x")
                                                                     << QStringLiteral(R"x(<macro name="translated"><text term="translator" form="verb" suffix=" "/><names variable="translator"/></macro>)x")
                                                                     << article << QStringLiteral("thin films of TiN");
        // A suffix period after a trailing colon is dropped. "Wear," followed by the ", "
        // delimiter keeps a single comma.
        QTest::newRow("no period after a colon, one comma") << QStringLiteral(R"x(<text value="On roads:" suffix="."/><group delimiter=", " prefix=" "><text value="Wear,"/><text value="12"/></group>)x")
                                                           << QString() << article << QStringLiteral("On roads: Wear, 12");
        // The sort key reads the author macro with family names first: "Doe" sorts before "Knuth".
        // So the first entry is the second item, shown in display order.
        QTest::newRow("a macro sort key reads names in sort order") << QStringLiteral(R"x(<names variable="author"/>)x")
                                                                   << QStringLiteral(R"x(<macro name="who"><names variable="author"/></macro><sort><key macro="who"/></sort>)x")
                                                                   << QStringLiteral(R"x([{"id": "k", "type": "book", "author": [{"family": "Knuth", "given": "Donald"}]}, {"id": "d", "type": "book", "author": [{"family": "Doe", "given": "John"}]}])x")
                                                                   << QStringLiteral("John Doe");
    }
    void pageRanges_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("expected");
        // Expanded fills in the dropped digits: "321-8" gives "321–328".
        QTest::newRow("expanded") << QStringLiteral("expanded") << QStringLiteral("321-8") << QStringLiteral("321–328");
        // Minimal keeps only the digits that change.
        QTest::newRow("minimal") << QStringLiteral("minimal") << QStringLiteral("321-328") << QStringLiteral("321–8");
        // Minimal-two keeps at least two digits: "100-120" gives "20".
        QTest::newRow("minimal-two") << QStringLiteral("minimal-two") << QStringLiteral("100-120") << QStringLiteral("100–20");
        // Only the last digit changes, but two are still kept.
        QTest::newRow("minimal-two keeps two") << QStringLiteral("minimal-two") << QStringLiteral("321-328") << QStringLiteral("321–28");
        // Under 100, Chicago gives the full range.
        QTest::newRow("chicago under 100") << QStringLiteral("chicago") << QStringLiteral("71-72") << QStringLiteral("71–72");
        // A start that is a multiple of 100 keeps the full end.
        QTest::newRow("chicago hundreds") << QStringLiteral("chicago") << QStringLiteral("100-104") << QStringLiteral("100–104");
        // Starts from 101 to 109 in a hundred keep only the changed digits.
        QTest::newRow("chicago 101") << QStringLiteral("chicago") << QStringLiteral("101-108") << QStringLiteral("101–8");
        // Above a thousand, at least two digits are kept: "1019" gives "19".
        QTest::newRow("chicago 1012") << QStringLiteral("chicago") << QStringLiteral("1012-1019") << QStringLiteral("1012–19");
        // When the thousands digit changes, Chicago gives the full end.
        QTest::newRow("chicago across a thousand") << QStringLiteral("chicago") << QStringLiteral("1496-1504") << QStringLiteral("1496–1504");
        // With no format, each range in a list is shown with an en dash and the blanks around its
        // hyphen are removed. The comma and space between ranges stay.
        QTest::newRow("none given, two ranges") << QString() << QStringLiteral("1-5, 7 - 9") << QStringLiteral("1–5, 7–9");
    }
    void pageRanges()
    {
        QFETCH(QString, format);
        QFETCH(QString, pages);
        QFETCH(QString, expected);
        QByteArray style = Style(QStringLiteral(R"x(<text variable="page"/>)x"));
        // The attribute goes onto the style element by matching the exact `class="in-text"` text
        // that Style writes. An empty format leaves the style without page-range-format.
        if (!format.isEmpty())
            style.replace("class=\"in-text\"", QByteArray("class=\"in-text\" page-range-format=\"" + format.toUtf8() + '"'));
        TCslProcessor processor;
        QVERIFY(processor.LoadStyleText(style));
        processor.SetLocale(QStringLiteral("en-US"), Locales);
        // value(0) gives an empty string when there is no entry, so a failed rendering shows up as
        // a mismatch and not as a crash.
        QCOMPARE(processor.Bibliography(Items(QStringLiteral(R"x([{"id": "p", "type": "book", "page": "%1"}])x").arg(pages))).value(0), expected);
    }

    void processorRules()
    {
        QFETCH(QString, layout);
        QFETCH(QString, more);
        QFETCH(QString, items);
        QFETCH(QString, expected);
        TCslProcessor processor;
        QString error;
        // On failure the parser's reason is printed with the row name.
        QVERIFY2(processor.LoadStyleText(Style(layout, more), &error), qPrintable(error));
        processor.SetLocale(QStringLiteral("en-US"), Locales);
        QCOMPARE(processor.Bibliography(Items(items)).value(0), expected);
    }

    // Sorted by author then year; numbered in the sorted order; equal author-year citations get "a", "b" after
    // the year; a numeric style keeps the order given.
    void sortingNumbersAndYearSuffixes()
    {
        // Items 2 and 3 share author and year, and their titles put 3 ("First") before 2
        // ("Second"). Item 4 has the same author in an earlier year.
        const QString items = QStringLiteral(R"x([
            {"id": "1", "type": "book", "title": "Later", "author": [{"family": "Zeta", "given": "Z"}], "issued": {"date-parts": [[2010]]}},
            {"id": "2", "type": "book", "title": "Second", "author": [{"family": "Alpha", "given": "A"}], "issued": {"date-parts": [[2012]]}},
            {"id": "3", "type": "book", "title": "First", "author": [{"family": "Alpha", "given": "A"}], "issued": {"date-parts": [[2012]]}},
            {"id": "4", "type": "book", "title": "Early", "author": [{"family": "Alpha", "given": "A"}], "issued": {"date-parts": [[1999]]}}])x");
        // The year suffix is needed only when the short author and the year are both equal.
        const QString citation = QStringLiteral(R"x(<citation disambiguate-add-year-suffix="true"><layout prefix="(" suffix=")" delimiter="; "><group delimiter=", "><names variable="author"><name form="short"/></names><date variable="issued"><date-part name="year"/></date></group></layout></citation>)x");
        TCslProcessor processor;
        // Sort keys author, year and title. The title key breaks the tie between the two 2012
        // items, and so decides which one gets "a".
        QVERIFY(processor.LoadStyleText(Style(QStringLiteral(R"x(<text variable="citation-number" suffix=". "/><names variable="author"><name form="short"/></names><date variable="issued" prefix=" "><date-part name="year"/></date><text variable="title" prefix=". "/>)x"),
            QStringLiteral(R"x(<sort><key variable="author"/><key variable="issued"/><key variable="title"/></sort>)x"), QString(), citation)));
        processor.SetLocale(QStringLiteral("en-US"), Locales);
        const QList<QJsonObject> all = Items(items);
        // Citation numbers follow the sorted order, not the input ids. The suffixes follow the
        // same order: "First" gets a, "Second" gets b.
        QCOMPARE(processor.Bibliography(all), QStringList({QStringLiteral("1. Alpha 1999. Early"), QStringLiteral("2. Alpha 2012a. First"),
                                                  QStringLiteral("3. Alpha 2012b. Second"), QStringLiteral("4. Zeta 2010. Later")}));
        // The full item list is passed so the suffix matches the bibliography. This citation has
        // no sort, so the cited order (Alpha, then Zeta) is kept.
        QCOMPARE(processor.Citation({all[1], all[0]}, all), QStringLiteral("(Alpha, 2012b; Zeta, 2010)"));

        TCslProcessor numeric;
        // This style has no sort, so the numbers follow the input order.
        QVERIFY(numeric.LoadStyleText(Style(QStringLiteral(R"x(<text variable="citation-number" prefix="[" suffix="] "/><text variable="title"/>)x"))));
        numeric.SetLocale(QStringLiteral("en-US"), Locales);
        QCOMPARE(numeric.Bibliography(all), QStringList({QStringLiteral("[1] Later"), QStringLiteral("[2] Second"),
                                                QStringLiteral("[3] First"), QStringLiteral("[4] Early")}));
        // all[2] is the third item given, so its number is 3.
        QCOMPARE(numeric.Citation({all[2]}, all), QStringLiteral("3"));
        // Each cited item renders on its own, in the order given, repeats included.
        QCOMPARE(numeric.EachCitation({all[2], all[0], all[2]}, all), (QStringList {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("3")}));
        // all[1] is "Second", hence 2012b. all[2] is "First", hence 2012a.
        QCOMPARE(processor.EachCitation({all[1], all[2]}, all), (QStringList {QStringLiteral("(Alpha, 2012b)"), QStringLiteral("(Alpha, 2012a)")}));

        // Cites in the citation's number order; three or more consecutive numbers collapse into a range.
        TCslProcessor collapsing;
        QVERIFY(collapsing.LoadStyleText(Style(QStringLiteral(R"x(<text variable="title"/>)x"), QString(), QString(),
            QStringLiteral(R"x(<citation collapse="citation-number"><sort><key variable="citation-number"/></sort><layout prefix="[" suffix="]" delimiter=", "><text variable="citation-number"/></layout></citation>)x"))));
        collapsing.SetLocale(QStringLiteral("en-US"), Locales);
        // The numbers 4, 1, 3 and 2 are sorted to 1 to 4, a run of four, which collapses into one
        // range.
        QCOMPARE(collapsing.Citation({all[3], all[0], all[2], all[1]}, all), QStringLiteral("[1–4]"));
        // After sorting, 1, 2 and 4: the run 1–2 has only two numbers, so nothing collapses.
        QCOMPARE(collapsing.Citation({all[3], all[0], all[1]}, all), QStringLiteral("[1, 2, 4]"));
        // An extra item at the end leaves numbers 1 to 3 unchanged, so they still collapse.
        QCOMPARE(collapsing.Citation({all[2], all[0], all[1]}, all + Items(QStringLiteral(R"x([{"id": "5", "type": "book", "title": "Fifth"}])x"))),
            QStringLiteral("[1–3]"));
    }

    // HTML and RTF carry the formatting; the locale's terms follow the language, falling back to en-US's.
    void formatsAndLocales()
    {
        TCslProcessor processor;
        // et-al-min is 9, so all three authors are shown and the `and` term can be checked.
        QVERIFY(processor.LoadStyleText(Style(QStringLiteral(R"x(<text variable="container-title" font-style="italic"/><text variable="volume" font-weight="bold" prefix=" "/><names variable="author" prefix=" "><name et-al-min="9" and="text"/></names><date variable="issued" form="text" date-parts="year-month" prefix=", "/>)x"))));
        processor.SetLocale(QStringLiteral("en-US"), Locales);
        const QList<QJsonObject> items = Items(QString::fromUtf8(Article));
        // HTML wraps italic and bold in i and b elements.
        QCOMPARE(processor.Bibliography(items, TCslProcessor::TFormat::fHtml).value(0),
            QStringLiteral("<i>Wear</i> <b>12</b> Ivan Petrovich Ivanov, Jean-Paul Petrov, and Anne Smith, March 2012"));
        // RTF writes the same formatting as brace groups with control words.
        QCOMPARE(processor.Bibliography(items, TCslProcessor::TFormat::fRtf).value(0),
            QStringLiteral("{\\i Wear} {\\b 12} Ivan Petrovich Ivanov, Jean-Paul Petrov, and Anne Smith, March 2012"));
        // A second SetLocale replaces the first on the same processor.
        processor.SetLocale(QStringLiteral("de-DE"), Locales);
        QCOMPARE(processor.Locale().Language(), QStringLiteral("de-DE"));
        // Only the terms change ("und", "März"). The punctuation still comes from the style.
        QCOMPARE(processor.Bibliography(items).value(0), QStringLiteral("Wear 12 Ivan Petrovich Ivanov, Jean-Paul Petrov, und Anne Smith, März 2012"));
        // The locale's page-range delimiter.
        TCslProcessor pages;
        QVERIFY(pages.LoadStyleText(Style(QStringLiteral(R"x(<text variable="page"/>)x"))));
        pages.SetLocale(QStringLiteral("de-DE"), Locales);
        // The same item renders with a plain hyphen under de-DE, where en-US gives an en dash.
        QCOMPARE(pages.Bibliography(items).value(0), QStringLiteral("101-109"));
        QString error;
        // A root element that is not a CSL style is refused.
        QVERIFY(!processor.LoadStyleText("<html/>", &error));
        // Truncated XML is refused too.
        QVERIFY(!processor.LoadStyleText("<style><info>", &error));
    }

    // A user's own style of a name Debian has stands in for it, and is marked as the user's.
    void ownStylesComeLast()
    {
        // The temporary folder and the copy in it are deleted when the test returns.
        QTemporaryDir own;
        // The author-year file is copied under the name numbered-journal, so the two folders hold
        // different styles of the same name.
        QVERIFY(QFile::copy(Fixtures + QStringLiteral("/author-year.csl"), own.filePath(QStringLiteral("numbered-journal.csl"))));
        TCslCatalog catalog;
        // The second folder is scanned after the first, and its entry for a shared name replaces
        // the earlier one.
        catalog.Scan({Fixtures, own.path()});
        const TCslStyleInfo *style = catalog.Find(QStringLiteral("numbered-journal"));
        QVERIFY(style && style->Own);
        // This title belongs to author-year, which shows the copied file is the one in use.
        QCOMPARE(style->Title, QStringLiteral("Author & Year Society"));
        // The replaced name is not counted twice.
        QCOMPARE(catalog.Styles().size(), 4);
    }

    // A style chosen by name is looked up without a scan (own styles first, a dependent one through its parent,
    // its own locale before the user's), by path, or refused with a reason; own styles are added and removed.
    void chosenStylesAndOwnStyles()
    {
        QTemporaryDir data;
        // The folder for the user's styles is derived from the data path.
        const QString own = CslOwnFolder(data.path());
        QString name, error;
        QVERIFY(!AddOwnCslStyle(Fixtures + QStringLiteral("/not-a-style.csl"), own, &name, &error));
        // A refusal reports its reason in the error string.
        QVERIFY(error.contains(QStringLiteral("no CSL style")));
        QVERIFY(AddOwnCslStyle(Fixtures + QStringLiteral("/numbered-journal.csl"), own, &name, &error));
        // The name returned is the style's name, for use with Load and RemoveOwnCslStyle.
        QCOMPARE(name, QStringLiteral("numbered-journal"));
        QVERIFY(AddOwnCslStyle(Fixtures + QStringLiteral("/dependent/physics-letters-test.csl"), own, &name, &error));
        // The orphan is accepted even though its parent is missing. The check comes only when it
        // is loaded.
        QVERIFY(AddOwnCslStyle(Fixtures + QStringLiteral("/dependent/orphan.csl"), own, &name, &error));
        // Three files, one for each style added.
        QCOMPARE(QDir(own).entryList({QStringLiteral("*.csl")}).size(), 3);

        TCslStyle style;
        // A dependent style renders through its parent, in its own locale (en-GB) whatever the user's.
        QVERIFY2(style.Load(QStringLiteral("physics-letters-test"), own, QString(), QStringLiteral("de-DE"), &error),
            qPrintable(error));
        QCOMPARE(style.Title(), QStringLiteral("Physics Letters of Tests"));
        // The default locale of the dependent style, en-GB, beats the user's de-DE.
        QCOMPARE(style.Processor().Locale().Language(), QStringLiteral("en-GB"));
        // The bibliography comes from the parent, as the dependent style carries none of its own.
        QVERIFY(style.Processor().HasBibliography());
        // A style without a locale takes the user's; a locale given wins over both.
        QVERIFY(AddOwnCslStyle(Fixtures + QStringLiteral("/author-year.csl"), own, &name, &error));
        QVERIFY(style.Load(QStringLiteral("author-year"), own, QString(), QStringLiteral("de-DE"), &error));
        QCOMPARE(style.Processor().Locale().Language(), QStringLiteral("de-DE"));
        QVERIFY(style.Load(QStringLiteral("physics-letters-test"), own, QStringLiteral("fr-FR"), QStringLiteral("de-DE"), &error));
        // A locale given explicitly beats both the style's en-GB and the user's de-DE.
        QCOMPARE(style.Processor().Locale().Language(), QStringLiteral("fr-FR"));
        // A path is loaded directly from that file, not looked up by name.
        QVERIFY(style.Load(Fixtures + QStringLiteral("/numbered-journal.csl"), own, QString(), QStringLiteral("en-US"), &error));
        QCOMPARE(style.Title(), QStringLiteral("Numbered Journal of Tests"));

        QVERIFY(!style.Load(QStringLiteral("orphan"), own, QString(), QStringLiteral("en-US"), &error));
        QVERIFY2(error.contains(QStringLiteral("no-such-parent")), qPrintable(error));
        // A failed Load leaves the object unloaded, even though an earlier load succeeded.
        QVERIFY(!style.Loaded());
        QVERIFY(!style.Load(QStringLiteral("no-such-style-anywhere"), own, QString(), QStringLiteral("en-US"), &error));
        // The message quotes the name that was asked for.
        QVERIFY(error.contains(QStringLiteral("no CSL style \"no-such-style-anywhere\"")));
        // A name that leads out of the style folders is refused.
        QVERIFY(!style.Load(QStringLiteral("../etc/passwd"), own, QString(), QStringLiteral("en-US"), &error));
        // A broken file is refused when loaded by path as well.
        QVERIFY(!style.Load(Fixtures + QStringLiteral("/broken.csl"), own, QString(), QStringLiteral("en-US"), &error));

        QVERIFY(RemoveOwnCslStyle(QStringLiteral("orphan"), own, &error));
        QVERIFY(!QFileInfo::exists(own + QStringLiteral("/orphan.csl")));
        // The file is already gone, so a second removal fails.
        QVERIFY(!RemoveOwnCslStyle(QStringLiteral("orphan"), own, &error));
        // A name that leads out of the own folder is refused, and the file it points at stays.
        QVERIFY(!RemoveOwnCslStyle(QStringLiteral("../CSL/numbered-journal"), own, &error));
        QVERIFY(QFileInfo::exists(own + QStringLiteral("/numbered-journal.csl")));
    }

    // The clipboard's documents: RTF entries framed as paragraphs of one document, HTML entries as divs.
    void clipboardDocuments()
    {
        const QByteArray rtf = CslRtfDocument({QStringLiteral("{\\i Wear} 12"), QStringLiteral("M\\u252?ller")});
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // The last entry gets no `\par`, only the closing brace of the document.
        QVERIFY(rtf.endsWith("M\\u252?ller}"));
        QVERIFY(rtf.contains("{\\i Wear} 12\\par\n"));
        // Every brace group, including the entries' own groups, must close within the document.
        QCOMPARE(rtf.count('{'), rtf.count('}'));
        const QString html = CslHtmlDocument({QStringLiteral("<i>Wear</i>"), QStringLiteral("b")});
        // Each entry is wrapped in its own csl-entry div.
        QCOMPARE(html.count(QStringLiteral("<div class=\"csl-entry\">")), 2);
        QVERIFY(html.contains(QStringLiteral("<div class=\"csl-entry\"><i>Wear</i></div>")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCsl)
#include "tst_csl.moc"
