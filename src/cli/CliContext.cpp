/*
 * Implements the state of one run and the helpers every command shares. The configuration, the
 * prompts and the library are each created on first use and then kept. Library() needs Config()
 * and Prompts(), and it records the library's change count so that KeepBoundFilesCurrent can
 * rewrite bound .bib files only after a change. The free functions check a command's argument
 * counts, IDs and paper selection before the library is opened. They also resolve groups by title
 * or ID and choose a CSL style. Progress bars go to stderr only when stderr is a terminal.
 */
#include "CliContext.h"

#include "csl/CslStyle.h"
#include "exchange/BibFiles.h"
#include "shell/Options.h"

#include "exchange/Backup.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

TCliContext::TCliContext(QTextStream &out, QTextStream &err, QString dataDir, QString dbFile)
    : Out(out)
    , Err(err)
    , FDataDir(std::move(dataDir))
    , FDbFile(std::move(dbFile))
    , FIn(stdin)
    , FTerminal(isatty(STDERR_FILENO) != 0)
{ }

// Ends any progress line still open, so the shell prompt starts on a line of its own.
TCliContext::~TCliContext()
{
    EndProgress();
}

TConfig &TCliContext::Config()
{
    // With no --data-dir, the configuration is found from the program's folder alone. Otherwise
    // the given folder is passed as the data folder.
    if (!FConfig) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        FConfig = FDataDir.isEmpty() ? std::make_unique<TConfig>(programFolder)
                                     : std::make_unique<TConfig>(programFolder, TConfig::TDataFolder {FDataDir});
    }
    return *FConfig;
}

TTerminalPrompts &TCliContext::Prompts()
{
    // Never interactive: a script must not hang on a question, so one without --yes is answered no.
    if (!FPrompts)
        FPrompts = std::make_unique<TTerminalPrompts>(Err, FIn, TTerminalPrompts::TAnswerPolicy::apAsk, false);
    // Created once and shared. AnswerYes later changes the policy of this same object, and the
    // library uses the same object for its questions.
    return *FPrompts;
}

TdmMain &TCliContext::Library()
{
    // The library is opened only once per run. Later calls return the same object.
    if (FDm)
        return *FDm;
    TConfig &config = Config();
    const QString dbFile = FDbFile.isEmpty() ? config.GetSystemFileName(TVarnelSystemFile::sfDBFileName) : FDbFile;
    auto dm = std::make_unique<TdmMain>(Prompts(), [this] { return LibraryFolder(); });
    // The citation key pattern is set before the library is opened, so any keys made while opening
    // already follow it.
    dm->SetCiteKeyPattern(config.GetOptions<TOtherOptions>().CiteKeyPattern());
    // Both a failed open and an open that left no connection count as failure. The library's last
    // error is appended only when it is non-empty.
    if (!dm->OpenLibrary(dbFile, config.GetSystemFileName(TVarnelSystemFile::sfDBUpdateFile), false)
        || !dm->Connected())
        throw EVarnelError(QStringLiteral("Cannot open the library database \"%1\"").arg(dbFile)
            + (dm->LastError().isEmpty() ? QString() : QStringLiteral(": ") + dm->LastError()));
    const QString notice = InterruptedRestoreNotice(dbFile);
    if (!notice.isEmpty())
        Err << QStringLiteral("varnel-cli: warning: ") << notice << Qt::endl;
    // FDm is assigned only after a successful open, so a failed call leaves no library and a later
    // call tries again.
    FDm = std::move(dm);
    // The count is taken after opening, so changes made while opening (creating, seeding, the
    // update script) do not count as changes by the command.
    FOpenedAt = FDm->ChangeCount();
    return *FDm;
}

void TCliContext::KeepBoundFilesCurrent()
{
    // Nothing is done when no command opened the library, when it is not connected, or when its
    // change count is the same as at opening.
    if (!FDm || !FDm->Connected() || FDm->ChangeCount() == FOpenedAt)
        return;
    QStringList failures;
    // Failures are collected, not thrown, and each one becomes a warning. A single bad bound file
    // does not change the exit status.
    RewriteBoundBibFiles(*FDm, Config().GetOptions<TOtherOptions>(), LibraryFolder(), &failures);
    for (const QString &failure : std::as_const(failures))
        Err << QStringLiteral("varnel-cli: warning: the bound .bib file was not rewritten: ") << failure << Qt::endl;
}

