/*
 * Turns a static table of command descriptions into named actions that start disabled, and manages
 * how they are bound and enabled. The constructor builds each action from its row: menu text,
 * ribbon text, shortcuts, an HTML screen tip and an icon. It adds each action to the owner window
 * and to a hash keyed by name. Get and operator[] look actions up by name and throw on unknown
 * ones. Bind connects a handler and marks the action bound, and SetEnabled only switches on bound
 * actions. AddMenuEntry and the static helpers let menus, tips and icons be built from the same
 * commands.
 */
#include "mainwindow/Commands.h"

#include "shell/VarnelError.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

// One table row. A null Shortcut, Description or Icon means the command has none, while Name and
// Caption are read without a null check.
struct TCommandDesc
{
    // Becomes the action's object name and its key in the hash; a repeated name would leave Get
    // returning only the later action.
    const char *Name;
    // A single '&' marks the access key, a doubled one stands for a literal ampersand, and a CR LF
    // pair marks the ribbon's line break. The constructor and PlainCaption reshape each of these
    // for menus, ribbon and tips.
    const char *Caption;
    const char *Shortcut; // as the screen tip shows it; "Enter" stands for both Enter keys
    // Plain text; a newline in it becomes a line break in the screen tip.
    const char *Description;
    // An icon theme name, which CommandIcon looks up first in the desktop theme and then among the
    // bundled SVG images.
    const char *Icon;
};

