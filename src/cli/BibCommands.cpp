// Commands of BibTeX and CSL-JSON: exports, citation keys and bound .bib files.

#include "Commands.h"
#include "exchange/BibFiles.h"
#include "exchange/CslJson.h"
#include "shell/Options.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

const QCommandLineOption GroupOption(
    QStringLiteral("group"), QStringLiteral("The group (by title or ID); the whole library without it."), QStringLiteral("NAME"));

} // namespace

int RunExportBib(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption biblatex(QStringLiteral("biblatex"), QStringLiteral("BibLaTeX's field names."));
    const QCommandLineOption noFile(QStringLiteral("no-file"), QStringLiteral("No \"file\" fields."));
    parser.addOption(biblatex);
    parser.addOption(noFile);
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 1, -1);
    const QString fileName = parser.positionalArguments().front();
    const TPapers papers = LoadSelection(context, parser, 1, true);
    TBibOptions bib = BibOptionsOf(context.Config().GetOptions<TOtherOptions>(), context.LibraryFolder());
    bib.BibLaTeX = bib.BibLaTeX || parser.isSet(biblatex);
    bib.WithFile = bib.WithFile && !parser.isSet(noFile);
    SaveBibFile(fileName, BibTeXText(PaperRefs(papers), bib));
    context.Out << QStringLiteral("Exported: %1 papers to %2\n").arg(papers.size()).arg(fileName);
    return 0;
}

int RunExportCslJson(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 1, -1);
    const QString fileName = parser.positionalArguments().front();
    const TPapers papers = LoadSelection(context, parser, 1, true);
    SaveBibFile(fileName, CslJsonText(PaperRefs(papers)));
    context.Out << QStringLiteral("Exported: %1 papers to %2\n").arg(papers.size()).arg(fileName);
    return 0;
}

int RunCiteKeys(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption regenerate(
        QStringLiteral("regenerate"), QStringLiteral("Give the papers new keys from the pattern."));
    parser.addOption(regenerate);
    parser.addOption(JsonOption());
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 0, -1);
    TPapers papers = LoadSelection(context, parser, 0, true);
    if (parser.isSet(regenerate)) {
        QList<int> ids;
        QStringList again;
        for (const auto &paper : papers) {
            ids << paper->ID;
            again << QString::number(paper->ID);
        }
        TdmMain &dm = context.Library();
        dm.RegenerateCiteKeys(ids);
        papers = LoadPapersById(dm, again);
    }
    PrintRecords(
        context, papers, parser.isSet(JsonOption()),
        [](const TPaperRecord &paper) {
            return QJsonObject {{QStringLiteral("ID"), paper.ID}, {QStringLiteral("CiteKey"), paper.CiteKey}};
        },
        [](const TPaperRecord &paper) { return QStringLiteral("%1\t%2").arg(paper.ID).arg(paper.CiteKey); });
    return 0;
}

int RunBindBib(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption remove(QStringLiteral("remove"), QStringLiteral("Stop keeping the file current."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the bound files."));
    parser.addOption(remove);
    parser.addOption(list);
    parser.addOption(GroupOption);
    ParseCommand(parser, arguments, 0, 1);
    TdmMain &dm = context.Library();
    TOtherOptions &options = context.Config().GetOptions<TOtherOptions>();
    if (parser.isSet(list)) {
        for (const TBibBinding &binding : BibBindings(dm, options))
            context.Out << binding.Title << u'\t' << binding.File << u'\n';
        return 0;
    }
    const bool removing = parser.isSet(remove);
    if (removing == !parser.positionalArguments().isEmpty())
        throw EUsageError(QStringLiteral("Give a FILE to bind, or --remove"));
    const int groupId = parser.isSet(GroupOption) ? FindGroup(dm, parser.value(GroupOption)).ID : 0;
    const QString file = removing ? QString() : QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
    BindBibFile(dm, options, groupId, file);
    if (removing) {
        context.Out << QStringLiteral("Unbound\n");
        return 0;
    }
    // Written at once, so the document builds before the next change.
    const TBibOptions bib = BibOptionsOf(options, context.LibraryFolder());
    for (const TBibBinding &binding : BibBindings(dm, options))
        if (binding.GroupID == groupId)
            SaveBibFile(binding.File, BoundBibText(dm, binding, bib));
    context.Out << QStringLiteral("Bound: %1\n").arg(file);
    return 0;
}
