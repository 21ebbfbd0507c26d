// Commands that read the library or change its groups.

#include "Commands.h"
#include "JsonOutput.h"
#include "library/SearchBuilders.h"

#include <QJsonDocument>

// One static instance, built on the first call, is shared by every command. This way the option
// that parser.addOption receives is the same one that parser.isSet later queries.
const QCommandLineOption &JsonOption()
{
    static const QCommandLineOption option(
        QStringLiteral("json"), QStringLiteral("One JSON document on standard output."));
    return option;
}

// Writes the array as indented JSON, decoded from UTF-8. Commands that build their own array use
// it instead of PrintRecords.
void PrintJson(TCliContext &context, const QJsonArray &list)
{
    context.Out << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

// Gives PrintRecords both renderings: PaperJson for --json, and otherwise one "ID<tab>Title" line
// per paper, for example "12\tSome title".
void PrintPapers(TCliContext &context, const TPapers &papers, bool json)
{
    PrintRecords(context, papers, json, PaperJson,
        [](const TPaperRecord &paper) -> QString { return QString::number(paper.ID) + u'\t' + paper.Title; });
}

int RunInit(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 0, 0);
    // The library folder is created before context.Library() is called. That call is made only for
    // what it does, and its result is unused.
    context.Config().CreateLibraryFolder();
    context.Library();
    return 0;
}

int RunStats(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 0, 0);
    TStatRecord stats;
    // GetStats fills the record, and only its journal and paper counts are printed.
    context.Library().GetStats(stats);
    context.Out << QStringLiteral("Journals: %1\nPapers: %2\n").arg(stats.Journals).arg(stats.Papers);
    return 0;
}

int RunJournals(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 0, 0);
    TJournals journals;
    context.Library().GetJournals(journals);
    PrintRecords(
        context, journals, parser.isSet(JsonOption()), JournalJson, [](const TJournalRecord &journal) -> QString {
            // The plain line is ID, type code and title separated by tabs. The code is empty when
            // unset, which gives two tabs in a row.
            return QString::number(journal.ID) + u'\t' + (journal.JType.isNull() ? QString() : QString(journal.JType))
                + u'\t' + journal.Title;
        });
    return 0;
}

int RunPapers(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(JsonOption());
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 0, -1);
    // The JSON choice is read after ParseCommand, so --json counts wherever it appears among the
    // selection options.
    PrintPapers(context, LoadSelection(context, parser, 0), parser.isSet(JsonOption()));
    return 0;
}

