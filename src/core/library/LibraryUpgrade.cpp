// The data module's upgrade of an older library to the structure this program writes.

#include "DataModule.h"
#include "PaperKeys.h"
#include "StatementScript.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <array>

using TLock = QMutexLocker<QRecursiveMutex>;

namespace {

// The library's version lives in a generator of its own: reading it needs no table, and a library made before
// versions were kept simply has none.
const QString VersionGenerator = QStringLiteral("GEN_VARNEL_VERSION");

// The seeded styles: the templates a new library is made with (articles, books, proceedings) and those of
// version 1 for the other types, each in its style's manner.
struct TSeededStyle
{
    const char *Title;
    std::array<std::pair<char16_t, const char *>, 3> Seeded;
    std::array<std::pair<char16_t, const char *>, 3> Added;
};

const std::array<TSeededStyle, 4> SeededStyles = {{
    {"Thin Solid Films",
        {{{u'J', "%fn, %ja %jv [(%ji)] (%jy) %pe."}, {u'B', "%fn. %pt, %pb %cy (%jy)"},
            {u'O', "%fn, %pt. %ja [%jv] %ps-%pe (%jy)"}}},
        {{{u'C', "%fn, %pt, in: %pb[, %cy] (%jy) %ps-%pe."}, {u'D', "%fn, %pt, Dissertation (%jy)."},
            {u'P', "%fn, %pt, Patent (%jy)."}}}},
    {"Surface and Coatings Technology",
        {{{u'J', "%fn, %pt, %ja %jv (%jy) %ps."}, {u'B', "%fn. %pt, %pb %cy (%jy)"},
            {u'O', "%fn, %pt. %ja [%jv] %ps-%pe (%jy)"}}},
        {{{u'C', "%fn, %pt, in: %pb[, %cy] (%jy) %ps."}, {u'D', "%fn, %pt, Dissertation (%jy)."},
            {u'P', "%fn, %pt, Patent (%jy)."}}}},
    {"Tribology International",
        {{{u'J', "%ln: %pt. %ja %jv, %ps-%pe (%jy)"}, {u'B', "%fn: %pt, %jt, %ja (%jy)"},
            {u'O', "%ln: %pt. %ja [%jv] %ps-%pe (%jy)"}}},
        {{{u'C', "%ln: %pt. In: %pb[, %cy], %ps-%pe (%jy)"}, {u'D', "%ln: %pt. Dissertation (%jy)"},
            {u'P', "%ln: %pt. Patent (%jy)"}}}},
    {"Carbon",
        {{{u'J', "%ld. %pt. %jd %jy; \\b %jv\\b0[(%ji)]:%ps-%pe."}, {u'B', "%ld. %pt. %cy: %pb; %jy."},
            {u'O', "%ln: %pt. %ja [%jv] %ps-%pe (%jy)"}}},
        {{{u'C', "%ld. %pt. In: %pb; %jy. p. %ps-%pe."}, {u'D', "%ld. %pt. Dissertation; %jy."},
            {u'P', "%ld. %pt. Patent; %jy."}}}},
}};

} // namespace

