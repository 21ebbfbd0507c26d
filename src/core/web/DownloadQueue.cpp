/*
 * Builds queue entries from library papers and keeps the download list, each entry held by a
 * unique pointer and found by a linear search on its paper ID. Add and Delete change rows, emit
 * ListChanged and refresh the page's count label. The worker's steps look the entry up by ID each
 * time, so a step for an entry deleted meanwhile does nothing.
 */
#include "DownloadQueue.h"

TDownloadData DownloadEntry(const TPaperRecord &paper, const QString &pdfUrl)
{
    TDownloadData entry;
    entry.ID = paper.ID;
    entry.Journal = paper.JournalTitle();
    entry.Title = paper.Title;
    entry.URL = paper.URL;
    entry.PdfUrl = pdfUrl;
    entry.FileName = paper.FileName;
    entry.Folder = paper.Folder;
    entry.Ext = paper.Ext;
    entry.State = TDownloadState::dsWait;
    return entry;
}

TDownloadQueue::TDownloadQueue(QObject *parent)
    : QObject(parent)
{ }

int TDownloadQueue::RowOf(int id) const
{
    for (std::size_t row = 0; row < FEntries.size(); ++row)
        if (FEntries[row]->ID == id)
            return int(row);
    return -1;
}

bool TDownloadQueue::Add(const TPaperRecord &paper, const QString &pdfUrl)
{
    // Refusing a queued ID keeps the one-entry-per-ID rule that RowOf relies on.
    if (RowOf(paper.ID) >= 0)
        return false;
    auto entry = std::make_unique<TDownloadData>(DownloadEntry(paper, pdfUrl));
    FEntries.push_back(std::move(entry));
    Q_EMIT ListChanged();
    NotifyCount();
    return true;
}

// The page's count follows the list also while no run is going (entries queued without starting, deleted).
void TDownloadQueue::NotifyCount()
{
    UpdateCount();
    Q_EMIT PageChanged();
}

void TDownloadQueue::Delete(const QSet<int> &ids)
{
    // A running entry stays even when its ID is selected; the signals fire only when something was
    // removed.
    const auto removed = std::erase_if(FEntries,
        [&ids](const auto &entry) { return ids.contains(entry->ID) && entry->State != TDownloadState::dsRun; });
    if (removed) {
        Q_EMIT ListChanged();
        NotifyCount();
    }
}

void TDownloadQueue::Clear()
{
    FEntries.clear();
    FPage.Count = QStringLiteral("(0)");
    Q_EMIT ListChanged();
    Q_EMIT PageChanged();
}

void TDownloadQueue::SetEntryState(int id, TDownloadState state)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    FEntries[std::size_t(row)]->State = state;
    Q_EMIT EntryChanged(row);
}

void TDownloadQueue::CountFailure(int id, const QString &reason, int maxAttempts)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    TDownloadData &entry = *FEntries[std::size_t(row)];
    ++entry.Attempts;
    entry.Failure = reason;
    // With maxAttempts 3, the first and second failures leave dsError and the third gives
    // dsFailed.
    entry.State = entry.Attempts >= maxAttempts ? TDownloadState::dsFailed : TDownloadState::dsError;
    Q_EMIT EntryChanged(row);
}

void TDownloadQueue::SetPdfUrl(int id, const QString &pdfUrl)
{
    const int row = RowOf(id);
    if (row >= 0)
        FEntries[std::size_t(row)]->PdfUrl = pdfUrl;
}

void TDownloadQueue::RemoveEntry(int id)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    // The count label is not refreshed here; UpdateCount and NotifyPage are separate steps.
    FEntries.erase(FEntries.begin() + row);
    Q_EMIT ListChanged();
}

void TDownloadQueue::UpdateCount()
{
    FPage.Count = QStringLiteral("(%1)").arg(FEntries.size());
}
