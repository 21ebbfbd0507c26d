// Commands that move citations and whole libraries in and out: import, exports, archives, list files.

#include "Commands.h"
#include "exchange/Backup.h"
#include "exchange/ImportFile.h"
#include "exchange/ListFiles.h"
#include "exchange/TextFiles.h"
#include "shell/FileUtils.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

// This option is added by both restore and empty.
const QCommandLineOption YesOption(QStringLiteral("yes"), QStringLiteral("Answer yes: go on without asking."));

// Replacing or emptying the whole library is only done when the command line says so.
void RequireYes(TCliContext &context, const QCommandLineParser &parser, const QString &what)
{
    // A missing --yes is a library error, so it exits with 1. Once --yes is given, the prompts
    // answer yes, so questions asked during the replacement go on instead of being refused.
    if (!parser.isSet(YesOption))
        throw EVarnelError(what + QStringLiteral(" replaces the whole library; give --yes to go on"));
    context.AnswerYes();
}

// The count comes from the library's statistics. It is read after the command's work, so it shows
// the library as the command left it.
int PaperCount(TdmMain &dm)
{
    TStatRecord stats;
    dm.GetStats(stats);
    return stats.Papers;
}

} // namespace

// Files are imported one after another, and every outcome is added to one total. jid and pid are
// passed by reference to every import, so their values carry from one file into the next. A
// failing file stops the loop, but everything stored before it stays and is counted. The summary
// is printed first, and the failure is thrown afterwards, giving status 1.
int RunImport(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 1, -1);
    TdmMain &dm = context.Library();
    const QStringList files = parser.positionalArguments();
    TRISImporter::TOutcome outcome;
    int jid = 0, pid = 0;
    const TProgress progress = context.Progress(QStringLiteral("Importing files"));
    // What was stored before a file that cannot be read stays, and is counted.
    QString failure;
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Progress is reported before each file, so three files show 0, 1 and 2 of 3.
            if (progress)
                progress(int(i), int(files.size()));
            // "-" reads standard input once, as text decoded and split into lines, instead of
            // opening a file of that name.
            if (files[i] == QLatin1String("-")) {
                QFile in;
                if (!in.open(stdin, QIODevice::ReadOnly))
                    throw EVarnelError(QStringLiteral("Cannot read standard input"));
                outcome += ImportCitationLines(dm, SplitLines(DecodeText(in.readAll())), jid, pid);
            } else {
                outcome += ImportCitationFile(dm, files[i], context.LibraryFolder(), jid, pid);
            }
        }
    } catch (const EVarnelError &error) {
        failure = error.Message();
    }
    context.EndProgress();
    // "Imported" counts the papers stored (added or completed), each once; the skipped records go to stderr.
    context.Out << QStringLiteral("Imported: %1\nAdded: %2\nUpdated: %3\nMerged: %4\nSkipped: %5\n")
                       .arg(outcome.Stored)
                       .arg(outcome.Added)
                       .arg(outcome.Updated)
                       .arg(outcome.Merged)
                       .arg(outcome.Failed);
    // A run that found no records and had no failure gets the import report as a warning on
    // stderr.
    if (outcome.Records == 0 && failure.isEmpty())
        context.Prompts().ShowMessage(ImportReport(outcome).Text, TMessageKind::mkWarning, QString());
    for (const QString &skipped : std::as_const(outcome.Skipped))
        context.Prompts().ShowMessage(skipped, TMessageKind::mkWarning, QStringLiteral("skipped"));
    if (!failure.isEmpty())
        throw EVarnelError(failure);
    return 0;
}

