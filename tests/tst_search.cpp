/*
 * Tests the search builders in two layers. The data-driven tests compare single conditions and
 * whole statements with expected SQL text. Statements get a fixed clock, so date ranges come out
 * the same on every run. searchTheLibrary then runs searches against a real database built by the
 * fixture and reads the matches back as paper IDs. It also checks that failing or writing
 * conditions throw EVarnelError and leave the ID generator unchanged.
 */
#include "DatabaseFixture.h"
#include "library/SearchBuilders.h"
#include "shell/VarnelError.h"

namespace {

// Fixed reference time shared by BuildSearchStatement and the database clock, so date-range rows
// can hold exact expected dates.
const QDateTime Now(QDate(2026, 12, 9), QTime(10, 30));

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a condition built by one of the builders with the SQL fragment it must equal.
    void conditions_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Surrounding blanks are trimmed and a plain value with wildcards on is wrapped as a
        // substring LIKE.
        QTest::newRow("plain value with wildcards") << MakeCondition(QStringLiteral(" 2010 "), true) << QStringLiteral("LIKE '%2010%'");
        QTest::newRow("plain value without") << MakeCondition(QStringLiteral("2010"), false) << QStringLiteral("= '2010'");
        // A value that already holds a % is taken as its own pattern and is not wrapped again.
        QTest::newRow("own wildcard") << MakeCondition(QStringLiteral("thin%"), true) << QStringLiteral("LIKE 'thin%'");
        // A value that starts with an operator is passed through unquoted, so the user writes the
        // comparison.
        QTest::newRow("operator kept") << MakeCondition(QStringLiteral(">= 2005"), true) << QStringLiteral(">= 2005");
        // A single quote is doubled so the value stays one SQL string literal.
        QTest::newRow("quote doubled") << MakeCondition(QStringLiteral("O'Neil"), true) << QStringLiteral("LIKE '%O''Neil%'");
        // The CR/LF pair collapses to one blank, keeping the condition on one line.
        QTest::newRow("line breaks") << MakeCondition(QStringLiteral("LIKE 'a'\r\nOR LIKE 'b'"), true) << QStringLiteral("LIKE 'a' OR LIKE 'b'");
        // Only blanks give a null string, which callers treat as no condition.
        QTest::newRow("empty") << MakeCondition(QStringLiteral("   "), true) << QString();
        QTest::newRow("words") << MakeWordsCondition(QStringLiteral("thin film")) << QStringLiteral("LIKE '%thin%' AND LIKE '%film%'");
        // Splitting on single blanks turns two blanks into an empty word. Its LIKE '%%' adds no
        // restriction on non-null values.
        QTest::newRow("double blank matches everything") << MakeWordsCondition(QStringLiteral("a  b"))
                                                         << QStringLiteral("LIKE '%a%' AND LIKE '%%' AND LIKE '%b%'");
        // With no earlier conditions, the result is just the parenthesised group. The field name
        // is put before each operator inside it.
        QTest::newRow("later operators get the field") << AddCondition(QStringLiteral("Title"), QStringLiteral("LIKE 'a%' OR LIKE 'b%'"), QString())
                                                       << QStringLiteral("(Title LIKE 'a%' OR Title LIKE 'b%')");
        // An earlier condition is kept in front and joined with a lower-case "and".
        QTest::newRow("NOT LIKE") << AddCondition(QStringLiteral("Vol"), QStringLiteral("NOT LIKE '1%' AND NOT LIKE '2%'"), QStringLiteral("(PY = 1)"))
                                  << QStringLiteral("(PY = 1) and (Vol NOT LIKE '1%' AND NOT LIKE '2%')"); // a later NOT LIKE gets no field
        // Comparison operators get the field too, not only LIKE.
        QTest::newRow("comparisons") << AddCondition(QStringLiteral("PY"), QStringLiteral("> 2000 AND < 2010 OR <> 2005"), QString())
                                     << QStringLiteral("(PY > 2000 AND PY < 2010 OR PY <> 2005)");
        // The UPPER variant wraps the field only. The value here is already upper case, so nothing
        // converts it.
        QTest::newRow("upper") << AddUpperCondition(QStringLiteral("Abstract"), QStringLiteral("LIKE '%A%' AND LIKE '%B%'"), QString())
                               << QStringLiteral("(UPPER(Abstract) LIKE '%A%' AND UPPER(Abstract) LIKE '%B%')");
    }

    void conditions()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // Rows cover how statements are shaped. Plain fields query Papers alone. Author and journal
    // searches add joins, use distinct and break lines with CR/LF. Conditions on Papers follow in
    // a fixed order.
    void statements_data()
    {
        QTest::addColumn<TSearchFields>("fields");
        QTest::addColumn<QString>("statement");
        TSearchFields title;
        title.Title = QStringLiteral("thin film");
        QTest::newRow("title words") << title << QStringLiteral("SELECT * FROM Papers WHERE (Title LIKE '%thin%' AND Title LIKE '%film%')");
        TSearchFields year;
        year.Year = QStringLiteral("2010");
        QTest::newRow("year substring") << year << QStringLiteral("SELECT * FROM Papers WHERE (PY LIKE '%2010%')");
        TSearchFields yearOp;
        yearOp.Year = QStringLiteral(">= 2005");
        QTest::newRow("year operator") << yearOp << QStringLiteral("SELECT * FROM Papers WHERE (PY >= 2005)");
        TSearchFields author;
        author.Author = QStringLiteral("smith");
        QTest::newRow("author") << author
                                << QStringLiteral("SELECT distinct *\r\nFROM Papers p\r\nJOIN Authors a on a.PID = p.Id\r\nWHERE (a.Last LIKE '%smith%')");
        TSearchFields authorYear = author;
        authorYear.Year = QStringLiteral("2010");
        QTest::newRow("author and year")
            << authorYear
            << QStringLiteral("SELECT distinct *\r\nFROM Papers p\r\nJOIN Authors a on a.PID = p.Id\r\nWHERE (a.Last LIKE '%smith%')\r\nAND(PY LIKE '%2010%')");
        TSearchFields journal;
        journal.Journal = QStringLiteral("Carbon");
        QTest::newRow("journal") << journal
                                 << QStringLiteral("SELECT distinct *\r\nFROM Journals j\r\nJOIN Papers p on p.JID = j.Id\r\nWHERE (j.Title LIKE '%Carbon%')");
        TSearchFields both = author;
        both.Journal = QStringLiteral("Carbon");
        QTest::newRow("author and journal in one statement")
            << both
            << QStringLiteral("SELECT distinct *\r\nFROM Papers p\r\nJOIN Authors a on a.PID = p.Id\r\nJOIN Journals j on j.Id = p.JID\r\n"
                              "WHERE (a.Last LIKE '%smith%') and (j.Title LIKE '%Carbon%')");
        TSearchFields abs;
        abs.Abs = QStringLiteral("graphene oxide");
        QTest::newRow("abstract upper-cased")
            << abs << QStringLiteral("SELECT * FROM Papers WHERE (UPPER(Abstract) LIKE '%GRAPHENE%' AND UPPER(Abstract) LIKE '%OXIDE%')");
        TSearchFields keyword;
        keyword.Keyword = QStringLiteral("C#");
        // A # in a keyword is replaced by a blank before matching.
        QTest::newRow("marker becomes a blank") << keyword << QStringLiteral("SELECT * FROM Papers WHERE (Keywords LIKE '%C %')");
        TSearchFields week;
        week.DateIndex = 2;
        // DateIndex 2 compares Added with seven days before Now.
        QTest::newRow("past week") << week << QStringLiteral("SELECT * FROM Papers WHERE (Added > '2026-12-02')");
        TSearchFields today;
        today.DateIndex = 0;
        // DateIndex 0 matches Added equal to Now's date.
        QTest::newRow("today") << today << QStringLiteral("SELECT * FROM Papers WHERE (Added = '2026-12-09')");
        TSearchFields months = year;
        months.DateIndex = 5;
        QTest::newRow("three months and year") << months
                                               << QStringLiteral("SELECT * FROM Papers WHERE (PY LIKE '%2010%') and (Added > '2026-09-10')");
        TSearchFields typed;
        typed.DateText = QStringLiteral(">= '2026-01-01'");
        // Typed date text is used as an operator condition on Added.
        QTest::newRow("typed date") << typed << QStringLiteral("SELECT * FROM Papers WHERE (Added >= '2026-01-01')");
        TSearchFields key;
        key.Id = QStringLiteral(" ivanov2012thin ");
        // A non-numeric ID, once trimmed, is looked up as an exact CiteKey.
        QTest::newRow("citation key in the ID field") << key << QStringLiteral("SELECT * FROM Papers WHERE (CiteKey = 'ivanov2012thin')");
        TSearchFields idOperator;
        idOperator.Id = QStringLiteral("LIKE '1%'");
        // Because the text starts with an operator, it stays a condition on ID rather than a
        // citation key.
        QTest::newRow("ID operator stays an ID") << idOperator << QStringLiteral("SELECT * FROM Papers WHERE (ID LIKE '1%')");
        TSearchFields order;
        order.Id = QStringLiteral("7");
        order.Vol = QStringLiteral("12");
        order.Issue = QStringLiteral("3");
        order.Page = QStringLiteral("101");
        // A numeric ID is a substring match like other fields, and ID, Vol, Issue and PS always
        // appear in this order.
        QTest::newRow("field order")
            << order << QStringLiteral("SELECT * FROM Papers WHERE (ID LIKE '%7%') and (Vol LIKE '%12%') and (Issue LIKE '%3%') and (PS LIKE '%101%')");
        // Default-constructed fields build a null statement.
        QTest::newRow("nothing") << TSearchFields() << QString();
    }

    void statements()
    {
        QFETCH(TSearchFields, fields);
        QFETCH(QString, statement);
        QCOMPARE(BuildSearchStatement(fields, Now), statement);
    }

    // The statements run on a real library and read back as papers.
    void searchTheLibrary()
    {
        // The fixture supplies a fresh database for each run of this test.
        TDatabaseFixture db;
        QVERIFY(db.Create());
        // Pinning the clock makes the past-week search include the paper added four days before
        // Now.
        db.Dm->SetClock([] { return Now; });
        const int carbon = db.AddJournal(QStringLiteral("Carbon"));
        TPaperRecord paper;
        paper.JID = carbon;
        paper.PType = u'J';
        paper.Title = QStringLiteral("Thin carbon films");
        paper.Year = 2010;
        paper.Keywords = QStringLiteral("C#; graphene");
        paper.Abst = QStringLiteral("Graphene oxide was reduced.");
        paper.Added = QDate(2026, 12, 5);
        // Both last names contain "smith", so an author search yields one joined row per author.
        paper.AuthorList = {{0, QStringLiteral("J."), QStringLiteral("Smith")}, {0, QStringLiteral("A."), QStringLiteral("Smithson")}};
        const int id = db.Dm->UpdatePaper(paper);
        // This second paper has "film" but not "thin" in its title, and a different author. It
        // checks that every word must match.
        db.AddPaper(1, QStringLiteral("A film patent"), {}, {{0, QStringLiteral("B."), QStringLiteral("Jones")}}, u'P');

        // Runs the search, then lists the IDs of the returned papers in result order, duplicates
        // included.
        const auto found = [&](const TSearchFields &f) {
            db.Dm->Search(f.Id, f.Author, f.Journal, f.Title, f.Year, f.Vol, f.Issue, f.Page, f.Keyword, f.Abs, f.DateText, f.DateIndex);
            TPapers papers;
            db.Dm->GetPapers(papers);
            QList<int> ids;
            for (const auto &p : papers)
                ids << p->ID;
            return ids;
        };
        TSearchFields fields;
        fields.Title = QStringLiteral("FILM thin");
        // The paper is found even though the word order and case differ from its title.
        QCOMPARE(found(fields), QList<int>{id});
        fields = {};
        fields.Abs = QStringLiteral("graphene OXIDE");
        QCOMPARE(found(fields), QList<int>{id});
        fields = {};
        fields.Year = QStringLiteral(">= 2005");
        // The year operator is compared against the numeric Year column.
        QCOMPARE(found(fields), QList<int>{id});
        fields = {};
        fields.DateIndex = 2;
        QCOMPARE(found(fields), QList<int>{id});
        // Both authors match: the paper is listed twice, with the paper's own columns.
        fields = {};
        fields.Author = QStringLiteral("smith");
        QCOMPARE(found(fields), (QList<int>{id, id}));
        // The search is repeated directly to inspect the duplicated rows. Each row must still
        // carry the paper's title and both authors.
        db.Dm->Search({}, QStringLiteral("smith"), {}, {}, {}, {}, {}, {}, {}, {}, {}, -1);
        TPapers twice;
        db.Dm->GetPapers(twice);
        QCOMPARE(twice[0]->Title, QStringLiteral("Thin carbon films"));
        QCOMPARE(twice[0]->AuthorList.size(), 2);
        // A partial journal name combined with the author keeps both joined rows.
        fields.Journal = QStringLiteral("carb");
        QCOMPARE(found(fields), (QList<int>{id, id}));
        fields.Journal = QStringLiteral("Patents");
        // A journal that does not match removes every row, even though the author matches.
        QCOMPARE(found(fields), QList<int>{});
        fields = {};
        fields.Journal = QStringLiteral("carbon");
        // Lower-case "carbon" still finds the journal titled "Carbon".
        QCOMPARE(found(fields), QList<int>{id});

        // Statements that cannot run reach the caller.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, found(TSearchFields()));
        fields = {};
        fields.Year = QStringLiteral("= = 3");
        // The malformed operator passes through unchanged, so the statement fails and throws.
        QVERIFY_THROWS_EXCEPTION(EVarnelError, found(fields));
        // The failures raised exceptions only, and no prompt was recorded.
        QVERIFY(db.Prompts.Shown.isEmpty());

        // A search only reads: a condition that would move a generator (and so make the next papers' IDs clash)
        // is refused before it runs, one that would write is refused by the engine; a searched word may still
        // read "gen_id".
        const int generator = db.Scalar(QStringLiteral("SELECT GEN_ID(GEN_PAPERS_ID, 0) FROM RDB$DATABASE"));
        for (const char *year : {"= 2010 OR 0<GEN_ID(GEN_PAPERS_ID,-100)", "= 2010 OR 0 <(NEXT VALUE FOR GEN_PAPERS_ID)",
                 "= 2010 OR RDB$SET_CONTEXT('USER_SESSION', 'x', 1) = 1"}) {
            fields = {};
            fields.Year = QString::fromLatin1(year);
            QVERIFY_THROWS_EXCEPTION(EVarnelError, found(fields));
        }
        // An unchanged value shows none of the refused conditions advanced the generator.
        QCOMPARE(db.Scalar(QStringLiteral("SELECT GEN_ID(GEN_PAPERS_ID, 0) FROM RDB$DATABASE")), generator);
        fields = {};
        fields.Keyword = QStringLiteral("gen_id");
        // "gen_id" as a searched word is just quoted text, so the search runs and finds nothing.
        QCOMPARE(found(fields), QList<int>{});
        // A new paper can still be added after the refused searches.
        QVERIFY(db.AddPaper(carbon, QStringLiteral("Written after the searches")) > 0);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
