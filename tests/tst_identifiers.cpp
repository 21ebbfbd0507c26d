// Identifiers in texts as PDFs, clipboards and users give them: DOIs, arXiv identifiers and ISBNs.
#include "exchange/Identifiers.h"

#include <QTest>

class TestIdentifiers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show what ends a DOI: a sentence's period, a comma, a semicolon, a closing bracket
    // or angle bracket, or a line break. A break that follows a hyphen or a point, even with
    // blanks after it, is instead joined to the next line.
    void dois_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("doi");
        QTest::newRow("doi: label, sentence period") << QStringLiteral("See doi:10.1016/j.tsf.2012.01.001.") << QStringLiteral("10.1016/j.tsf.2012.01.001");
        QTest::newRow("resolver address") << QStringLiteral("https://doi.org/10.1038/nature12373") << QStringLiteral("10.1038/nature12373");
        QTest::newRow("old resolver, comma after") << QStringLiteral("http://dx.doi.org/10.1103/PhysRevB.88.045428, accepted")
                                                   << QStringLiteral("10.1103/PhysRevB.88.045428");
        QTest::newRow("DOI label, semicolon") << QStringLiteral("DOI: 10.1021/acs.nanolett.5b01234; Received") << QStringLiteral("10.1021/acs.nanolett.5b01234");
        QTest::newRow("in brackets") << QStringLiteral("(doi:10.1002/adma.201304123)") << QStringLiteral("10.1002/adma.201304123");
        QTest::newRow("broken after a hyphen") << QStringLiteral("DOI 10.1007/s00339-\n013-7888-3 Received: 2 May") << QStringLiteral("10.1007/s00339-013-7888-3");
        QTest::newRow("broken after a point") << QStringLiteral("https://doi.org/10.1016/j.tsf.\r\n  2012.01.001\nAbstract") << QStringLiteral("10.1016/j.tsf.2012.01.001");
        QTest::newRow("line end ends it") << QStringLiteral("doi:10.1038/nature12373\nReceived 3 May 2013") << QStringLiteral("10.1038/nature12373");
        // The angle brackets and semicolon inside a SICI DOI are kept, and only the blank after it
        // ends the match.
        QTest::newRow("SICI with angle brackets") << QStringLiteral("doi 10.1002/(SICI)1097-4628(19960404)60:1<1::AID-APP1>3.0.CO;2-8 and")
                                                  << QStringLiteral("10.1002/(SICI)1097-4628(19960404)60:1<1::AID-APP1>3.0.CO;2-8");
        QTest::newRow("in an angle-bracketed link") << QStringLiteral("<https://doi.org/10.1038/nature12373>") << QStringLiteral("10.1038/nature12373");
        // "10.5" has no slash and "10.12/" has nothing after its slash. Neither is taken, so the
        // result is an empty string.
        QTest::newRow("no DOI") << QStringLiteral("a rise of 10.5 percent in 10.12/") << QString();
    }
    void dois()
    {
        QFETCH(QString, text);
        QFETCH(QString, doi);
        QCOMPARE(FindDoiInText(text), doi);
    }

    // New-style identifiers are four digits for year and month, a point, then four or five digits.
    // Old-style ones are an archive name, optionally with a subject class, then a slash and seven
    // digits. A trailing vN is returned apart from the identifier.
    void arxiv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("version");
        QTest::newRow("new style with version and class") << QStringLiteral("arXiv:2101.00001v2 [cond-mat.mes-hall] 3 Feb 2021")
                                                          << QStringLiteral("2101.00001") << QStringLiteral("v2");
        QTest::newRow("four digits before 2015") << QStringLiteral("arXiv: 1207.7214") << QStringLiteral("1207.7214") << QString();
        QTest::newRow("abstract address, old style") << QStringLiteral("https://arxiv.org/abs/hep-th/9901001v1")
                                                     << QStringLiteral("hep-th/9901001") << QStringLiteral("v1");
        QTest::newRow("old style label") << QStringLiteral("preprint arXiv:hep-th/9901001.") << QStringLiteral("hep-th/9901001") << QString();
        QTest::newRow("old style with subject class") << QStringLiteral("math.AG/0601001") << QStringLiteral("math.AG/0601001") << QString();
        QTest::newRow("PDF address") << QStringLiteral("http://arxiv.org/pdf/1501.00001v3.pdf") << QStringLiteral("1501.00001") << QStringLiteral("v3");
        // There is no month 13, so 1313 is rejected.
        QTest::newRow("no month 13") << QStringLiteral("arXiv:1313.1234") << QString() << QString();
        // 1501.1234 has four digits where 2015 onwards needs five, and 1412.12345 has five digits
        // before 2015, so neither is taken.
        QTest::newRow("five digits since 2015 only") << QStringLiteral("arXiv:1501.1234 and arXiv:1412.12345") << QString() << QString();
        QTest::newRow("unknown archive") << QStringLiteral("see foo-bar/9901001") << QString() << QString();
    }
    void arxiv()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(QString, version);
        QString found, foundVersion;
        // The returned flag must match whether an identifier is expected, and found and
        // foundVersion must stay empty when nothing fits.
        QCOMPARE(FindArxivInText(text, found, &foundVersion), !id.isEmpty());
        QCOMPARE(found, id);
        QCOMPARE(foundVersion, version);
    }

    void isbns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("isbn");
        // Hyphens are dropped. The digits pass the ISBN-13 check: the first twelve, weighted 1 and
        // 3 in turn, sum to 93, and (10 - 93 % 10) % 10 = 7, the last digit.
        QTest::newRow("ISBN-13 hyphenated") << QStringLiteral("ISBN 978-0-306-40615-7") << QStringLiteral("9780306406157");
        // The ISBN-10 check: 0306406152, weighted from 10 down to 1, sums to 132, which is
        // divisible by 11.
        QTest::newRow("ISBN-10 labelled") << QStringLiteral("ISBN-10: 0-306-40615-2") << QStringLiteral("0306406152");
        // X is the ISBN-10 check value for 10.
        QTest::newRow("X check digit") << QStringLiteral("ISBN 0-8044-2957-X") << QStringLiteral("080442957X");
        // Only the last digit differs from the valid number in the first row, so the checksum
        // rejects it.
        QTest::newRow("wrong check digit") << QStringLiteral("ISBN 978-0-306-40615-8") << QString();
        QTest::newRow("unlabelled ISBN-13") << QStringLiteral("Printed 2019. 9780306406157 Springer") << QStringLiteral("9780306406157");
        // Without a label, 13 digits are accepted but 10 digits are not, even with a valid check
        // digit.
        QTest::newRow("unlabelled ten digits are no ISBN") << QStringLiteral("phone 0306406152") << QString();
        QTest::newRow("blanks between groups") << QStringLiteral("ISBN: 978 0 306 40615 7") << QStringLiteral("9780306406157");
    }
    void isbns()
    {
        QFETCH(QString, text);
        QFETCH(QString, isbn);
        QCOMPARE(FindIsbnInText(text), isbn);
    }

    // A PDF's first page: each identifier the first of its kind.
    void firstPage()
    {
        // The DOI is broken after a point and must be joined across the line. The later
        // doi:10.1000/other is ignored because the first DOI found wins.
        const TIdentifiers found = FindIdentifiers(QStringLiteral(
            "Physical Review B 88, 045428 (2013)\nDOI: 10.1103/PhysRevB.88.\n045428\narXiv:1305.01234v2\n"
            "In: Thin films, ISBN 978-0-306-40615-7, pp. 1-5; see also doi:10.1000/other"));
        QCOMPARE(found.Doi, QStringLiteral("10.1103/PhysRevB.88.045428"));
        QCOMPARE(found.Arxiv, QString()); // 2013 had four digits after the point
        QCOMPARE(found.Isbn, QStringLiteral("9780306406157"));
        QVERIFY(!found.Empty());
        // Text without any identifier gives Empty.
        QVERIFY(FindIdentifiers(QStringLiteral("Nothing to see")).Empty());
    }
};

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