int TdmMain::StoredLibraryVersion()
{
    TLock lock(&FLock);
    if (!FAttachment)
        return 0;
    try {
        const TFbResult exists = RawQuery(
            QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '%1'").arg(VersionGenerator));
        if (exists.RowCount() == 0)
            return 0;
        const TFbResult value = RawQuery(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(VersionGenerator));
        return value.RowCount() ? value.Value(0, 0).toInt() : 0;
    } catch (const EVarnelError &) {
        return 0;
    }
}

void TdmMain::UpgradeLibrary()
{
    TLock lock(&FLock);
    if (!FAttachment || FBatchDepth > 0)
        return;
    const int version = StoredLibraryVersion();
    if (version >= LibraryVersion)
        return;
    if (version < 1) {
        RunScript(SplitScriptResource(QStringLiteral("UpgradeTo1")));
        FillMatchKeys();
        AddSeededTemplates();
    }
    if (version < 2)
        RunScript(SplitScriptResource(QStringLiteral("UpgradeTo2")));
    if (version < 3) {
        RunScript(SplitScriptResource(QStringLiteral("UpgradeTo3")));
        FillCiteKeys();
    }
    if (version < 4)
        RunScript(SplitScriptResource(QStringLiteral("UpgradeTo4")));
    if (version < 5)
        RunScript(SplitScriptResource(QStringLiteral("UpgradeTo5")));
    RunScript({QStringLiteral("CREATE SEQUENCE ") + VersionGenerator,
        QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(VersionGenerator).arg(LibraryVersion)});
}

// A seeded style gets the templates of the other publication types only while it holds exactly its seeded
// ones: a style the user changed is left as it is.
void TdmMain::AddSeededTemplates()
{
    TLock lock(&FLock);
    for (const TSeededStyle &seeded : SeededStyles) {
        TTemplateRecord style;
        GetTemplateByTitle(QString::fromUtf8(seeded.Title), style);
        if (style.ID == 0 || style.Fields.size() != qsizetype(seeded.Seeded.size()))
            continue;
        const bool unchanged = std::all_of(seeded.Seeded.begin(), seeded.Seeded.end(), [&](const auto &field) {
            return std::any_of(style.Fields.begin(), style.Fields.end(), [&](const TTemplField &stored) {
                return stored.TType == QChar(field.first) && stored.Value == QString::fromUtf8(field.second);
            });
        });
        if (!unchanged)
            continue;
        RunWrites([&] {
            for (const auto &[type, text] : seeded.Added)
                Run(QStringLiteral("INSERT INTO TemplFields (TID, TTYPE, TVALUE) VALUES (?, ?, ?)"),
                    {style.ID, QString(QChar(type)), QString::fromUtf8(text)}, true);
        });
    }
}

// The match keys of the papers stored before the library had them, written in one transaction.
void TdmMain::FillMatchKeys()
{
    TLock lock(&FLock);
    try {
        const TFbResult papers = RawQuery(QStringLiteral("SELECT ID, Title, DOI FROM Papers WHERE TitleKey IS NULL"));
        if (papers.RowCount() == 0)
            return;
        TBatch batch(*this);
        for (std::size_t row = 0; row < papers.RowCount(); ++row) {
            const QString doi = DoiKey(papers.Value(row, 2).toString());
            const QString title = TitleKey(papers.Value(row, 1).toString());
            Run(QStringLiteral("UPDATE Papers SET DoiKey = ?, TitleKey = ? WHERE ID = ?"),
                {doi.isEmpty() ? QVariant() : QVariant(doi), title.isEmpty() ? QVariant() : QVariant(title),
                    papers.Value(row, 0)},
                true);
        }
        batch.Commit();
    } catch (const EVarnelError &) {
        // Papers without keys are only found as duplicates once they are stored again.
    }
}

// Keys for the papers stored before the library had them, from the pattern, in one transaction: the keys in
// use are known up front, so each paper costs one write.
void TdmMain::FillCiteKeys()
{
    TLock lock(&FLock);
    try {
        const TFbResult missing = RawQuery(QStringLiteral("SELECT FIRST 1 ID FROM Papers WHERE CiteKey IS NULL"));
        if (missing.RowCount() == 0)
            return;
        QSet<QString> used;
        const TFbResult keys = RawQuery(QStringLiteral("SELECT CiteKey FROM Papers WHERE CiteKey IS NOT NULL"));
        for (std::size_t row = 0; row < keys.RowCount(); ++row)
            used.insert(keys.Value(row, 0).toString());
        Open(QStringLiteral("SELECT * FROM Papers WHERE CiteKey IS NULL ORDER BY ID"));
        TPapers papers;
        GetPapers(papers);
        TBatch batch(*this);
        for (const auto &paper : papers) {
            const QString base = MakeCiteKey(*paper, FCiteKeyPattern);
            QString key = base;
            for (int n = 1; used.contains(key); ++n)
                key = base + CiteKeySuffix(n);
            used.insert(key);
            Run(QStringLiteral("UPDATE Papers SET CiteKey = ? WHERE ID = ?"), {key, paper->ID}, true);
        }
        batch.Commit();
    } catch (const EVarnelError &) {
        // Papers without keys get theirs when they are next stored.
    }
}
