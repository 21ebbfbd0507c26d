/*
 * Builds the ribbon as a tab widget from a fixed layout table of tabs, groups and items, each item
 * naming commands whose actions drive tool buttons. Large buttons stand alone, and small items
 * stack three to a column. Each tab's row of groups sits in a scroll area that scrolls only
 * sideways. The height is fixed to the tallest tab's content, plus a scroll bar when the current
 * tab is wider than the ribbon, and is recomputed on tab changes and resizes. Hover marks are
 * cleared, queued, after a button's menu hides or the window is activated again. Groups are found
 * by "tab/caption" so their buttons and commands can be enabled together.
 */
#include "mainwindow/Ribbon.h"

#include "mainwindow/Commands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One place in a group: a large button, a small button (stacked three to a column), a row of small
// image-only buttons (one place of a column), or the style selector. The first command is the button's;
// the others fill its drop-down.
struct TItem
{
    enum TKind { Large, Small, Row, Templates };
    TKind Kind;
    QStringList Commands;
};

struct TGroupDesc
{
    QString Caption;
    QList<TItem> Items;
};

struct TTabDesc
{
    QString Caption;
    QList<TGroupDesc> Groups;
};

// The names keep their order, so the first one given becomes the button's command and the rest
// become its drop-down entries.
TItem Item(TItem::TKind kind, std::initializer_list<const char *> commands)
{
    TItem item {kind, {}};
    for (const char *name : commands)
        item.Commands << QString::fromLatin1(name);
    return item;
}

// Shorthands that keep the layout table readable; a Row or the Templates place is written with
// Item directly.
TItem L(std::initializer_list<const char *> commands)
{
    return Item(TItem::Large, commands);
}

TItem S(std::initializer_list<const char *> commands)
{
    return Item(TItem::Small, commands);
}

// The tab caption joined to a group's caption is that group's key in FGroups. Two "Import" groups
// therefore stay apart as "Content/Import" and "Tools/Import". The Templates item names no
// command; it only marks where the style selector goes.
QList<TTabDesc> RibbonLayout()
{
    return {
        {QStringLiteral("Content"),
            {{QStringLiteral("Journal"), {L({"JournalAdd"}), L({"JournalEdit", "JournalDelete"})}},
                {QStringLiteral("Citation"),
                    {L({"PaperRead"}), L({"PaperAdd"}), L({"PaperEdit", "PaperDelete"}), S({"actTreeUncheckAll"}),
                        S({"TreeCheckAll"}), S({"PaperDownloadPDF"}), S({"actPaperAttachFile"}),
                        S({"actPaperDownloadPDF"})}},
                {QStringLiteral("View"), {L({"actViewMode"})}},
                {QStringLiteral("Import"), {L({"PaperAddSciDir"}), L({"acPaperFromFile", "ImportFromClipboard"}), L({"actAddPdfFiles"})}},
                {QStringLiteral("Export"),
                    {L({"PaperCopyRef", "NumberNoneActn", "NumberArabicParenActn", "NumberArabicDotActn",
                         "NumberArabicSquareActn"}),
                        L({"WordPaste", "actWordFastMode", "WordPrepareList", "WordConvertToText",
                            "actWordConvertToObj", "actWordObjectsToGroup", "actWordUpdateRefernces"}),
                        Item(TItem::Templates, {}), S({"DatabaseSelectTemplate"}),
                        S({"FileSaveRIS", "acPaperExportPDF", "actPaperExportPDFRIS"}), S({"FileSaveBib", "FileSaveCslJson"})}},
                {QStringLiteral("Manage group"),
                    {L({"PaperAddToFavorites"}), L({"GroupAdd", "actGroupAddFolder"}), S({"GroupEdit"}),
                        S({"GroupClear", "GroupDelete"}), S({"actPaperDeleteFromGroup"}),
                        Item(TItem::Row, {"GroupFirst", "GroupUp", "GroupDown", "GroupLast"})}}}},
        {QStringLiteral("Downloads"),
            {{QStringLiteral("Start/Stop"), {L({"DwnlStart"}), L({"DwnlPause"})}},
                {QStringLiteral("Organize"), {L({"DwnlLast"}), L({"DwnlUp"}), L({"DwnlDown"}), L({"DwnlFirst"})}},
                {QStringLiteral("List"), {L({"DwnlDelete"}), L({"DwnlClear"})}}}},
        {QStringLiteral("Tools"),
            {{QStringLiteral("Search"), {L({"actFastSearch"})}},
                {QStringLiteral("Import"), {S({"DBImportTemplates"}), S({"DBImportGroups"})}},
                {QStringLiteral("Export"), {S({"DBExportTemplates"}), S({"DBExportGroups"}), S({"DatabaseExportAll"}), S({"DatabaseExportBib", "DatabaseBindBib"})}},
                {QStringLiteral("Database"),
                    {L({"actDBStatistics"}), L({"DatabaseBackup"}), L({"DataBaseRestore"}), S({"DBSyncLocalFiles"}),
                        S({"DBUpdate"}), S({"DBRecreate"})}},
                {QStringLiteral("Print"), {L({"FilePrint"})}}, {QStringLiteral("Settings"), {L({"FileOptions"})}},
                {QStringLiteral("Program"), {L({"FileExit"})}}}},
        {QStringLiteral("Help"),
            {{QStringLiteral("Web Help"),
                 {L({"actHelpHomePage"}), L({"actHelpCheckUpdate"}), S({"actHelpWiki"}), S({"actHelpSupport"})}},
                {QStringLiteral("Tutorials"),
                    {L({"actQuickStart"}), L({"actHelpMSWord"}), L({"actHelpStyles"}), L({"actHelpDataImport"})}},
                {QStringLiteral("Help"), {L({"Help"}), L({"HelpAbout"})}}}},
    };
}

