// Commands on citation styles: listing them and formatting references.

#include "Commands.h"
#include "JsonOutput.h"
#include "csl/CslCatalog.h"
#include "csl/CslProcessor.h"
#include "csl/CslStyle.h"
#include "exchange/CslJson.h"
#include "shell/Options.h"
#include "styles/ReferenceText.h"
#include "styles/Templater.h"

#include <QJsonObject>

namespace {

// Each call finds the folder of user-added CSL styles again from the configured data folder.
QString OwnFolder(TCliContext &context)
{
    return CslOwnFolder(context.Config().DataFolder());
}

} // namespace

int RunStyles(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 0, 0);
    TTemplates styles;
    context.Library().GetTemplates(styles);
    // The plain listing shows only each style's title.
    PrintRecords(context, styles, parser.isSet(JsonOption()), StyleJson,
        [](const TTemplateRecord &style) -> QString { return style.Title; });
    return 0;
}

int RunFormat(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption styleOption(
        QStringLiteral("style"), QStringLiteral("The style (default: the last one used)."), QStringLiteral("TITLE"));
    const QCommandLineOption rtf(QStringLiteral("rtf"), QStringLiteral("Print the RTF document."));
    const QCommandLineOption csl(QStringLiteral("csl"),
        QStringLiteral("A CSL style: an installed style's name (apa, nature, ieee) or a .csl file."), QStringLiteral("STYLE"));
    const QCommandLineOption format(
        QStringLiteral("format"), QStringLiteral("With a CSL style: text, html or rtf (default text)."), QStringLiteral("FORMAT"));
    const QCommandLineOption locale(
        QStringLiteral("locale"), QStringLiteral("With a CSL style: the language of the terms (xx-XX)."), QStringLiteral("LOCALE"));
    parser.addOption(styleOption);
    parser.addOption(rtf);
    parser.addOption(csl);
    parser.addOption(format);
    parser.addOption(locale);
    AddSelectionOptions(parser);
    ParseCommand(parser, arguments, 0, -1);
    // The format defaults to text. It is checked even when no CSL style is used, so "--format pdf"
    // fails either way.
    const QString formatName = parser.value(format).isEmpty() ? QStringLiteral("text") : parser.value(format);
    if (formatName != u"text" && formatName != u"html" && formatName != u"rtf")
        throw EUsageError(QStringLiteral("--format takes text, html or rtf"));
    if (parser.isSet(csl) && parser.isSet(styleOption))
        throw EUsageError(QStringLiteral("Give --csl or --style, not both"));
    // Papers are loaded before any style is looked for, so errors in the selection are reported
    // first.
    const TPapers papers = LoadSelection(context, parser, 0); // the command line checked first
    // When ChosenCslStyle gives a style, the CSL path runs and returns. A null result falls
    // through to the library's own templates.
    if (const std::unique_ptr<TCslStyle> style
        = ChosenCslStyle(context, parser.value(csl), parser.value(locale), parser.isSet(styleOption))) {
        // --rtf asks for RTF of either kind of style.
        const TCslProcessor::TFormat out = formatName == u"html"           ? TCslProcessor::TFormat::fHtml
            : formatName == u"rtf" || (parser.isSet(rtf) && !parser.isSet(format)) ? TCslProcessor::TFormat::fRtf
                                                                            : TCslProcessor::TFormat::fText;
        // The output kind is html for "--format html", and rtf for "--format rtf" or for --rtf
        // given without --format. Anything else is text, so "--rtf --format text" prints text.
        const QStringList entries = style->Bibliography(PaperRefs(papers), out);
        // RTF comes back as bytes read as Latin-1, HTML is wrapped into one document, and plain
        // text prints one entry per line.
        if (out == TCslProcessor::TFormat::fRtf)
            context.Out << QString::fromLatin1(CslRtfDocument(entries));
        else if (out == TCslProcessor::TFormat::fHtml)
            context.Out << CslHtmlDocument(entries);
        else
            for (const QString &entry : entries)
                context.Out << entry << u'\n';
        return 0;
    }
    // Without --style, the title of the style used last is taken from the stored options.
    const QString title = parser.isSet(styleOption) ? parser.value(styleOption)
                                                    : context.Config().GetOptions<TLastOptions>().LastTemplateTitle();
    TTemplateRecord style;
    context.Library().GetTemplateByTitle(title, style);
    // An ID of 0 after the lookup means no template has that title.
    if (style.ID == 0)
        throw EVarnelError(QStringLiteral("There is no style \"%1\"").arg(title));
    TTemplater templater;
    // Plain text is used unless --rtf is given. The same flag later wraps the formatted text as an
    // RTF document.
    templater.SetPlainText(!parser.isSet(rtf));
    if (templater.SetTemplate(&style) != TErrorType::ErFine)
        throw EVarnelError(QStringLiteral("The style \"%1\" has a template that cannot be read").arg(title));
    const QString text = FormatReferences(templater, papers);
    if (parser.isSet(rtf))
        context.Out << QString::fromLatin1(ReferenceRtf(text));
    else
        context.Out << text;
    return 0;
}