int RunExportRis(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Export the full-text files too."));
    parser.addOption(pdf);
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 1, -1);
    // Only --all or --id are allowed here. LoadSelection still rejects a command line that gives
    // neither.
    if (parser.isSet(QStringLiteral("journal")) || parser.isSet(QStringLiteral("group")))
        throw EUsageError(QStringLiteral("export-ris takes --all or --id ID..."));
    if (parser.isSet(QStringLiteral("all")) && parser.isSet(pdf))
        throw EUsageError(QStringLiteral("--pdf goes with --id ID..."));
    const QString folder = parser.positionalArguments().front();
    // --all loads nothing here, because ExportAllRIS reads the library itself. The other choice
    // loads the papers before the output folder is created, so a bad ID creates no folder.
    const TPapers papers = parser.isSet(QStringLiteral("all")) ? TPapers() : LoadSelection(context, parser, 1);
    if (!ForceFolder(QString(), folder))
        throw EVarnelError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    int exported = 0;
    if (parser.isSet(QStringLiteral("all"))) {
        exported = ExportAllRIS(context.Library(), folder, context.Progress(QStringLiteral("Exporting")));
    } else {
        ExportRISFiles(PaperRefs(papers), folder, context.Progress(QStringLiteral("Exporting citations")));
        if (parser.isSet(pdf))
            ExportPaperFiles(PaperRefs(papers), context.LibraryFolder(), folder, false, context.Prompts(),
                context.Progress(QStringLiteral("Exporting files")));
        // The count reported is either what ExportAllRIS returns or the number of papers selected.
        exported = int(papers.size());
    }
    context.EndProgress();
    context.Out << QStringLiteral("Exported: %1\n").arg(exported);
    return 0;
}

int RunBackup(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption noPdf(
        QStringLiteral("no-pdf"), QStringLiteral("Leave the papers' files out: a small archive of the library alone."));
    parser.addOption(noPdf);
    // Exactly one FILE. Papers' files are included unless --no-pdf is given.
    ParseCommand(parser, arguments, 1, 1);
    const QString fileName = parser.positionalArguments().front();
    TdmMain &dm = context.Library();
    BackupLibrary(dm, fileName, context.Progress(QStringLiteral("Backing up")), !parser.isSet(noPdf),
        context.LibraryFolder());
    context.EndProgress();
    // The count is read from the library after the archive is written.
    context.Out << QStringLiteral("Backed up: %1 papers to %2\n").arg(PaperCount(dm)).arg(fileName);
    return 0;
}

int RunRestore(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(YesOption);
    ParseCommand(parser, arguments, 1, 1);
    // The checks for --yes and for the archive file come before LibraryToReplace, so a refused or
    // mistyped restore opens and changes nothing.
    RequireYes(context, parser, QStringLiteral("Restoring"));
    const QString fileName = parser.positionalArguments().front();
    if (!QFileInfo(fileName).isFile())
        throw EVarnelError(QStringLiteral("There is no archive \"%1\"").arg(fileName));
    // This still works when the current database cannot be opened, which is the case a restore
    // must cover.
    TdmMain &dm = context.LibraryToReplace();
    RestoreLibrary(
        dm, context.Prompts(), fileName, context.LibraryFolder(), context.Progress(QStringLiteral("Restoring")));
    context.EndProgress();
    // The count comes from the library after the restore, so it is the archive's count.
    context.Out << QStringLiteral("Restored: %1 papers\n").arg(PaperCount(dm));
    return 0;
}

int RunEmpty(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(YesOption);
    // No positional arguments are allowed. EmptyDatabase returns the name under which the old
    // library is kept.
    ParseCommand(parser, arguments, 0, 0);
    RequireYes(context, parser, QStringLiteral("Emptying"));
    TdmMain &dm = context.LibraryToReplace();
    const QString kept = EmptyDatabase(dm);
    context.Out << QStringLiteral("Emptied: the previous library is kept as %1\n").arg(kept);
    return 0;
}

int RunSync(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 0, 0);
    TdmMain &dm = context.Library();
    SyncLocalFiles(dm, context.LibraryFolder());
    // The count printed is the library's whole paper count, not the number of papers whose mark
    // changed.
    context.Out << QStringLiteral("Synced: %1 papers with %2\n").arg(PaperCount(dm)).arg(context.LibraryFolder());
    return 0;
}