TGroupRecord FindGroup(TdmMain &dm, const QString &nameOrId)
{
    // Titles are tried first and folders are skipped; IDs are tried only afterwards. A group
    // titled "12" is therefore found before the group whose ID is 12. The ID search does not skip
    // folders, and null entries are passed over in both searches.
    TGroups groups;
    dm.GetGroups(groups);
    for (const auto &group : groups)
        if (group && !IsGroupFolder(*group) && group->Title == nameOrId)
            return *group;
    bool number = false;
    const int id = nameOrId.toInt(&number);
    for (const auto &group : groups)
        if (group && number && group->ID == id)
            return *group;
    // This is a library error, not a usage error, so the run exits with 1 and no usage line.
    throw EVarnelError(QStringLiteral("There is no group \"%1\"").arg(nameOrId));
}

TdmMain &TCliContext::LibraryToReplace()
{
    // If the library opens, it is returned as it is. If opening fails, Library() has left FDm
    // empty, so a fresh object can take its place.
    try {
        return Library();
    } catch (const EVarnelError &error) {
        Err << QStringLiteral("varnel-cli: warning: ") << error.Message() << QStringLiteral("; it is replaced all the same.")
            << Qt::endl;
    }
    TConfig &config = Config();
    // This object is never opened. It only receives the database file name, the same one Library()
    // would use, for the restore or empty step to replace.
    FDm = std::make_unique<TdmMain>(Prompts(), [this] { return LibraryFolder(); });
    FDm->SetCiteKeyPattern(config.GetOptions<TOtherOptions>().CiteKeyPattern());
    FDm->SetDBFileName(FDbFile.isEmpty() ? config.GetSystemFileName(TVarnelSystemFile::sfDBFileName) : FDbFile);
    return *FDm;
}

TProgress TCliContext::Progress(const QString &label)
{
    // An empty TProgress means "no progress". Callers test it before calling, and the library
    // functions receive it as it is.
    if (!FTerminal)
        return {};
    // The callback captures the context, so it must not be called after the context is destroyed.
    return [this, label](int done, int total) {
        FProgressShown = true;
        // "Indexing papers [##########..........]  50%  5000 of 10000"
        constexpr int Width = 30;
        // done is clamped to 0..total, and the products are taken in 64 bits so that 100 times a
        // large count cannot overflow. For example, 5000 of 10000 gives 15 of 30 marks and 50%. A
        // total of 0 draws an empty bar at 0%.
        const int filled = total > 0 ? int(qint64(Width) * std::clamp(done, 0, total) / total) : 0;
        const int percent = total > 0 ? int(qint64(100) * std::clamp(done, 0, total) / total) : 0;
        // The carriage return redraws the same line each time. EndProgress adds the final line
        // break.
        Err << u'\r' << label << QStringLiteral(" [") << QString(filled, u'#') << QString(Width - filled, u'.')
            << QStringLiteral("] %1%  %2 of %3").arg(percent, 3).arg(done).arg(total) << Qt::flush;
    };
}

void TCliContext::EndProgress()
{
    // A line break is written only when a bar was drawn, so non-terminal runs and runs with no
    // progress get no empty line.
    if (FProgressShown)
        Err << Qt::endl;
    FProgressShown = false;
}

void ParseCommand(QCommandLineParser &parser, const QStringList &arguments, int minimum, int maximum)
{
    // This undoes the global parser's mode: a command's options may follow its positional
    // arguments. For example, "export-bib out.bib --all" reads --all as an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(arguments))
        throw EUsageError(parser.errorText());
    const qsizetype count = parser.positionalArguments().size();
    if (count < minimum)
        throw EUsageError(QStringLiteral("Missing arguments"));
    // A maximum of -1 means no limit. The error names the first argument past the limit. With a
    // maximum of 1 and the positionals {"a", "b"}, it names "b".
    if (maximum >= 0 && count > maximum)
        throw EUsageError(QStringLiteral("Unexpected argument \"%1\"").arg(parser.positionalArguments().at(maximum)));
}

int ParseId(const QString &text, const QString &what)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    // Text that is not a number, that is out of int range, or that is negative is rejected. 0 is
    // accepted.
    if (!ok || id < 0)
        throw EUsageError(QStringLiteral("%1 \"%2\" is not a number").arg(what, text));
    return id;
}

void AddSelectionOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("all"), QStringLiteral("Every paper of the library.")});
    parser.addOption({QStringLiteral("journal"), QStringLiteral("The papers of a journal."), QStringLiteral("ID")});
    parser.addOption(
        {QStringLiteral("group"), QStringLiteral("The papers of a group, in group order."), QStringLiteral("ID")});
    parser.addOption({QStringLiteral("id"), QStringLiteral("These papers, in this order."), QStringLiteral("ID")});
}

TPapers LoadSelection(TCliContext &context, const QCommandLineParser &parser, int idsFrom, bool groupByTitle)
{
    // Positional arguments from idsFrom onwards count as further IDs of --id. With idsFrom 1,
    // "out.bib --id 3 5" yields the extra IDs {"5"}.
    const QStringList extraIds = parser.positionalArguments().mid(idsFrom);
    const int choices = int(parser.isSet(QStringLiteral("all"))) + int(parser.isSet(QStringLiteral("journal")))
        + int(parser.isSet(QStringLiteral("group"))) + int(parser.isSet(QStringLiteral("id")));
    // Zero choices and two or more choices are the same usage error.
    if (choices != 1)
        throw EUsageError(QStringLiteral("Give exactly one of --all, --journal ID, --group ID, --id ID..."));
    if (!extraIds.isEmpty() && !parser.isSet(QStringLiteral("id")))
        throw EUsageError(QStringLiteral("Unexpected argument \"%1\"").arg(extraIds.front()));
    // The whole command line is checked before the library is opened (or made): a wrong one changes nothing.
    const int journal = parser.isSet(QStringLiteral("journal"))
        ? ParseId(parser.value(QStringLiteral("journal")), QStringLiteral("Journal ID")) : 0;
    // A group by its ID, or (where titles are taken) by its title once the library is open.
    const QString groupText = parser.value(QStringLiteral("group"));
    int group = 0;
    if (parser.isSet(QStringLiteral("group")) && !groupByTitle)
        group = ParseId(groupText, QStringLiteral("Group ID"));
    // The IDs of --id come first and the extra positionals follow, in command-line order. "--id 3
    // 5 7" therefore selects 3, 5 and 7 in that order.
    const QStringList ids = parser.values(QStringLiteral("id")) + extraIds;
    for (const QString &id : ids)
        ParseId(id, QStringLiteral("Paper ID"));
    // This is the first point where the library is opened, after every ID has parsed.
    TdmMain &dm = context.Library();
    TPapers papers;
    if (parser.isSet(QStringLiteral("all"))) {
        dm.PrepareAllPaperList();
        dm.GetPapers(papers);
    } else if (parser.isSet(QStringLiteral("journal"))) {
        dm.PreparePaperJID(journal);
        dm.GetPapers(papers);
    } else if (parser.isSet(QStringLiteral("group"))) {
        if (groupByTitle)
            group = FindGroup(dm, groupText).ID;
        dm.PreparePaperByGroup(group);
        dm.GetPapers(papers, true);
    } else {
        papers = LoadPapersById(dm, ids);
    }
    return papers;
}

// One query is made per ID, and the order is kept. A repeated ID yields the paper twice. The first
// ID with no paper throws, and no papers are returned.
TPapers LoadPapersById(TdmMain &dm, const QStringList &ids)
{
    TPapers papers;
    for (const QString &text : ids) {
        const int id = ParseId(text, QStringLiteral("Paper ID"));
        dm.PreparePaper(id);
        TPapers one;
        dm.GetPapers(one);
        if (one.empty())
            throw EVarnelError(QStringLiteral("There is no paper with ID %1").arg(id));
        papers.push_back(std::move(one.front()));
    }
    return papers;
}

std::unique_ptr<TCslStyle> ChosenCslStyle(TCliContext &context, const QString &csl, const QString &locale, bool templateStyleGiven)
{
    // --csl wins. Without it, naming a template style means no CSL style. Only when neither is
    // given is the last style used in the window taken. An empty name returns null.
    const QString name = !csl.isEmpty() ? csl
        : templateStyleGiven            ? QString()
                                        : context.Config().GetOptions<TLastOptions>().LastCslStyle();
    if (name.isEmpty())
        return nullptr;
    auto style = std::make_unique<TCslStyle>();
    QString error;
    if (!LoadUserCslStyle(*style, context.Config(), name, locale, &error))
        throw EVarnelError(error);
    return style;
}
