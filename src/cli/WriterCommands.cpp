// varnel-cli writer: the word-processor link's operations on the current document of the running Writer, or on
// a document file opened in a Writer of the tool's own.

#include "Commands.h"
#include "csl/CslStyle.h"
#include "HeadlessWriter.h"
#include "WriterDocument.h"
#include "library/DataModule.h"
#include "shell/Options.h"
#include "styles/Templater.h"
#include "wordlink/WordHelper.h"

#include <QFileInfo>

namespace {

const QStringList WriterActions = {QStringLiteral("cite"), QStringLiteral("bibliography"), QStringLiteral("to-text"),
    QStringLiteral("to-objects"), QStringLiteral("extract"), QStringLiteral("refresh")};

// The group of that title; with create, made when there is none.
int GroupNamed(TdmMain &dm, const QString &title, bool create)
{
    for (int round = 0; round < 2; ++round) {
        TGroups groups;
        dm.GetGroups(groups);
        for (const auto &group : groups)
            if (group->Title == title)
                return group->ID;
        if (!create || round > 0)
            break;
        dm.AddGroup(title, 0);
    }
    throw EVarnelError(QStringLiteral("There is no group \"%1\"").arg(title));
}

} // namespace

int RunWriter(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption connection(QStringLiteral("connection"),
        QStringLiteral("How to reach the running Writer (default: [Options] WriterConnection)."),
        QStringLiteral("STRING"));
    const QCommandLineOption document(QStringLiteral("document"),
        QStringLiteral("Work on this .odt or .docx file in a Writer of the tool's own; the file is saved in place."),
        QStringLiteral("FILE"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("The group."), QStringLiteral("NAME"));
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("A paper to cite."), QStringLiteral("ID"));
    const QCommandLineOption styleOption(
        QStringLiteral("style"), QStringLiteral("The style (default: the last one used)."), QStringLiteral("TITLE"));
    const QCommandLineOption csl(QStringLiteral("csl"),
        QStringLiteral("A CSL style for citations and the bibliography (default: the window's current style)."),
        QStringLiteral("STYLE"));
    const QCommandLineOption locale(
        QStringLiteral("locale"), QStringLiteral("With a CSL style: the language of the terms (xx-XX)."), QStringLiteral("LOCALE"));
    const QCommandLineOption fast(QStringLiteral("fast"), QStringLiteral("Cite without refreshing the numbers."));
    const QCommandLineOption atEnd(
        QStringLiteral("at-end"), QStringLiteral("Cite or list at the end of the document, not at the cursor."));
    for (const QCommandLineOption &option : {connection, document, group, id, styleOption, csl, locale, fast, atEnd})
        parser.addOption(option);
    ParseCommand(parser, arguments, 1, -1);
    // The whole command line is checked before the library is opened or an office started.
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.front();
    if (!WriterActions.contains(action))
        throw EUsageError(QStringLiteral("Unknown writer action \"%1\"").arg(action));
    QStringList ids = parser.values(id) + positional.mid(1);
    if (action != QLatin1String("cite") && !ids.isEmpty())
        throw EUsageError(QStringLiteral("Unexpected argument \"%1\"").arg(ids.front()));
    if (action == QLatin1String("cite") && ids.isEmpty())
        throw EUsageError(QStringLiteral("writer cite takes --id ID..."));
    for (const QString &paper : ids)
        ParseId(paper, QStringLiteral("Paper ID"));
    const bool needsGroup = action == QLatin1String("to-objects") || action == QLatin1String("extract");
    if (needsGroup != parser.isSet(group))
        throw EUsageError(needsGroup ? QStringLiteral("writer %1 takes --group NAME").arg(action)
                                     : QStringLiteral("--group goes with to-objects and extract"));
    if (parser.isSet(connection) && parser.isSet(document))
        throw EUsageError(QStringLiteral("Give --connection or --document, not both"));
    const QString file = parser.value(document);
    if (!file.isEmpty()) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix != QLatin1String("odt") && suffix != QLatin1String("docx"))
            throw EUsageError(QStringLiteral("--document takes an .odt or .docx file"));
        if (!QFileInfo(file).isFile())
            throw EVarnelError(QStringLiteral("There is no document \"%1\"").arg(file));
    }

    TdmMain &dm = context.Library();
    const TPapers papers = LoadPapersById(dm, ids);
    int groupId = 0;
    if (needsGroup)
        groupId = GroupNamed(dm, parser.value(group), action == QLatin1String("extract"));
    if (parser.isSet(csl) && parser.isSet(styleOption))
        throw EUsageError(QStringLiteral("Give --csl or --style, not both"));
    // Only the actions that show citations or list them need the style.
    const bool styled = action != QLatin1String("to-text") && action != QLatin1String("extract");
    const std::unique_ptr<TCslStyle> cslStyle
        = styled ? ChosenCslStyle(context, parser.value(csl), parser.value(locale), parser.isSet(styleOption)) : nullptr;
    TTemplateRecord style;
    TTemplater templater;
    if (action == QLatin1String("bibliography") && !cslStyle) {
        const QString title = parser.isSet(styleOption)
            ? parser.value(styleOption)
            : context.Config().GetOptions<TLastOptions>().LastTemplateTitle();
        dm.GetTemplateByTitle(title, style);
        if (style.ID == 0)
            throw EVarnelError(QStringLiteral("There is no style \"%1\"").arg(title));
        if (templater.SetTemplate(&style) != TErrorType::ErFine)
            throw EVarnelError(QStringLiteral("The style \"%1\" has a template that cannot be read").arg(title));
    }

    std::unique_ptr<THeadlessWriter> own;
    std::unique_ptr<TWriterConnection> running;
    std::unique_ptr<TWriterDocument> text;
    if (!file.isEmpty()) {
        own = std::make_unique<THeadlessWriter>();
        text = own->Connection().OpenDocument(file);
    } else {
        running = std::make_unique<TWriterConnection>(parser.isSet(connection)
                ? parser.value(connection)
                : context.Config().GetOptions<TOtherOptions>().WriterConnection());
        text = running->CurrentDocument();
    }
    TWordHelper helper(*text, dm, context.Prompts());
    helper.FTemplater = &templater;
    helper.FCsl = cslStyle.get();
    if ((parser.isSet(atEnd) || !file.isEmpty()) && (action == QLatin1String("cite") || action == QLatin1String("bibliography")))
        text->GoToEnd();
    if (action == QLatin1String("cite")) {
        helper.AddCitations(PaperRefs(papers), parser.isSet(fast));
        context.Out << QStringLiteral("Cited: %1\n").arg(papers.size());
    } else if (action == QLatin1String("bibliography")) {
        if (!file.isEmpty())
            text->TypeText(QStringLiteral("\n"));
        helper.PrepareReferenses();
    } else if (action == QLatin1String("to-text")) {
        helper.ConvertToText();
    } else if (action == QLatin1String("to-objects")) {
        helper.ConvertToObjects(groupId);
    } else if (action == QLatin1String("extract")) {
        TPapers before;
        dm.PreparePaperByGroup(groupId);
        dm.GetPapers(before, true);
        helper.ObjectsToGroup(groupId);
        TPapers after;
        dm.PreparePaperByGroup(groupId);
        dm.GetPapers(after, true);
        TPapers added;
        for (auto &paper : after)
            if (std::none_of(before.begin(), before.end(), [&paper](const auto &old) { return old->ID == paper->ID; }))
                added.push_back(std::move(paper));
        PrintPapers(context, added, false);
    } else {
        helper.UpdateReferences();
    }
    if (!file.isEmpty()) {
        text->Save();
        text->Close();
    }
    return 0;
}