int RunCslStyles(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption search(QStringLiteral("search"),
        QStringLiteral("Only the styles whose title, short title, name, fields or format hold every word."),
        QStringLiteral("WORDS"));
    parser.addOption(search);
    parser.addOption(JsonOption());
    ParseCommand(parser, arguments, 0, 0);
    TCslCatalog catalog;
    catalog.ScanInstalled(OwnFolder(context));
    // With no styles installed, the catalog's own message is shown instead of an empty list.
    if (catalog.Styles().isEmpty())
        throw EVarnelError(QString::fromLatin1(TCslCatalog::NoneInstalledMessage));
    const QList<const TCslStyleInfo *> styles = catalog.Search(parser.value(search));
    PrintRecords(
        context, styles, parser.isSet(JsonOption()),
        [&catalog](const TCslStyleInfo &style) {
            // Renders is true when the catalog finds a renderer for the style.
            const TCslStyleInfo *renderer = catalog.Renderer(style);
            return QJsonObject {{QStringLiteral("Name"), style.Name}, {QStringLiteral("Title"), style.Title},
                {QStringLiteral("TitleShort"), style.TitleShort}, {QStringLiteral("Format"), style.Format},
                {QStringLiteral("Fields"), QJsonArray::fromStringList(style.Fields)},
                {QStringLiteral("Parent"), style.Parent}, {QStringLiteral("Own"), style.Own},
                {QStringLiteral("Renders"), renderer != nullptr}, {QStringLiteral("Path"), style.Path}};
        },
        [](const TCslStyleInfo &style) {
            // The plain line is name, format and title separated by tabs.
            return QStringLiteral("%1\t%2\t%3").arg(style.Name, style.Format, style.Title);
        });
    return 0;
}

int RunCslAdd(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 1, -1);
    // Files are added one at a time. The first failure throws, and the styles added before it stay
    // added.
    for (const QString &file : parser.positionalArguments()) {
        QString name, error;
        if (!AddOwnCslStyle(file, OwnFolder(context), &name, &error))
            throw EVarnelError(error);
        context.Out << QStringLiteral("Added the CSL style \"%1\"\n").arg(name);
    }
    return 0;
}

int RunCslRemove(TCliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    ParseCommand(parser, arguments, 1, -1);
    // Names are removed in order. A failure stops the loop, and the styles removed before it stay
    // removed.
    for (const QString &name : parser.positionalArguments()) {
        QString error;
        if (!RemoveOwnCslStyle(name, OwnFolder(context), &error))
            throw EVarnelError(error);
        context.Out << QStringLiteral("Removed the CSL style \"%1\"\n").arg(name);
    }
    return 0;
}