// clang-format off
const TCommandDesc CommandTable[] = {
    // Content: Journal
    {"JournalAdd", "&New", nullptr, "Add a new item to the selected section (Journal, Publisher or Conference)", "document-new"},
    {"JournalEdit", "&Edit", nullptr, "Edit selected entry.", "document-properties"},
    {"JournalDelete", "&Delete journal", nullptr, "Delete selected intryl (all sub-entries will be deleted)", "edit-delete"},
    // Content: Citation
    {"PaperRead", "&Read", "Shift+Enter", "Open selected paper in the external PDF Viewer", "document-open"},
    {"PaperAdd", "&New", nullptr, "Add new record (Paper, Book, Dissertation, Confernce or Patent) ", "document-new"},
    {"PaperEdit", "&Edit", "Ctrl+Enter", "Edite selected entry", "document-properties"},
    {"PaperDelete", "&Delete selected paper", nullptr, "Delete selected entry", "edit-delete"},
    {"actTreeUncheckAll", "&UnCheck", nullptr, "UnCheck all items", "uncheck"},
    {"TreeCheckAll", "C&heck", nullptr, "Check all items", "check"},
    {"PaperDownloadPDF", "&Download", "Shift+Ctrl+P", "Authomatically recognise and download pdf from the journal web-site ", "download"},
    {"actPaperAttachFile", "&From file ...", nullptr, nullptr, "mail-attachment"},
    {"actPaperDownloadPDF", "Fr&om URL ...", nullptr, "Download pdf by using\na direct download link", "insert-link"},
    // Content: View, Import
    {"actViewMode", "&Wide", nullptr, "Toggle layout  between normal/wide screen", "view-dual"},
    {"PaperAddSciDir", "&Web", "Ctrl+I", "Import citation data from ScienceDirect or AIP web-sites. Input url of the paper's page into an input box appear.", "web-browser"},
    {"acPaperFromFile", "&File", "Ctrl+F", "Import data from the RIS or ENW file", "document-import"},
    {"ImportFromClipboard", "&Import from Clipboard", nullptr, "Import data from clipboard (in RIS format)", "edit-paste"},
    {"actPaperReviewed", "Mark as &reviewed", nullptr, "Clear the review mark of the chosen papers", nullptr},
    {"actAddPdfFiles", "Add &PDF files ...", nullptr, "Add PDF files: each becomes a paper by the DOI or arXiv identifier found in it, else from its own title (marked for review)", "application-pdf"},
    // Content: Export
    {"PaperCopyRef", "&Copy", "Ctrl+C", "Copy formatted reference to clipboard", "edit-copy"},
    {"NumberNoneActn", "None", nullptr, nullptr, nullptr},
    {"NumberArabicParenActn", "1)", nullptr, nullptr, nullptr},
    {"NumberArabicDotActn", "1.", nullptr, nullptr, nullptr},
    {"NumberArabicSquareActn", "[1]", nullptr, nullptr, nullptr},
    {"WordPaste", "&Word", nullptr, "Paste selected papers as citations to active LibreOffice Writer document", "x-office-document"},
    {"actWordFastMode", "&Use fast insertion", nullptr, nullptr, nullptr},
    {"WordPrepareList", "&Insert Bibliography", nullptr, "Create bibliography using selected style and insert to active LibreOffice Writer document", nullptr},
    {"WordConvertToText", "&Convert to text", nullptr, "Convert all embedded citation objects in active LibreOffice Writer document to text representation", nullptr},
    {"actWordConvertToObj", "C&onvert to objects", nullptr, nullptr, nullptr},
    {"actWordObjectsToGroup", "&Extract to group", nullptr, nullptr, nullptr},
    {"actWordUpdateRefernces", "U&pdate citations", nullptr, nullptr, nullptr},
    {"DatabaseSelectTemplate", "&Manage styles", nullptr, "Select style for formatting of the bibliography list", "styles"},
    {"FileSaveRIS", "Export &RIS ...", "Ctrl+S", "Export selected entries to separate RIS files", "document-save"},
    {"FileSaveBib", "Export &BibTeX ...", nullptr, "Export selected entries to one BibTeX file", "document-save"},
    {"FileSaveCslJson", "Export CSL-&JSON ...", nullptr, "Export selected entries to one CSL-JSON file", nullptr},
    {"PaperCopyCiteKey", "Copy citation &key", nullptr, "Copy the citation keys of the selected entries", "edit-copy"},
    {"PaperCopyBibTeX", "Copy Bib&TeX entry", nullptr, "Copy the BibTeX entries of the selected entries", "edit-copy"},
    {"PaperRegenerateKeys", "Re&generate citation keys", nullptr, "Give the selected entries new citation keys from the pattern", nullptr},
    {"acPaperExportPDF", "&Export PDF ...", nullptr, "Copy files of the selected citations into a folder", nullptr},
    {"actPaperExportPDFRIS", "E&xport PDF && RIS", nullptr, nullptr, nullptr},
    // Content: Manage group
    {"PaperAddToFavorites", "F&avorites", "Ctrl+0", "Add selected entry to Favorites", "favorites"},
    {"GroupAdd", "&New", nullptr, "Create a new group", "folder-new"},
    {"actGroupAddFolder", "&Folder", nullptr, "Create a folder in the list of groups", "folder-new"},
    {"GroupEdit", "&Edit", nullptr, "Edit title of the selected group", "document-properties"},
    {"GroupClear", "&Clear", nullptr, "Delete papers from the selected group (but not from the database)", "edit-clear"},
    {"GroupDelete", "&Delete", nullptr, "Delete group", "edit-delete"},
    {"actGroupExportBib", "Export to &BibTeX ...", nullptr, "Export the papers of the selected group to a BibTeX file", "document-export"},
    {"actGroupBindBib", "&Keep a .bib file current ...", nullptr, "Rewrite a BibTeX file whenever a paper of the selected group changes", "document-export"},
    {"actGroupUnbindBib", "Stop &keeping the .bib file", nullptr, "Stop rewriting the selected group's BibTeX file", nullptr},
    {"actPaperDeleteFromGroup", "&Delete", nullptr, "Delete checked papers from the active group.", "list-remove"},
    {"GroupFirst", "&First", nullptr, "Move first", "go-top"},
    {"GroupUp", "&Up", nullptr, "Move Up", "go-up"},
    {"GroupDown", "Do&wn", nullptr, "Move down", "go-down"},
    {"GroupLast", "&Last", nullptr, "Move last", "go-bottom"},
    // Downloads
    {"DwnlStart", "&Start", nullptr, "Start downloads", "media-playback-start"},
    {"DwnlPause", "S&top", nullptr, nullptr, "media-playback-stop"},
    {"DwnlLast", "&First", nullptr, nullptr, "go-top"},
    {"DwnlUp", "&Up", nullptr, "Move the selected download up", "go-up"},
    {"DwnlDown", "Do&wn", nullptr, "Move the selected download down", "go-down"},
    {"DwnlFirst", "&Last", nullptr, nullptr, "go-bottom"},
    {"DwnlDelete", "&Delete", nullptr, nullptr, "list-remove"},
    {"DwnlClear", "&Clear", nullptr, "Clear the list of downloads", "edit-clear"},
    // Tools
    {"actFastSearch", "&In active\r\nlist", "F3", nullptr, "edit-find"},
    {"DBImportTemplates", "&Templates", nullptr, "Import templates from exchange file", "document-import"},
    {"DBImportGroups", "&Groups", nullptr, "Import groups from exchange file", "document-import"},
    {"DBExportTemplates", "&Templates", nullptr, "Export templates to exchange file", "document-export"},
    {"DBExportGroups", "&Groups", nullptr, "Export groups to exchange file", "document-export"},
    {"DatabaseExportAll", "&Export All", nullptr, "Export All entries to separate RIS files to the destination folder", "document-export"},
    {"DatabaseExportBib", "&BibTeX", nullptr, "Export all entries to one BibTeX file", "document-export"},
    {"DatabaseBindBib", "&Bound .bib", nullptr, "Keep a BibTeX file current with the whole library, or stop", "document-export"},
    {"actDBStatistics", "&DB Info", nullptr, nullptr, "dialog-information"},
    {"DatabaseBackup", "&Backup", nullptr, "Backup database", "backup"},
    {"DataBaseRestore", "&Restore", nullptr, "Restore database from a backup file", "document-revert"},
    {"DBSyncLocalFiles", "&Sync local files", nullptr, "Syncronize database with local storage of pdf files", "view-refresh"},
    {"DBUpdate", "&Update", nullptr, "Update Database structure. Make a backup first!", "system-software-update"},
    {"DBRecreate", "&Empty Database", nullptr, nullptr, "user-trash"},
    {"FilePrint", "&Checked \r\ncitation", nullptr, nullptr, "document-print"},
    {"FileOptions", "&Options", nullptr, nullptr, "preferences-system"},
    // Help
    {"actHelpHomePage", "&Home\r\nPage", nullptr, nullptr, "go-home"},
    {"actHelpCheckUpdate", "&Check\r\nfor update", nullptr, nullptr, "system-software-update"},
    {"actHelpWiki", "&Wiki", nullptr, nullptr, "wiki"},
    {"actHelpSupport", "&Support", nullptr, nullptr, "support"},
    {"actQuickStart", "&Quick\r\nStart", nullptr, nullptr, "help-browser"},
    {"actHelpMSWord", "&Writer\r\nIntegration", nullptr, nullptr, "x-office-document"},
    {"actHelpStyles", "&Styles\r\nmanagement", nullptr, nullptr, "styles"},
    {"actHelpDataImport", "&Data\r\nImport", nullptr, nullptr, "document-import"},
    {"Help", "&Help content", "F1", nullptr, "help-contents"},
    {"HelpAbout", "&About\r\nVarnel", nullptr, nullptr, "dialog-information"},
    // Without a ribbon button
    {"acSearchShow", "Search", "Ctrl+Alt+S", nullptr, nullptr},
    {"acJournalShow", "Journals", "Ctrl+Alt+J", nullptr, nullptr},
    {"acGroupShow", "Groups", "Ctrl+Alt+G", nullptr, nullptr},
    {"FileExit", "E&xit", "Ctrl+Q", "Close Varnel (Ctrl+Q)", "application-exit"},
    {"DatabaseSearch", "Search", nullptr, nullptr, nullptr},
    {"SearchTitle", "Title", nullptr, nullptr, nullptr},
    {"SearchID", "ID", nullptr, nullptr, nullptr},
    {"SearchAuthor", "Author", nullptr, nullptr, nullptr},
    {"HelpRoot", "Help", nullptr, nullptr, nullptr},
    {"TemplateEdit", "Edit", nullptr, nullptr, nullptr},
};
// clang-format on

