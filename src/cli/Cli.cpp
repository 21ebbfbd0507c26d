/*
 * Runs the command-line tool. RunCli parses only the global options (help, version, data folder,
 * database file) and stops at the first positional argument, which names the command. That name is
 * looked up in the table from Commands(), a TCliContext is built, and the command's Run receives
 * the remaining arguments, with the command name first. Exit status is 0 on success, 2 for a wrong
 * command line and 1 for a library failure. Bound .bib files are brought up to date after a
 * command succeeds, and also after it fails with a library error.
 */
#include "Cli.h"

#include "Commands.h"
#include "VarnelVersion.h"

#include <QCommandLineParser>

// The table is a function-local static, built on the first call and then shared. RunCli takes the
// first entry whose Name equals the command word exactly, so names must be distinct. Syntax is
// printed again after a usage error. The order here is the order CommandList shows in the help.
const std::vector<TCommand> &Commands()
{
    static const std::vector<TCommand> commands = {
        {"init", "init", "Open the library, creating and seeding it when missing.", RunInit},
        {"stats", "stats", "Count the journals and papers.", RunStats},
        {"import", "import FILE... (- for standard input)",
            "Import RIS, tagged-text, MEDLINE, BibTeX and CSL-JSON files with their full-text files.", RunImport},
        {"journals", "journals [--json]", "List the journals and other containers.", RunJournals},
        {"papers", "papers (--all | --journal ID | --group ID | --id ID...) [--json]", "List papers.", RunPapers},
        {"search",
            "search [--id T] [--author T] [--journal T] [--title T] [--year T] [--volume T] [--issue T] [--pages T] "
            "[--keywords T] [--abstract T] [--added TEXT] [--added-index N] [--review] [--sql] [--json] | search --text QUERY "
            "[--limit N] [--json]",
            "Search the library's fields, or with --text everything, PDF text included, ranked.", RunSearch},
        {"review", "review ID... [--clear]", "Mark papers for review, or clear their marks.", RunReview},
        {"index", "index [--rebuild]", "Bring the search index up to the library (or build it again).", RunIndex},
        {"styles", "styles [--json]", "List the citation styles.", RunStyles},
        {"format",
            "format [--style TITLE] [--rtf] [--csl STYLE [--format text|html|rtf] [--locale xx-XX]] (--all | --journal ID "
            "| --group ID | --id ID...)",
            "Print the formatted references of papers (in the window's current style unless one is given).", RunFormat},
        {"export-ris", "export-ris DIR (--all | --id ID...) [--pdf]", "Export papers as RIS files.", RunExportRis},
        {"backup", "backup FILE [--no-pdf]", "Write the whole library, its PDF files too, to a backup archive.",
            RunBackup},
        {"restore", "restore FILE --yes", "Replace the library by a backup archive.", RunRestore},
        {"empty", "empty --yes", "Start an empty library, keeping the old one as .bak.", RunEmpty},
        {"sync", "sync", "Mark papers local or not by the files in the library folder.", RunSync},
        {"attach", "attach ID FILE [--copy | --move]",
            "Take a full-text file into the library as a paper's file (copied unless moved or set so).", RunAttach},
        {"styles-export", "styles-export FILE", "Write the style list file.", RunStylesExport},
        {"styles-import", "styles-import FILE", "Replace the styles by a style list file.", RunStylesImport},
        {"groups-export", "groups-export FILE", "Write the group list file.", RunGroupsExport},
        {"groups-import", "groups-import FILE", "Add the memberships of a group list file.", RunGroupsImport},
        {"groups", "groups [--json]", "List the groups and folders.", RunGroups},
        {"group-add", "group-add TITLE [--code N]", "Add a group.", RunGroupAdd},
        {"group-papers", "group-papers GID PID...", "Add papers to a group.", RunGroupPapers},
        {"fetch", "fetch URL [--no-download]", "Add a paper from its web address or DOI and download its PDF.",
            RunFetch},
        {"add-pdf", "add-pdf FILE.pdf... [--copy | --move] [--no-lookup] [--json]",
            "Make papers of PDF files: by the DOI or arXiv identifier found in them, else from their own information "
            "(in \"Unsorted PDFs\", marked for review); a PDF already in the library is not added again.",
            RunAddPdf},
        {"csl-styles", "csl-styles [--search WORDS] [--json]",
            "List the installed CSL styles (name, format, title).", RunCslStyles},
        {"csl-add", "csl-add FILE.csl...", "Add your own CSL styles (copied into the data folder).", RunCslAdd},
        {"csl-remove", "csl-remove NAME...", "Remove your own CSL styles.", RunCslRemove},
        {"export-bib", "export-bib FILE (--all | --id ID... | --group NAME) [--biblatex] [--no-file]",
            "Write papers to a BibTeX (or BibLaTeX) file.", RunExportBib},
        {"export-csljson", "export-csljson FILE (--all | --id ID... | --group NAME)",
            "Write papers to a CSL-JSON file.", RunExportCslJson},
        {"citekeys", "citekeys (--all | --id ID... | --group NAME) [--regenerate] [--json]",
            "List papers' citation keys, or give them new ones from the pattern.", RunCiteKeys},
        {"bind-bib", "bind-bib (FILE | --remove | --list) [--group NAME]",
            "Keep a .bib file current with the library or a group, or stop.", RunBindBib},
        {"writer",
            "writer (cite --id ID... | bibliography | to-text | to-objects --group NAME | "
            "extract --group NAME | refresh) [--style TITLE | --csl STYLE [--locale xx-XX]] [--connection STRING | "
            "--document FILE] [--fast] [--at-end]",
            "Cite, list, convert and collect citations in the running Writer's document, or in a file.", RunWriter},
    };
    return commands;
}