int RunSearch(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QStringList names = {QStringLiteral("id"), QStringLiteral("author"), QStringLiteral("journal"),
        QStringLiteral("title"), QStringLiteral("year"), QStringLiteral("volume"), QStringLiteral("issue"),
        QStringLiteral("pages"), QStringLiteral("keywords"), QStringLiteral("abstract"), QStringLiteral("added")};
    // Each name becomes a "--name TEXT" option. The field lambda below reads the options back by
    // the same names and passes them in a fixed order into TSearchFields, so a new field has to be
    // added both here and at the right position in that list.
    for (const QString &name : names)
        parser.addOption({name, QStringLiteral("Search the %1 field.").arg(name), QStringLiteral("TEXT")});
    const QCommandLineOption addedIndex(QStringLiteral("added-index"),
        QStringLiteral("Added within: 0 today, 1 three days, 2 a week, 3 two weeks, 4 a month, "
                       "5 three months; -1 (default) the --added text."),
        QStringLiteral("N"), QStringLiteral("-1"));
    const QCommandLineOption sqlOption(QStringLiteral("sql"), QStringLiteral("Print the statement only, unexecuted."));
    const QCommandLineOption text(QStringLiteral("text"),
        QStringLiteral("Search everything, PDF text included, in the search language."), QStringLiteral("QUERY"));
    const QCommandLineOption limit(
        QStringLiteral("limit"), QStringLiteral("The most papers --text lists."), QStringLiteral("N"), QStringLiteral("50"));
    parser.addOption(addedIndex);
    parser.addOption(sqlOption);
    const QCommandLineOption review(QStringLiteral("review"), QStringLiteral("Only the papers marked for review."));
    parser.addOption(text);
    parser.addOption(limit);
    parser.addOption(review);
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 0, 0);
    // --text takes the full-text index path instead. Any field option or --review given with it is
    // a usage error, so "--text foo --year 2020" fails and names --year. --sql and --added-index
    // are not checked here.
    if (parser.isSet(text)) {
        for (const QString &name : names + QStringList {QStringLiteral("review")})
            if (parser.isSet(name))
                throw EUsageError(QStringLiteral("--text searches every field: give it without --%1").arg(name));
        // The limit goes through ParseId, so it is checked the same way as IDs. Its default is 50.
        return SearchText(context, parser.value(text), ParseId(parser.value(limit), QStringLiteral("Limit")),
            parser.isSet(JsonOption()));
    }

    bool ok = false;
    // toInt fails on text that is not a number. The allowed range, -1 to 5, matches the help text,
    // so "7" and "x" are both rejected.
    const int index = parser.value(addedIndex).toInt(&ok);
    if (!ok || index < -1 || index > 5)
        throw EUsageError(QStringLiteral("--added-index takes a number from -1 to 5"));
    const auto field = [&parser](const char *name) { return parser.value(QLatin1String(name)); };
    const TSearchFields fields {field("id"), field("author"), field("journal"), field("title"), field("year"),
        field("volume"), field("issue"), field("pages"), field("keywords"), field("abstract"), field("added"), index,
        parser.isSet(review)};
    // The statement depends on the current time, since the --added-index windows count back from
    // now. An empty statement means no search criterion was given.
    const QString statement = BuildSearchStatement(fields, QDateTime::currentDateTime());
    if (statement.isEmpty())
        throw EUsageError(QStringLiteral("Give at least one field to search"));
    // --sql prints the statement and returns before context.Library() is called, so the search
    // never runs.
    if (parser.isSet(sqlOption)) {
        context.Out << statement << u'\n';
        return 0;
    }
    TdmMain &dm = context.Library();
    // Search runs the query and GetPapers then reads its result, so the two calls must stay in
    // this order.
    dm.Search(fields);
    TPapers papers;
    dm.GetPapers(papers);
    PrintPapers(context, papers, parser.isSet(JsonOption()));
    return 0;
}

int RunGroups(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 0, 0);
    TGroups groups;
    context.Library().GetGroups(groups);
    PrintRecords(context, groups, parser.isSet(JsonOption()), GroupJson, [](const TGroupRecord &group) -> QString {
        // The plain line is group ID, code and title separated by tabs.
        return QString::number(group.ID) + u'\t' + QString::number(group.Code) + u'\t' + group.Title;
    });
    return 0;
}

int RunGroupAdd(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption code(
        QStringLiteral("code"), QStringLiteral("The group's code (folder)."), QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(code);
    ParseCommand(parser, arguments, 1, 1);
    // The title is trimmed, so a title made only of whitespace is rejected like an empty one.
    const QString title = parser.positionalArguments().front().trimmed();
    if (title.isEmpty())
        throw EUsageError(QStringLiteral("A group needs a title"));
    const int folder = ParseId(parser.value(code), QStringLiteral("Code"));
    context.Library().AddGroup(title, folder);
    return 0;
}

int RunGroupPapers(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 2, -1);
    const QStringList positional = parser.positionalArguments();
    const int gid = ParseId(positional.front(), QStringLiteral("Group ID"));
    // Every paper ID is checked before context.Library() is reached. A malformed ID therefore
    // fails without opening the library.
    for (const QString &id : positional.mid(1))
        ParseId(id, QStringLiteral("Paper ID"));
    TdmMain &dm = context.Library();
    TGroups groups;
    dm.GetGroups(groups);
    // Checks that the group exists before any paper is loaded or added.
    if (std::none_of(groups.begin(), groups.end(), [gid](const auto &group) { return group->ID == gid; }))
        throw EVarnelError(QStringLiteral("There is no group with ID %1").arg(gid));
    dm.AddToGroup(gid, LoadPapersById(dm, positional.mid(1)));
    return 0;
}

int RunReview(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption clear(QStringLiteral("clear"), QStringLiteral("Clear the mark (the papers are reviewed)."));
    parser.addOption(clear);
    ParseCommand(parser, arguments, 1, -1);
    TdmMain &dm = context.Library();
    const TPapers papers = LoadPapersById(dm, parser.positionalArguments());
    QList<int> ids;
    // Only the papers that LoadPapersById returned give IDs. The mark is set without --clear and
    // cleared with it.
    for (const auto &paper : papers)
        ids << paper->ID;
    dm.SetReview(ids, !parser.isSet(clear));
    return 0;
}
