// The search index's commands: building it and searching through it.

#include "Commands.h"
#include "JsonOutput.h"
#include "search/SearchIndex.h"

#include <QHash>

namespace {

// The index brought up to the library when this process may write it; when another process (a window) writes
// it, that one keeps it current and it is read as it is.
// verify: every paper's change number compared with the index's too (Verify).
std::unique_ptr<TSearchIndex> CurrentIndex(TCliContext &context, bool rebuild, bool verify)
{
    TdmMain &dm = context.Library();
    auto index = LibrarySearchIndex(context.Config());
    QString error;
    if (!index->OpenForWriting(&error)) {
        if (rebuild)
            throw EVarnelError(error);
        context.Err << error << QStringLiteral(": searching it as it is") << Qt::endl;
        return index;
    }
    if (rebuild)
        index->Rebuild(dm, context.Progress(QStringLiteral("Indexing papers")));
    else
        index->CatchUp(dm, context.Progress(QStringLiteral("Indexing papers")));
    context.EndProgress();
    if (verify)
        index->Verify(dm);
    if (index->TextsPending() > 0) {
        index->IndexTexts(dm, -1, context.Progress(QStringLiteral("Reading PDF texts")));
        context.EndProgress();
    }
    return index;
}

} // namespace

int RunIndex(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption rebuild(QStringLiteral("rebuild"), QStringLiteral("Index every paper again."));
    parser.addOption(rebuild);
    ParseCommand(parser, arguments, 0, 0);
    const auto index = CurrentIndex(context, parser.isSet(rebuild), true);
    context.Out << QStringLiteral("%1 papers indexed, %2 PDF texts to read, %3 KB on disk")
                       .arg(index->PaperCount())
                       .arg(index->TextsPending())
                       .arg(index->SizeOnDisk() / 1024)
                << u'\n';
    return 0;
}

int SearchText(TCliContext &context, const QString &query, int limit, bool json)
{
    if (query.trimmed().isEmpty())
        throw EUsageError(QStringLiteral("--text needs words to search for"));
    const auto index = CurrentIndex(context, false, false);
    QString error;
    const QList<TSearchHit> hits = index->Search(query, limit, false, &error);
    if (!error.isEmpty())
        throw EVarnelError(QStringLiteral("The search \"%1\" cannot be read: %2").arg(query, error));
    QList<int> ids;
    for (const TSearchHit &hit : hits)
        ids << hit.PaperID;
    TPapers papers;
    context.Library().GetPapersById(ids, papers);
    QHash<int, const TPaperRecord *> byId;
    for (const auto &paper : papers)
        byId.insert(paper->ID, paper.get());
    QJsonArray list;
    for (const TSearchHit &hit : hits) {
        const TPaperRecord *paper = byId.value(hit.PaperID);
        if (!paper) // deleted since the index last saw the library
            continue;
        if (json) {
            QJsonObject item = PaperJson(*paper);
            item.insert(QStringLiteral("Weight"), hit.Weight);
            item.insert(QStringLiteral("Snippet"), hit.Snippet);
            list.append(item);
        } else {
            context.Out << paper->ID << u'\t' << paper->Year << u'\t' << paper->Title;
            if (!hit.Snippet.isEmpty())
                context.Out << u'\t' << hit.Snippet;
            context.Out << u'\n';
        }
    }
    if (json)
        PrintJson(context, list);
    return 0;
}
