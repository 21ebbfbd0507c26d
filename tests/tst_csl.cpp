// CSL styles: the catalogue of installed styles.
#include "csl/CslCatalog.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Fixtures = QStringLiteral(VARNEL_FIXTURES "/csl");

QStringList Names(const QList<const TCslStyleInfo *> &styles)
{
    QStringList names;
    for (const TCslStyleInfo *style : styles)
        names << style->Name;
    return names;
}

} // namespace

class TestCsl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The <info> of each file: titles, format, fields, locale and parent; files that are no style (or are cut
    // short) are left out; dependent styles render through their parent, an orphan through none.
    void catalogueReadsTheInfo()
    {
        TCslCatalog catalog;
        catalog.Scan({Fixtures});
        QStringList names;
        for (const TCslStyleInfo &style : catalog.Styles())
            names << style.Name;
        QCOMPARE(names, QStringList({QStringLiteral("author-year"), QStringLiteral("numbered-journal"),
                            QStringLiteral("orphan"), QStringLiteral("physics-letters-test")}));
        const TCslStyleInfo *numbered = catalog.Find(QStringLiteral("numbered-journal"));
        QVERIFY(numbered);
        QCOMPARE(numbered->Title, QStringLiteral("Numbered Journal of Tests"));
        QCOMPARE(numbered->TitleShort, QStringLiteral("NJT"));
        QCOMPARE(numbered->Format, QStringLiteral("numeric"));
        QCOMPARE(numbered->Fields, QStringList({QStringLiteral("physics")}));
        QCOMPARE(numbered->DefaultLocale, QStringLiteral("en-US"));
        QVERIFY(!numbered->Dependent());
        QCOMPARE(catalog.Renderer(*numbered), numbered);
        const TCslStyleInfo *letters = catalog.Find(QStringLiteral("physics-letters-test"));
        QVERIFY(letters && letters->Dependent());
        QCOMPARE(letters->Parent, QStringLiteral("numbered-journal"));
        QCOMPARE(letters->DefaultLocale, QStringLiteral("en-GB"));
        QCOMPARE(catalog.Renderer(*letters), numbered);
        QCOMPARE(catalog.Renderer(*catalog.Find(QStringLiteral("orphan"))), nullptr);
        QCOMPARE(catalog.Find(QStringLiteral("author-year"))->Title, QStringLiteral("Author & Year Society"));
        QVERIFY(!catalog.Find(QStringLiteral("broken")) && !catalog.Find(QStringLiteral("not-a-style")));
    }

    void searchFindsEveryWord_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << QString()
                             << QStringList({QStringLiteral("author-year"), QStringLiteral("numbered-journal"),
                                    QStringLiteral("orphan"), QStringLiteral("physics-letters-test")});
        QTest::newRow("field") << QStringLiteral("physics")
                               << QStringList({QStringLiteral("numbered-journal"), QStringLiteral("physics-letters-test")});
        QTest::newRow("format and title word, any case") << QStringLiteral("NUMERIC letters")
                                                         << QStringList({QStringLiteral("physics-letters-test")});
        QTest::newRow("short title") << QStringLiteral("njt") << QStringList({QStringLiteral("numbered-journal")});
        QTest::newRow("note styles") << QStringLiteral("note") << QStringList({QStringLiteral("orphan")});
        QTest::newRow("nothing") << QStringLiteral("chemistry") << QStringList();
    }
    void searchFindsEveryWord()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, names);
        TCslCatalog catalog;
        catalog.Scan({Fixtures});
        QCOMPARE(Names(catalog.Search(words)), names);
    }

    // A user's own style of a name Debian has stands in for it, and is marked as the user's.
    void ownStylesComeLast()
    {
        QTemporaryDir own;
        QVERIFY(QFile::copy(Fixtures + QStringLiteral("/author-year.csl"), own.filePath(QStringLiteral("numbered-journal.csl"))));
        TCslCatalog catalog;
        catalog.Scan({Fixtures, own.path()});
        const TCslStyleInfo *style = catalog.Find(QStringLiteral("numbered-journal"));
        QVERIFY(style && style->Own);
        QCOMPARE(style->Title, QStringLiteral("Author & Year Society"));
        QCOMPARE(catalog.Styles().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestCsl)
#include "tst_csl.moc"
