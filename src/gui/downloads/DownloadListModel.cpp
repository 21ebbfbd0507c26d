/*
 * Table model that reads the download queue on every request instead of keeping a copy, showing
 * four columns (journal, title, size, state) for each queue entry. A change to the queue's list
 * resets the whole model. A change to one entry only repaints that row across all its columns.
 * Running entries are drawn green and erroneous or failed ones red.
 */
#include "downloads/DownloadListModel.h"

#include "shell/TextUtils.h"

#include <QColor>

TDownloadListModel::TDownloadListModel(TDownloadQueue &queue, QObject *parent)
    : QAbstractTableModel(parent)
    , FQueue(queue)
{
    // A reset is needed because rows may have been added, removed or reordered, so no row index
    // stays reliable.
    connect(&queue, &TDownloadQueue::ListChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The row index comes from the queue; the range spans column 0 to the last column.
    connect(&queue, &TDownloadQueue::EntryChanged, this,
        [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

QString TDownloadListModel::StateText(TDownloadState state)
{
    switch (state) {
    case TDownloadState::dsWait:
        return QStringLiteral("Waiting");
    case TDownloadState::dsRun:
        return QStringLiteral("Download");
    case TDownloadState::dsOk:
        return QStringLiteral("Done");
    case TDownloadState::dsError:
        return QStringLiteral("Error");
    case TDownloadState::dsFailed:
        return QStringLiteral("Failed");
    }
    // A value outside the listed states gives an empty text.
    return {};
}

int TDownloadListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : FQueue.Count();
}

int TDownloadListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TDownloadListModel::data(const QModelIndex &index, int role) const
{
    // A row past the queue's current end gives no data, since the queue may shrink before the
    // reset arrives.
    if (!index.isValid() || index.row() >= FQueue.Count())
        return {};
    const TDownloadData &entry = FQueue.Entry(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return entry.Journal;
        case 1:
            return entry.Title;
        case 2:
            return FormatSize(entry.Size, false);
        // Column 3 and any other column show the state; only a failed entry gets ": " and its
        // failure reason appended.
        default:
            return entry.State == TDownloadState::dsFailed ? StateText(entry.State) + QStringLiteral(": ") + entry.Failure
                                                           : StateText(entry.State);
        }
    }
    // The tooltip appears in any state once a failure text exists, with the attempt count first.
    if (role == Qt::ToolTipRole && !entry.Failure.isEmpty())
        return QStringLiteral("%1 attempt(s) failed: %2").arg(entry.Attempts).arg(entry.Failure);
    // Other states keep the view's default colour.
    if (role == Qt::ForegroundRole) {
        if (entry.State == TDownloadState::dsRun)
            return QColor(0, 128, 0);
        if (entry.State == TDownloadState::dsError || entry.State == TDownloadState::dsFailed)
            return QColor(255, 0, 0);
    }
    return {};
}

QVariant TDownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[] = {"Journal", "Title", "Size", "State"};
    // The range check keeps the section inside the four-entry caption array.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3)
        return {};
    return QString::fromLatin1(captions[section]);
}