// The button's object name is the action's name plus "Button", e.g. "JournalAddButton". Large
// buttons grow in height to fill the group, while small ones have a fixed height and grow in width
// so that a stack shares one width.
QToolButton *Button(QAction *action, bool large)
{
    auto *button = new QToolButton;
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        button->setMinimumWidth(std::max(52, button->sizeHint().width())); // never an elided caption
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return button;
}

} // namespace

TRibbon::TRibbon(TCommands &commands, QWidget *parent)
    : QTabWidget(parent)
    , FCommands(commands)
{
    setObjectName(QStringLiteral("Ribbon"));
    setDocumentMode(true);
    // The numbering gallery is one choice among four.
    auto *numbering = new QActionGroup(this);
    for (const char *name :
        {"NumberNoneActn", "NumberArabicParenActn", "NumberArabicDotActn", "NumberArabicSquareActn"}) {
        commands[name]->setCheckable(true);
        numbering->addAction(commands[name]);
    }
    // No choice: the style's own number format.
    numbering->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Fast mode is an on/off toggle of its own, outside the numbering group.
    commands["actWordFastMode"]->setCheckable(true);

    // Each tab becomes a row of groups, each group followed by a sunken vertical line; the
    // trailing stretch keeps the groups packed to the left.
    for (const TTabDesc &tab : RibbonLayout()) {
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 0);
        row->setSpacing(0);
        for (const TGroupDesc &desc : tab.Groups) {
            auto *group = new QWidget;
            // This name is the key Group() looks up.
            group->setObjectName(tab.Caption + QLatin1Char('/') + desc.Caption);
            auto *column = new QVBoxLayout(group);
            column->setContentsMargins(4, 0, 4, 0);
            column->setSpacing(0);
            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(1);
            // stack is the column of small places being filled and stacked its used rows. In
            // Citation, the three large buttons come first, then actTreeUncheckAll, TreeCheckAll
            // and PaperDownloadPDF fill one column, and actPaperAttachFile and actPaperDownloadPDF
            // start a second.
            QGridLayout *stack = nullptr;
            int stacked = 0;
            for (const TItem &item : desc.Items) {
                QWidget *widget = nullptr;
                if (item.Kind == TItem::Templates) {
                    // The selector takes one place in a column like a small button; the table
                    // holds a single Templates item, so FTemplates is that selector.
                    FTemplates = new QComboBox;
                    FTemplates->setObjectName(QStringLiteral("cbTemplates"));
                    FTemplates->setMinimumContentsLength(12);
                    FTemplates->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                    widget = FTemplates;
                } else if (item.Kind == TItem::Row) {
                    // A row of icon-only buttons fills one place of a column, its stretch keeping
                    // the icons to the left.
                    widget = new QWidget;
                    auto *icons = new QHBoxLayout(widget);
                    icons->setContentsMargins(0, 0, 0, 0);
                    icons->setSpacing(0);
                    for (const QString &name : item.Commands) {
                        QToolButton *button = Button(FCommands.Get(name), false);
                        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
                        icons->addWidget(button);
                    }
                    icons->addStretch(1);
                } else {
                    // With a menu, MenuButtonPopup makes the main part trigger the first command
                    // and the arrow open the remaining ones.
                    QToolButton *button = Button(FCommands.Get(item.Commands.first()), item.Kind == TItem::Large);
                    QMenu *menu = nullptr;
                    if (item.Commands.size() > 1) {
                        menu = new QMenu(button);
                        for (const QString &name : item.Commands.mid(1))
                            menu->addAction(FCommands.Get(name));
                    } else if (item.Commands.first() == QLatin1String("PaperAddToFavorites")) {
                        // Favorites has a single command but still gets a menu; it is left empty
                        // here and kept in FFavoritesMenu.
                        menu = FFavoritesMenu = new QMenu(button);
                    }
                    if (menu) {
                        button->setMenu(menu);
                        button->setPopupMode(QToolButton::MenuButtonPopup);
                        // Queued, so that ClearHover runs only after the menu has finished hiding.
                        connect(menu, &QMenu::aboutToHide, this, [this] {
                            QMetaObject::invokeMethod(this, &TRibbon::ClearHover, Qt::QueuedConnection);
                        });
                    }
                    if (item.Kind == TItem::Large) {
                        buttons->addWidget(button);
                        // Resetting stack makes a small item after a large button start a new
                        // column instead of joining one placed before that button.
                        stack = nullptr;
                        continue;
                    }
                    widget = button;
                }
                // A new column starts at the first small item or once the current column holds
                // three.
                if (!stack || stacked == 3) {
                    stack = new QGridLayout;
                    stack->setSpacing(1);
                    buttons->addLayout(stack);
                    stacked = 0;
                }
                stack->addWidget(widget, stacked++, 0, Qt::AlignTop);
            }
            // Only the last column gets this stretch: a fourth, empty row takes the spare height,
            // so a column with fewer than three items stays at the top.
            if (stack)
                stack->setRowStretch(3, 1);
            // Stretch factor 1 gives the buttons the spare height and keeps the caption at the
            // bottom.
            column->addLayout(buttons, 1);
            auto *caption = new QLabel(desc.Caption);
            caption->setAlignment(Qt::AlignCenter);
            caption->setForegroundRole(QPalette::PlaceholderText);
            column->addWidget(caption);
            row->addWidget(group);
            auto *line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            row->addWidget(line);
            FGroups.insert(group->objectName(), group);
        }
        row->addStretch(1);
        auto *area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setWidget(page);
        // Every tab gets the tallest page's height, so switching tabs never changes the content
        // height; pages of 70 and 84 pixels both get 84.
        FContentHeight = std::max(FContentHeight, page->sizeHint().height());
        addTab(area, tab.Caption);
    }
    connect(this, &QTabWidget::currentChanged, this, &TRibbon::FitHeight);
    FitHeight();
    // The window's activation is watched to clear stale hover marks; without a parent no filter is
    // installed.
    if (parent)
        parent->window()->installEventFilter(this);
}

