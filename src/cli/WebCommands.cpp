// Commands that reach the web: a paper from its address or DOI, with its PDF.

#include "Commands.h"
#include "exchange/PdfPapers.h"
#include <QJsonObject>
#include "shell/IniFile.h"
#include "shell/Options.h"
#include "web/AddPaperFromWeb.h"
#include "web/DownloadQueue.h"
#include "web/Downloader.h"
#include "web/WebParser.h"

int RunFetch(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption noDownload(QStringLiteral("no-download"), QStringLiteral("Store the citation only."));
    parser.addOption(noDownload);
    // Exactly one address or DOI is accepted.
    ParseCommand(parser, arguments, 1, 1);
    const QString address = parser.positionalArguments().front();
    TdmMain &dm = context.Library();
    TConfig &config = context.Config();
    const TProxyOptions &proxy = config.GetOptions<TProxyOptions>();
    TWebParser retriever(&proxy, TWebSites::FromIni(config.IniFile()));
    int jid = 0, pid = 0;
    // AddPaperFromWeb fills jid and pid. A Stored count of 0 means nothing was saved, and that is
    // reported as an error.
    const TWebImport found = AddPaperFromWeb(dm, context.Prompts(), retriever, address, jid, pid);
    if (found.Outcome.Stored == 0)
        throw EVarnelError(QStringLiteral("No citation was found at \"%1\"").arg(address));
    // PreparePaper(pid) sets up the paper list that GetPapers then reads, and its first entry is
    // taken as the stored paper.
    dm.PreparePaper(pid);
    TPapers papers;
    dm.GetPapers(papers);
    if (papers.empty())
        throw EVarnelError(QStringLiteral("The paper stored from \"%1\" cannot be read back").arg(address));
    TPaperRecord &paper = *papers.front();
    context.Out << paper.ID << u'\t' << paper.Title << u'\n';
    // With --no-download the command ends once the citation line is printed.
    if (parser.isSet(noDownload))
        return 0;
    if (found.PdfURL.isEmpty()) {
        context.Out << QStringLiteral("Download: no PDF address found\n");
        return 0;
    }
    TDownloader downloader(dm, context.Prompts(), &proxy);
    downloader.Root = context.LibraryFolder();
    // The downloader gets the retriever's cookies, so the PDF request carries the session from the
    // citation lookup.
    downloader.SetCookies(retriever.Cookies());
    const TProgress progress = context.Progress(QStringLiteral("Downloading"));
    // Progress is reported only when the context supplies a callback. The downloader's percent is
    // passed on against a total of 100.
    if (progress)
        downloader.OnProgress = [&progress](int percent, int) { progress(percent, 100); };
    const TDownloadData entry = DownloadEntry(paper, found.PdfURL);
    const bool saved = downloader.Download(entry);
    context.EndProgress();
    if (!saved)
        throw EVarnelError(QStringLiteral("The PDF at \"%1\" was not downloaded").arg(found.PdfURL));
    // The printed path joins Root, Folder, FileName and Ext with nothing placed between them.
    context.Out << QStringLiteral("Downloaded: %1\n").arg(downloader.Root + entry.Folder + entry.FileName + entry.Ext);
    return 0;
}

int RunAddPdf(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption copy(QStringLiteral("copy"), QStringLiteral("Keep the files where they are."));
    const QCommandLineOption move(QStringLiteral("move"), QStringLiteral("Move the files into the library."));
    const QCommandLineOption offline(QStringLiteral("no-lookup"), QStringLiteral("Look up no citation on the web."));
    parser.addOption(copy);
    parser.addOption(move);
    parser.addOption(offline);
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 1, -1);
    if (parser.isSet(copy) && parser.isSet(move))
        throw EUsageError(QStringLiteral("Give --copy or --move, not both"));
    // --copy keeps the originals and --move does not. With neither, the stored AttachKeepsOriginal
    // option decides.
    const bool keepOriginal
        = parser.isSet(copy) || (!parser.isSet(move) && context.Config().GetOptions<TOtherOptions>().AttachKeepsOriginal());
    TdmMain &dm = context.Library();
    TConfig &config = context.Config();
    const TProxyOptions &proxy = config.GetOptions<TProxyOptions>();
    TWebParser retriever(&proxy, TWebSites::FromIni(config.IniFile()));
    TDoiLookup lookup;
    // With --no-lookup the lookup stays empty, so TPdfPapers gets no way to fetch a citation by
    // DOI.
    if (!parser.isSet(offline))
        lookup = [&dm, &retriever](const QString &doi, QString &error) { return AddPaperByDoi(dm, retriever, doi, error); };
    TPdfPapers pdfs(dm, lookup, keepOriginal);
    QJsonArray results;
    bool failed = false;
    for (const QString &file : parser.positionalArguments()) {
        const TPdfPaperResult result = pdfs.Add(file);
        // failed collects across every file, and a failure does not stop the loop. The exit code
        // is 1 when any file failed.
        failed |= result.Outcome == TPdfPaperResult::TOutcome::poFailed;
        if (parser.isSet(JsonOption())) {
            // The name is picked by the outcome's integer value, so this table has to follow
            // TOutcome's order, for example poFailed gives "failed".
            static const char *const outcomes[] = {"cited", "unsorted", "duplicate", "failed"};
            QJsonObject item;
            item.insert(QStringLiteral("File"), result.File);
            item.insert(QStringLiteral("Outcome"), QLatin1String(outcomes[int(result.Outcome)]));
            item.insert(QStringLiteral("PaperID"), result.PaperID);
            item.insert(QStringLiteral("Identifier"), result.Identifier);
            item.insert(QStringLiteral("Message"), result.Message);
            results.append(item);
        } else {
            (result.Outcome == TPdfPaperResult::TOutcome::poFailed ? context.Err : context.Out) << result.Line() << Qt::endl;
        }
    }
    if (parser.isSet(JsonOption()))
        PrintJson(context, results);
    return failed ? 1 : 0;
}