// "Enter" in a shortcut means both the main Return key and the keypad's Enter key.
QList<QKeySequence> KeysOf(const QString &text)
{
    // Text without "Enter" gives one sequence, as "Shift+Ctrl+P" does. "Ctrl+Enter" gives two:
    // "Ctrl+Return" for the main key and "Ctrl+Num+Enter" for the keypad, and both are set on the
    // action.
    if (!text.contains(QLatin1String("Enter")))
        return {QKeySequence(text, QKeySequence::PortableText)};
    QString main = text;
    main.replace(QLatin1String("Enter"), QLatin1String("Return"));
    QString keypad = text;
    keypad.replace(QLatin1String("Enter"), QLatin1String("Num+Enter"));
    return {QKeySequence(main, QKeySequence::PortableText), QKeySequence(keypad, QKeySequence::PortableText)};
}

// "E&xport PDF && RIS" becomes "Export PDF & RIS". Each doubled ampersand is parked as a control
// character first, so removing the single access-key marks cannot eat it, and is then restored. A
// two-line caption such as the Home Page one gets a space for its line break, and simplified
// collapses any run of spaces.
QString PlainCaption(QString caption)
{
    caption.replace(QLatin1String("\r\n"), QLatin1String(" "));
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.simplified();
}

} // namespace