// The scroll bar's height is added only when the current page's minimum width exceeds the ribbon's
// width. For example, a 24-pixel tab bar and 84 pixels of content without scrolling give a fixed
// height of 24 + 84 + 0 + 4 = 112.
void TRibbon::FitHeight()
{
    auto *area = qobject_cast<QScrollArea *>(currentWidget());
    const bool scrolls = area && area->widget()->minimumSizeHint().width() > width();
    const int bar = scrolls ? area->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(tabBar()->sizeHint().height() + FContentHeight + bar + 4);
}

// A new width can make the scroll bar appear or vanish, so the height is fitted again.
void TRibbon::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    FitHeight();
}

bool TRibbon::eventFilter(QObject *watched, QEvent *event)
{
    // The window active again: a dialog or menu opened from a button has closed.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &TRibbon::ClearHover, Qt::QueuedConnection);
    // The filter only observes events; it never consumes them.
    return QTabWidget::eventFilter(watched, event);
}

// After a menu or dialog closes, Qt can still mark a button as under the mouse although the cursor
// has left it. Each such button is sent a Leave event, its flag is cleared and it is repainted.
// Buttons the cursor really is over are left alone.
void TRibbon::ClearHover()
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (!button->testAttribute(Qt::WA_UnderMouse) || button->rect().contains(button->mapFromGlobal(QCursor::pos())))
            continue;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    }
}

QWidget *TRibbon::Group(const QString &tab, const QString &caption) const
{
    // Null for an unknown tab or caption.
    return FGroups.value(tab + QLatin1Char('/') + caption);
}

// findChildren searches recursively, so buttons in stacks and icon rows are included. Each
// button's command is switched along with the widget. Menu entries are switched only when they are
// known commands, so any entry that is not a command is left alone.
void TRibbon::SetGroupEnabled(QWidget *group, bool enabled)
{
    group->setEnabled(enabled);
    for (QToolButton *button : group->findChildren<QToolButton *>()) {
        QAction *action = button->defaultAction();
        FCommands.SetEnabled(action->objectName(), enabled);
        if (button->menu())
            for (QAction *entry : button->menu()->actions())
                if (FCommands.Has(entry->objectName()))
                    FCommands.SetEnabled(entry->objectName(), enabled);
    }
}
