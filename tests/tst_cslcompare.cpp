// Varnel's CSL bibliographies beside the reference processor's (citeproc-js under node, fetched by
// tests/csl-oracle/fetch): the items of tests/fixtures/csl/items.json (the common item types) in a broad sample of
// the installed styles (every 40th independent style by name, or every VARNEL_CSL_SAMPLE_STEP-th, and the styles most asked for). Entries are compared
// in order after whitespace is normalised; the share of identical (style, item) pairs is printed and held above a
// floor, and the pairs that differ are printed for the next look.
#include "csl/CslCatalog.h"
#include "csl/CslProcessor.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString Oracle = QStringLiteral(VARNEL_CSL_ORACLE);
const QString Items = QStringLiteral(VARNEL_FIXTURES "/csl/items.json");
// The share reached when this floor was set; a change to the processor that loses pairs fails here.
constexpr double Floor = 0.97;

QString Normalised(QString text)
{
    return text.simplified();
}

} // namespace

class TestCslCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameBibliographiesAsTheReference()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        QVERIFY2(!node.isEmpty(), "node is not installed (scripts/varnel test installs nodejs)");
        QVERIFY2(QFileInfo::exists(Oracle + QStringLiteral("/node_modules/citeproc/package.json")),
            "the reference processor is missing: run tests/csl-oracle/fetch");
        QFile file(Items);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QJsonObject> items;
        for (const QJsonValue &item : QJsonDocument::fromJson(file.readAll()).array())
            items << item.toObject();

        TCslCatalog catalog;
        catalog.Scan({QString::fromLatin1(TCslCatalog::SystemFolder)});
        QStringList independent;
        for (const TCslStyleInfo &style : catalog.Styles())
            if (!style.Dependent())
                independent << style.Path;
        independent.sort();
        QVERIFY2(independent.size() > 2000, "the Debian package citation-style-language-styles is not installed");
        // VARNEL_CSL_SAMPLE_STEP=1 compares every installed style (some minutes).
        const int step = qEnvironmentVariableIsSet("VARNEL_CSL_SAMPLE_STEP") ? std::max(1, qEnvironmentVariableIntValue("VARNEL_CSL_SAMPLE_STEP")) : 40;
        QStringList sample;
        for (qsizetype i = 0; i < independent.size(); i += step)
            sample << independent[i];
        for (const char *name : {"apa", "ieee", "nature", "vancouver", "chicago-author-date", "harvard-cite-them-right",
                 "american-chemical-society", "elsevier-harvard", "modern-language-association"}) {
            const QString path = QString::fromLatin1(TCslCatalog::SystemFolder) + u'/' + QString::fromLatin1(name) + QStringLiteral(".csl");
            if (!sample.contains(path))
                sample << path;
        }

        QProcess reference;
        reference.start(node, QStringList {Oracle + QStringLiteral("/render.js"), Items} + sample);
        QVERIFY(reference.waitForFinished(step < 40 ? -1 : 90000)); // the whole collection is a measurement by hand
        QCOMPARE(reference.exitCode(), 0);
        const QJsonObject theirs = QJsonDocument::fromJson(reference.readAllStandardOutput()).object();
        QCOMPARE(theirs.size(), sample.size());

        int pairs = 0, same = 0, styles = 0;
        QStringList differing;
        for (const QString &path : std::as_const(sample)) {
            const QJsonValue expected = theirs.value(path);
            if (!expected.isArray()) // a style the reference cannot render is no measure of ours
                continue;
            ++styles;
            TCslProcessor processor;
            QString error;
            QStringList mine;
            if (processor.LoadStyle(path, &error)) {
                processor.SetLocale(QString());
                mine = processor.Bibliography(items);
            }
            const QJsonArray entries = expected.toArray();
            for (qsizetype i = 0; i < entries.size(); ++i) {
                ++pairs;
                const QString want = Normalised(entries[i].toString());
                const QString got = Normalised(mine.value(i));
                if (want == got)
                    ++same;
                else
                    differing << QStringLiteral("%1 #%2\n    reference: %3\n    varnel:    %4").arg(QFileInfo(path).baseName()).arg(i + 1).arg(want, got);
            }
        }
        const double share = pairs ? double(same) / pairs : 0;
        qInfo("CSL bibliographies identical to citeproc-js: %d of %d (style, item) pairs (%.1f %%) in %d styles",
            same, pairs, 100 * share, styles);
        for (const QString &pair : std::as_const(differing))
            qInfo("%s", qPrintable(pair));
        QVERIFY2(share >= Floor, qPrintable(QStringLiteral("%1 % is below the floor of %2 %").arg(100 * share, 0, 'f', 1).arg(100 * Floor)));
    }
};

QTEST_GUILESS_MAIN(TestCslCompare)
#include "tst_cslcompare.moc"
