// The library's change log: the change numbers the triggers stamp on written rows and the deleted rows' log.

#include "DataModule.h"

#include <QFileInfo>
#include <QMutexLocker>

using TLock = QMutexLocker<QRecursiveMutex>;

quint64 TdmMain::LastChange()
{
    TLock lock(&FLock);
    if (!FAttachment)
        return 0;
    const TFbResult result = Run(QStringLiteral("SELECT GEN_ID(GEN_CHANGES, 0) FROM RDB$DATABASE"), {}, false);
    return result.RowCount() ? result.Value(0, 0).toULongLong() : 0;
}

TdmMain::TLibraryChanges TdmMain::ChangesSince(quint64 change)
{
    TLock lock(&FLock);
    TLibraryChanges changes;
    changes.Last = change;
    if (!FAttachment)
        return changes;
    const QVariant since = QVariant::fromValue(qlonglong(change));
    const auto seen = [&changes](const QVariant &number) { changes.Last = std::max(changes.Last, quint64(number.toULongLong())); };
    const auto ids = [&](const char *table, QList<int> &into, QList<quint64> *numbers) {
        const TFbResult rows
            = Run(QStringLiteral("SELECT ID, CHANGENO FROM %1 WHERE CHANGENO > ? ORDER BY CHANGENO").arg(QLatin1String(table)), {since}, false);
        for (std::size_t row = 0; row < rows.RowCount(); ++row) {
            into << rows.Value(row, 0).toInt();
            if (numbers)
                *numbers << rows.Value(row, 1).toULongLong();
            seen(rows.Value(row, 1));
        }
    };
    ids("PAPERS", changes.Papers, &changes.PaperChanges);
    ids("JOURNALS", changes.Journals, &changes.JournalChanges);
    ids("GROUPS", changes.Groups, nullptr);
    const TFbResult members
        = Run(QStringLiteral("SELECT GID, PID, CHANGENO FROM GROUPLIST WHERE CHANGENO > ? ORDER BY CHANGENO"), {since}, false);
    for (std::size_t row = 0; row < members.RowCount(); ++row) {
        changes.Memberships.append({members.Value(row, 0).toInt(), members.Value(row, 1).toInt()});
        seen(members.Value(row, 2));
    }
    const TFbResult deleted = Run(
        QStringLiteral("SELECT TABLENAME, ROWKEY, OTHERKEY, CHANGENO FROM DELETED_ROWS WHERE CHANGENO > ? ORDER BY CHANGENO"),
        {since}, false);
    for (std::size_t row = 0; row < deleted.RowCount(); ++row) {
        const QString table = deleted.Value(row, 0).toString().trimmed();
        const int key = deleted.Value(row, 1).toInt();
        if (table == u"PAPERS")
            changes.DeletedPapers << key;
        else if (table == u"JOURNALS")
            changes.DeletedJournals << key;
        else if (table == u"GROUPS")
            changes.DeletedGroups << key;
        else if (table == u"GROUPLIST")
            changes.DeletedMemberships.append({key, deleted.Value(row, 2).toInt()});
        seen(deleted.Value(row, 3));
    }
    // The written lists hold rows as they are now; IDs are never given twice, so a paper, journal or group both
    // written and deleted since is gone. A membership, though, may be taken away and given again: one that is
    // there now is no deletion.
    changes.DeletedMemberships.removeIf([&changes](const QPair<int, int> &pair) { return changes.Memberships.contains(pair); });
    return changes;
}

QString TdmMain::LibraryIdentity()
{
    TLock lock(&FLock);
    if (!FAttachment)
        return {};
    if (FIdentity.isEmpty()) {
        // A library put in the place of another (a copy restored by hand) has its own creation time.
        const TFbResult result = Run(QStringLiteral("SELECT MON$CREATION_DATE FROM MON$DATABASE"), {}, false);
        const QString created = result.RowCount() ? result.Value(0, 0).toDateTime().toString(Qt::ISODateWithMs) : QString();
        // The same file however its name is written (relative, through a link).
        const QString canonical = IsServerName(FDBFileName) ? QString() : QFileInfo(FDBFileName).canonicalFilePath();
        FIdentity = (canonical.isEmpty() ? FDBFileName : canonical) + u'|' + created;
    }
    return FIdentity;
}

QList<QPair<int, quint64>> TdmMain::PaperChangeNumbers()
{
    TLock lock(&FLock);
    QList<QPair<int, quint64>> numbers;
    if (!FAttachment)
        return numbers;
    const TFbResult rows = Run(QStringLiteral("SELECT ID, CHANGENO FROM PAPERS ORDER BY ID"), {}, false);
    numbers.reserve(qsizetype(rows.RowCount()));
    for (std::size_t row = 0; row < rows.RowCount(); ++row)
        numbers.append({rows.Value(row, 0).toInt(), rows.Value(row, 1).toULongLong()});
    return numbers;
}
