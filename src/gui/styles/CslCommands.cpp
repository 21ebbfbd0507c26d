// The main window's CSL style commands: the style selector's short list of CSL styles beside the template
// styles, the chooser of every installed style, and the current CSL style's references for copy and print.

#include "csl/CslCatalog.h"
#include "csl/CslStyle.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Ribbon.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"
#include "styles/CslStyleChooser.h"

#include <QComboBox>

namespace {

// Item data of a CSL entry in the selector is this prefix plus the style name, for example
// "csl:apa"; StyleChosen strips its 4 characters again.
constexpr const char *CslPrefix = "csl:";
// Item data of the entry that opens the chooser of every installed style.
constexpr const char *MoreStyles = "more";

} // namespace

QString TfrmMain::CslStyleFolder() const
{
    return CslOwnFolder(FConfig.DataFolder());
}

// Appends after the entries already in the selector: a separator, then each short-list style found
// by TCslCatalog::Locate under its short title (or else its full title), then the chooser entry.
void TfrmMain::FillCslStyles(QComboBox *selector)
{
    // The short list: styles that are not installed (any more) are left out rather than offered.
    selector->insertSeparator(selector->count());
    for (const QString &name : FConfig.GetOptions<TOtherOptions>().CslStyles()) {
        TCslStyleInfo info;
        if (TCslCatalog::Locate(name, CslStyleFolder(), info))
            selector->addItem(QString(QStringLiteral("CSL: ") + (info.TitleShort.isEmpty() ? info.Title : info.TitleShort)),
                QString(QString::fromLatin1(CslPrefix) + name));
    }
    selector->addItem(QStringLiteral("More styles…"), QString::fromLatin1(MoreStyles));
    // With an active CSL style, its entry is selected; findData gives -1 when that entry is not in
    // the list, which leaves nothing selected.
    if (FCsl)
        selector->setCurrentIndex(selector->findData(QString(QString::fromLatin1(CslPrefix) + FCsl->Name())));
}

// Tells the three kinds of entry apart by their item data: the chooser tag, a prefixed CSL name,
// or anything else, in which case the entry's text names a template style.
void TfrmMain::StyleChosen(int index)
{
    QComboBox *selector = FRibbon->Templates();
    const QString data = selector->itemData(index).toString();
    if (data == QLatin1String(MoreStyles)) {
        // The selector shows the current style again whatever the chooser ends with.
        FillStyleList();
        ChooseCslStyle();
    } else if (data.startsWith(QLatin1String(CslPrefix))) {
        if (!ActivateCslStyle(data.mid(4)))
            FillStyleList();
    } else {
        ActivateStyle(selector->itemText(index));
    }
}

bool TfrmMain::ActivateCslStyle(const QString &name)
{
    TOtherOptions &options = FConfig.GetOptions<TOtherOptions>();
    // The style is loaded into a new object and moved into FCsl only after loading succeeds, so a
    // failed load leaves the previous style active.
    auto style = std::make_unique<TCslStyle>();
    QString error;
    if (!LoadUserCslStyle(*style, FConfig, name, QString(), &error)) {
        FPrompts.ShowMessage(error + u'.', TMessageKind::mkError);
        return false;
    }
    FCsl = std::move(style);
    QStringList shortList = options.CslStyles();
    // A new name goes to the front of the short list; names ending in ".csl" are never added
    // there.
    if (!shortList.contains(name) && !name.endsWith(QLatin1String(".csl"))) {
        shortList.prepend(name);
        options.SetCslStyles(shortList);
    }
    FConfig.GetOptions<TLastOptions>().SetLastCslStyle(name);
    FillStyleList();
    return true;
}

void TfrmMain::ChooseCslStyle()
{
    TOtherOptions &options = FConfig.GetOptions<TOtherOptions>();
    TfrmCslStyles chooser(CslStyleFolder(), FPrompts, this);
    chooser.SetLocale(options.CslLocale());
    chooser.SetPreviewPaper(FocusedPaper());
    // The chooser opens at the active style, or at "apa" while none is active.
    chooser.Select(FCsl ? FCsl->Name() : QStringLiteral("apa"));
    // A cancelled or empty choice changes nothing, not even the stored locale.
    if (!RunCslChooser(chooser) || chooser.Chosen().isEmpty())
        return;
    options.SetCslLocale(chooser.Locale());
    ActivateCslStyle(chooser.Chosen());
}

TfrmMain::TCslReferences TfrmMain::CslReferences(const TPaperRefs &papers)
{
    // Dereferences FCsl, so a CSL style must be active. The bibliography is built three times,
    // once per format, and the RTF and HTML ones are wrapped as whole documents.
    TCslReferences references;
    references.Text = FCsl->Bibliography(papers, TCslProcessor::TFormat::fText);
    references.Rtf = CslRtfDocument(FCsl->Bibliography(papers, TCslProcessor::TFormat::fRtf));
    references.Html = CslHtmlDocument(FCsl->Bibliography(papers, TCslProcessor::TFormat::fHtml));
    // Empty text for a non-empty paper list means the style yields no bibliography, and this is
    // raised as an error; an empty list just gives empty references.
    if (references.Text.isEmpty() && !papers.empty())
        throw EVarnelError(QStringLiteral("The style \"%1\" has no bibliography.").arg(FCsl->Title()));
    return references;
}