int RunAttach(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption copy(QStringLiteral("copy"), QStringLiteral("Keep the file where it is."));
    const QCommandLineOption move(QStringLiteral("move"), QStringLiteral("Move the file into the library."));
    parser.addOption(copy);
    parser.addOption(move);
    ParseCommand(parser, arguments, 2, 2);
    // --copy and --move together are a usage error.
    if (parser.isSet(copy) && parser.isSet(move))
        throw EUsageError(QStringLiteral("Give --copy or --move, not both"));
    const int id = ParseId(parser.positionalArguments().front(), QStringLiteral("Paper ID"));
    const QString file = parser.positionalArguments().at(1);
    // The file's existence is checked before the library is opened.
    if (!QFileInfo(file).isFile())
        throw EVarnelError(QStringLiteral("There is no file \"%1\"").arg(file));
    // Without an option, as the window does once the user has chosen; copied while nothing is chosen.
    const bool keepOriginal
        = parser.isSet(copy) || (!parser.isSet(move) && context.Config().GetOptions<TOtherOptions>().AttachKeepsOriginal());
    TdmMain &dm = context.Library();
    TPapers papers = LoadPapersById(dm, {QString::number(id)});
    TPaperRecord &paper = *papers.front();
    if (!MoveIntoLibrary(context.LibraryFolder(), paper, file, keepOriginal))
        throw EVarnelError(QStringLiteral("\"%1\" could not be copied into the library").arg(file));
    // The record as MoveIntoLibrary left it is written back to the library.
    dm.UpdatePaper(paper);
    context.Out << QStringLiteral("Attached: %1 to paper %2 (%3)\n")
                       .arg(StoredPaperPath(context.LibraryFolder(), paper))
                       .arg(id)
                       .arg(keepOriginal ? QStringLiteral("copied") : QStringLiteral("moved"));
    return 0;
}

namespace {

// A list file written from the library: "Exported: N <what>" with the count the library then holds.
int ExportList(TCliContext &context, const QStringList &arguments, QString (*text)(TdmMain &), int (*count)(TdmMain &),
    const QString &summary)
{
    QCommandLineParser parser;
    // Exactly one positional argument, the list file.
    ParseCommand(parser, arguments, 1, 1);
    TdmMain &dm = context.Library();
    SaveTextFile(parser.positionalArguments().front(), text(dm));
    // summary holds one %1, filled with the count taken from the library.
    context.Out << summary.arg(count(dm)) << u'\n';
    return 0;
}

// A list file read into the library, read whole before the library changes.
int ImportList(TCliContext &context, const QStringList &arguments, void (*import)(TdmMain &, const QStringList &),
    int (*count)(TdmMain &), const QString &summary)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 1, 1);
    // The whole file is read before the library is opened, so an unreadable file fails with no
    // change to the library.
    const QStringList lines = ReadTextLines(parser.positionalArguments().front());
    TdmMain &dm = context.Library();
    import(dm, lines);
    // The count is of what the library holds after the import, not of what the file added.
    context.Out << summary.arg(count(dm)) << u'\n';
    return 0;
}

int StyleCount(TdmMain &dm)
{
    TTemplates styles;
    dm.GetTemplates(styles);
    return int(styles.size());
}

int GroupCount(TdmMain &dm)
{
    TGroups groups;
    dm.GetGroups(groups);
    return int(groups.size());
}

} // namespace

int RunStylesExport(TCliContext &context, const QStringList &arguments)
{
    return ExportList(context, arguments, StyleListText, StyleCount, QStringLiteral("Exported: %1 styles"));
}

int RunStylesImport(TCliContext &context, const QStringList &arguments)
{
    return ImportList(context, arguments, ImportStyleList, StyleCount, QStringLiteral("Imported: %1 styles"));
}

int RunGroupsExport(TCliContext &context, const QStringList &arguments)
{
    return ExportList(context, arguments, GroupMemberListText, GroupCount, QStringLiteral("Exported: %1 groups"));
}

int RunGroupsImport(TCliContext &context, const QStringList &arguments)
{
    // The printed number is every group in the library, including those that existed before this
    // import.
    return ImportList(
        context, arguments, ImportGroupMemberList, GroupCount, QStringLiteral("Imported: %1 groups in the library"));
}