// Actions are parented to and added to the owner window, so they are destroyed with it and their
// shortcuts reach the whole window, not only the widget showing them.
TCommands::TCommands(QWidget *owner)
    : QObject(owner)
{
    for (const TCommandDesc &desc : CommandTable) {
        const QString caption = QString::fromUtf8(desc.Caption);
        auto *action = new QAction(owner);
        action->setObjectName(QString::fromLatin1(desc.Name));
        // Menus keep the '&' access keys but show a two-line caption on one line.
        action->setText(QString(caption).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        // The ribbon shows the caption with its line break; menus show it on one line.
        action->setIconText(QString(caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // The tip shows the shortcut as written in the table, "Ctrl+Enter", not its two expanded
        // key sequences.
        const QString shortcut = desc.Shortcut ? QString::fromLatin1(desc.Shortcut) : QString();
        if (!shortcut.isEmpty())
            action->setShortcuts(KeysOf(shortcut));
        // The tip header drops the access-key marks, so "&Copy" shows as "Copy".
        action->setToolTip(ScreenTip(
            PlainCaption(caption), desc.Description ? QString::fromUtf8(desc.Description) : QString(), shortcut));
        if (desc.Icon)
            action->setIcon(CommandIcon(QString::fromLatin1(desc.Icon)));
        // Disabled until Bind; SetEnabled cannot switch it on before that.
        action->setEnabled(false);
        owner->addAction(action);
        FActions.insert(action->objectName(), action);
    }
}

// QHash::value gives nullptr for a missing name, and that becomes an EVarnelError naming the
// command.
QAction *TCommands::Get(const QString &name) const
{
    QAction *action = FActions.value(name);
    if (!action)
        throw EVarnelError(QStringLiteral("Unknown command \"%1\"").arg(name));
    return action;
}

// Looks the action up through operator[], so an unknown name throws before anything changes.
// Binding one name twice adds a second connection, and both handlers then run on each trigger.
void TCommands::Bind(const char *name, std::function<void()> handler)
{
    QAction *action = (*this)[name];
    // The dynamic property is what IsBound, and so SetEnabled, reads. Enabling below makes a
    // freshly bound command usable without a separate SetEnabled call.
    action->setProperty("bound", true);
    action->setEnabled(true);
    // The handler is moved into the slot. With this object as the connection's context, the
    // connection ends when the command set is destroyed.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

bool TCommands::IsBound(const QAction *action) const
{
    // An action that was never bound has no such property, and an invalid QVariant converts to
    // false.
    return action->property("bound").toBool();
}

void TCommands::SetEnabled(const QString &name, bool enabled)
{
    QAction *action = Get(name);
    // SetEnabled("GroupDelete", true) leaves an unbound GroupDelete disabled; once it is bound,
    // the same call enables it.
    action->setEnabled(enabled && IsBound(action));
}

QAction *TCommands::AddMenuEntry(QMenu *menu, const QString &caption, QAction *command)
{
    // The entry is a new action created by the menu, so its caption can differ from the command's
    // while the icon, shortcut and enabled state are copied over.
    QAction *entry = menu->addAction(caption);
    entry->setIcon(command->icon());
    // shortcut() returns only the first sequence, so a command using Enter shows its Return form
    // here.
    entry->setShortcut(command->shortcut());
    entry->setShortcutVisibleInContextMenu(true);
    entry->setEnabled(command->isEnabled());
    // Triggering the entry triggers the command, so the bound handler runs. The second connection
    // keeps the entry's enabled state in step with later changes to the command.
    connect(entry, &QAction::triggered, command, &QAction::trigger);
    connect(command, &QAction::enabledChanged, entry, &QAction::setEnabled);
    return entry;
}

QString TCommands::ScreenTip(const QString &caption, const QString &description, const QString &shortcut)
{
    // Caption and description are HTML-escaped before the tags are added. Newlines become breaks
    // only after escaping, so those breaks survive. "Copy", "Copy formatted reference to
    // clipboard" and "Ctrl+C" give the bold caption, a break, the description, a break, then
    // "(Ctrl+C)" in italics. A whitespace-only description adds nothing.
    QString tip = QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped());
    if (!description.trimmed().isEmpty())
        tip += QStringLiteral("<br>")
            + description.trimmed().toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (!shortcut.isEmpty())
        tip += QStringLiteral("<br><i>(%1)</i>").arg(shortcut);
    return tip;
}

QIcon TCommands::CommandIcon(const QString &name)
{
    // The desktop theme wins. A name like "edit-find" with no theme icon falls back to the
    // resource ":/icons/edit-find.svg", and with neither the result is a null icon.
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    const QString bundled = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(bundled) ? QIcon(bundled) : QIcon();
}
