// The data module's upgrade of an older library to the structure this program writes.

#include "DataModule.h"
#include "PaperKeys.h"
#include "StatementScript.h"

#include <QMutexLocker>

using TLock = QMutexLocker<QRecursiveMutex>;

namespace {

// The library's version lives in a generator of its own: reading it needs no table, and a library made before
// versions were kept simply has none.
const QString VersionGenerator = QStringLiteral("GEN_VARNEL_VERSION");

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
    }
    RunScript({QStringLiteral("CREATE SEQUENCE ") + VersionGenerator,
        QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(VersionGenerator).arg(LibraryVersion)});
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