namespace {

// Each command takes two lines, its syntax and then its indented summary. The char pointers in the
// table are read as Latin-1.
QString CommandList()
{
    QString text = QStringLiteral("\nCommands:\n");
    for (const TCommand &command : Commands())
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(command.Syntax), QLatin1String(command.Summary));
    return text;
}

} // namespace

int RunCli(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // This parser sees only the global options; each command builds its own parser from the
    // arguments passed on.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Varnel command-line tool: work with a Varnel library from a shell."));
    const QCommandLineOption helpOption(
        QStringList {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption(
        QStringList {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit."));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
        QStringLiteral("The data folder (varnel.ini, Database/, Library/) to use."), QStringLiteral("DIR"));
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("The database file to use."), QStringLiteral("FILE"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(dataDirOption);
    parser.addOption(dbOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run, then its arguments."));
    // Everything after the command word, options included, is kept as positional, so the command's
    // own parser can read options this parser does not know. For example, "papers --all --json"
    // gives the positional list {"papers", "--all", "--json"} instead of an unknown-option error.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    // A parse failure here can only come from the global options, such as an unknown option placed
    // before the command word, and is a usage error with status 2.
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    // Version is checked before help. Both return before any context exists, so neither opens a
    // configuration or a library.
    if (parser.isSet(versionOption)) {
        out << QStringLiteral("varnel-cli ") << QStringLiteral(VARNEL_VERSION) << Qt::endl;
        return 0;
    }
    if (parser.isSet(helpOption)) {
        out << parser.helpText() << CommandList() << Qt::flush;
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // With no command word, the help goes to stderr instead of stdout and the status is 2, so a
    // script can tell it apart from a requested --help.
    if (positional.isEmpty()) {
        err << parser.helpText() << CommandList() << Qt::flush;
        return 2;
    }
    const auto command = std::find_if(Commands().begin(), Commands().end(),
        [&](const TCommand &candidate) { return positional.front() == QLatin1String(candidate.Name); });
    // An unknown name is reported before any context exists, so nothing is opened.
    if (command == Commands().end()) {
        err << QStringLiteral("Unknown command \"") << positional.front() << QStringLiteral("\"; see --help.")
            << Qt::endl;
        return 2;
    }

    // Empty values for --data-dir and --db tell the context to use its configured defaults.
    TCliContext context(out, err, parser.value(dataDirOption), parser.value(dbOption));
    int code = 1;
    try {
        // The whole positional list is passed on, because each command's QCommandLineParser treats
        // its first element, the command word, as the program name.
        code = command->Run(context, positional);
        context.KeepBoundFilesCurrent();
    } catch (const EUsageError &error) {
        err << error.Message() << Qt::endl
            << QStringLiteral("Usage: varnel-cli ") << QLatin1String(command->Syntax) << Qt::endl;
        code = 2;
    } catch (const EVarnelError &error) {
        err << QStringLiteral("error: ") << error.Message() << Qt::endl;
        code = 1;
        // What the command stored before it failed is in the library: the bound files follow it.
        try {
            context.KeepBoundFilesCurrent();
        } catch (const EVarnelError &) {
        }
    }
    // Both streams are flushed before returning, so all output is written even when the caller
    // exits at once.
    out.flush();
    err.flush();
    return code;
}
