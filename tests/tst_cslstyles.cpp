// Every installed independent CSL style loads and renders a journal article, a book and a chapter (the
// bibliography, else the citation of a style without one) without an error or an empty entry.
#include "csl/CslCatalog.h"
#include "csl/CslProcessor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Each independent style in the system folder is loaded and tried in turn, and each problem adds
// one line to failures instead of stopping the test, so a single run lists every broken style.
class TestCslStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInstalledStyleRenders()
    {
        QFile file(QStringLiteral(VARNEL_FIXTURES "/csl/items.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QJsonObject> items;
        // Only a journal article, a chapter and a book with an author are kept from the fixture;
        // the count check below fails if the fixture gains or loses one of these.
        for (const QJsonValue &item : QJsonDocument::fromJson(file.readAll()).array())
            if (const QString type = item[QStringLiteral("type")].toString(); type == u"article-journal" || type == u"chapter"
                || (type == u"book" && item.toObject().contains(QStringLiteral("author"))))
                items << item.toObject();
        QCOMPARE(items.size(), 3);

        TCslCatalog catalog;
        catalog.Scan({QString::fromLatin1(TCslCatalog::SystemFolder)});
        int independent = 0;
        QStringList failures;
        for (const TCslStyleInfo &style : catalog.Styles()) {
            if (style.Dependent())
                continue;
            ++independent;
            TCslProcessor processor;
            QString error;
            if (!processor.LoadStyle(style.Path, &error)) {
                failures << style.Name + QStringLiteral(": ") + error;
                continue;
            }
            processor.SetLocale(QString());
            if (processor.HasBibliography()) {
                const QStringList entries = processor.Bibliography(items);
                // A bibliography must give one entry per item and no empty entry: two entries for
                // the three items fail here just as an empty one does.
                if (entries.size() != items.size() || entries.contains(QString()))
                    failures << style.Name + QStringLiteral(": an empty entry among ") + entries.join(QStringLiteral(" | "));
            } else {
                // A style without a bibliography is checked through its citation of each item
                // alone, with all three items passed as the second argument.
                for (const QJsonObject &item : std::as_const(items))
                    if (processor.Citation({item}, items).isEmpty())
                        failures << style.Name + QStringLiteral(": an empty citation of ") + item[QStringLiteral("id")].toString();
            }
        }
        qInfo("%d independent styles rendered the three items, %lld failed", independent, qlonglong(failures.size()));
        // Only the first 30 failures are printed; the comparison below still fails on any number
        // of them.
        for (const QString &failure : std::as_const(failures).mid(0, 30))
            qInfo("  %s", qPrintable(failure));
        // Checked after the loop so that the counts are printed first; 2000 or fewer independent
        // styles means the style package is missing.
        QVERIFY2(independent > 2000, "the Debian package citation-style-language-styles is not installed");
        QCOMPARE(failures, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCslStyles)
#include "tst_cslstyles.moc"
