/*
 * Shows citation styles as top-level rows of a tree, with their template fields as child rows;
 * each style row points to a TStyle copy owned by FStyles. Adding or editing marks a style
 * Modified. accept collects only modified styles, rebuilds their field lists from the tree's child
 * rows, and passes them to the data module in one call. Delete, by contrast, removes styles or
 * fields from the data module at once. FLast follows the last style made current and must be set
 * before accept succeeds. Field edits go through the single TfrmCreateMask child, shown by
 * RunComposer.
 */
#include "styles/StylesManager.h"

#include "library/DataModule.h"
#include "records/TypeCodes.h"
#include "shell/UserPrompts.h"
#include "styles/TemplateComposer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// A style as the tree holds it: its record (parameters, ID, title) and whether it changed here.
struct TfrmTemplate::TStyle
{
    // A copy, so edits stay out of the caller's TTemplates until accept sends them.
    TTemplateRecord Record;
    // Set by each add or edit; accept saves only styles with this flag.
    bool Modified = false;
};

namespace {

// Item data roles in column 0: field ID and type code on child rows, the TStyle pointer on style
// rows. Starting at Qt::UserRole keeps them apart from Qt's own roles.
enum TRole { FieldIdRole = Qt::UserRole, TypeRole, StyleRole };

} // namespace

TfrmTemplate::TfrmTemplate(TdmMain &dm, TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , FDm(dm)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmTemplate"));
    setWindowTitle(QStringLiteral("Styles manager"));
    auto *layout = new QVBoxLayout(this);
    FTree = new QTreeWidget;
    FTree->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Type")});
    FTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FTree->header()->setStretchLastSection(false);
    // Only a non-null current row updates FLast; for a field row StyleOf gives its parent style.
    // FillList and Delete set FLast themselves for the null case.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            FLast = StyleOf(current);
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, &TfrmTemplate::ModifyTemplate);
    layout->addWidget(FTree);
    auto *row = new QHBoxLayout;
    // Each pair binds a caption to a member function, which the loop connects to a new button.
    for (const auto &[caption, action] :
        {std::pair<const char *, void (TfrmTemplate::*)()> {"Add new style", &TfrmTemplate::AddStyle},
            std::pair<const char *, void (TfrmTemplate::*)()> {"Add Field", &TfrmTemplate::AddField},
            std::pair<const char *, void (TfrmTemplate::*)()> {"Edit", &TfrmTemplate::ModifyTemplate},
            std::pair<const char *, void (TfrmTemplate::*)()> {"Delete", &TfrmTemplate::Delete}}) {
        auto *button = new QPushButton(QString::fromLatin1(caption));
        // Keeps these buttons from becoming the dialog's default button that Enter would press.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    // The help topic opens only if a handler was given through SetShowHelp.
    connect(help, &QPushButton::clicked, this, [this] {
        if (FShowHelp)
            FShowHelp(303);
    });
    // Goes to the overridden accept, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmTemplate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmTemplate::reject);
    layout->addWidget(buttons);
    // One composer child is reused for every field add and edit; its contents are set again before
    // each run.
    FComposer = new TfrmCreateMask(prompts, this);
    // By default it runs modally and reports whether the user accepted.
    RunComposer = [](TfrmCreateMask &composer) { return composer.exec() == QDialog::Accepted; };
    resize(640, 440);
}

TfrmTemplate::~TfrmTemplate() = default;

void TfrmTemplate::SetShowHelp(std::function<void(int)> showHelp)
{
    // Copied into FShowHelp before the parameter is moved into the composer; doing it in the other
    // order would leave FShowHelp with a moved-from function.
    FShowHelp = showHelp;
    FComposer->ShowHelp = std::move(showHelp);
}

TfrmTemplate::TStyle *TfrmTemplate::StyleOf(QTreeWidgetItem *item) const
{
    item = StyleItem(item);
    // The pointer is stored as void* in StyleRole. Field rows resolve through their parent, so
    // this works for either kind of row, and a null item gives null.
    return item ? static_cast<TStyle *>(item->data(0, StyleRole).value<void *>()) : nullptr;
}

QTreeWidgetItem *TfrmTemplate::StyleItem(QTreeWidgetItem *item) const
{
    // Fields sit one level deep, so a row's parent, if it has one, is its style row.
    return item && item->parent() ? item->parent() : item;
}

QTreeWidgetItem *TfrmTemplate::AddFieldItem(QTreeWidgetItem *style, int id, QChar type, const QString &text)
{
    // The type column shows the name at PaperTypeIndex(type).
    auto *field = new QTreeWidgetItem(style, {text, PaperTypeNames[std::size_t(PaperTypeIndex(type))]});
    field->setData(0, FieldIdRole, id);
    field->setData(0, TypeRole, QVariant(type));
    return field;
}

void TfrmTemplate::FillList(const TTemplates &templates, const QString &active)
{
    // The tree is cleared before FStyles so that no row is left pointing at a freed TStyle.
    FTree->clear();
    FStyles.clear();
    FLast = nullptr;
    QTreeWidgetItem *chosen = nullptr;
    for (const auto &record : templates) {
        auto style = std::make_unique<TStyle>();
        style->Record = *record;
        auto *item = new QTreeWidgetItem(FTree, {record->Title, QString()});
        item->setData(0, StyleRole, QVariant::fromValue<void *>(style.get()));
        for (const TTemplField &field : record->Fields)
            AddFieldItem(item, field.ID, field.TType, field.Value);
        // With duplicate titles the last matching style wins, since each match overwrites chosen.
        if (record->Title == active)
            chosen = item;
        FStyles.push_back(std::move(style));
    }
    if (chosen)
        FTree->setCurrentItem(chosen);
    else
        FTree->setCurrentItem(nullptr);
    // Set explicitly because the currentItemChanged handler ignores a null current row.
    FLast = chosen ? StyleOf(chosen) : nullptr;
}

QString TfrmTemplate::LastTemplateTitle() const
{
    return FLast ? FLast->Record.Title : QString();
}

void TfrmTemplate::AddStyle()
{
    const QString title = FPrompts.InputText(QStringLiteral("Varnel"), QStringLiteral("Title"), QString());
    // An empty title means the prompt was cancelled or left blank.
    if (title.isEmpty())
        return;
    auto style = std::make_unique<TStyle>();
    style->Record.Title = title;
    // Defaults for a new style: comma delimiter, [%d] numbering and an et al. limit of 99.
    style->Record.AuthDelimeter = QStringLiteral(",");
    style->Record.NumFormat = QStringLiteral("[%d]");
    style->Record.EtAlLimit = 99;
    // Marked modified so Ok saves the new style even if it has no fields.
    style->Modified = true;
    auto *item = new QTreeWidgetItem(FTree, {title, QString()});
    item->setData(0, StyleRole, QVariant::fromValue<void *>(style.get()));
    FStyles.push_back(std::move(style));
    // The selection moves to the new row because ModifyTemplate prefers the first selected row
    // over the current one.
    FTree->clearSelection();
    FTree->setCurrentItem(item);
    item->setSelected(true);
}

void TfrmTemplate::AddField()
{
    // With a field row current, the new field goes to that field's style.
    QTreeWidgetItem *styleItem = StyleItem(FTree->currentItem());
    if (!styleItem)
        return;
    // The composer is reset to an empty template and the first paper type.
    FComposer->SetTemplate(QString());
    FComposer->Types()->setCurrentIndex(0);
    if (!RunComposer(*FComposer))
        return;
    // New fields get ID 0. The type code is read at the combo index; std::max turns an index of -1
    // (no current item) into 0.
    AddFieldItem(styleItem, 0, QChar(PaperTypeCodes[std::size_t(std::max(0, FComposer->Types()->currentIndex()))]),
        FComposer->Template());
    StyleOf(styleItem)->Modified = true;
}

void TfrmTemplate::ModifyTemplate()
{
    const QList<QTreeWidgetItem *> selected = FTree->selectedItems();
    // The first selected row is used, with the current row as the fallback.
    QTreeWidgetItem *item = selected.isEmpty() ? FTree->currentItem() : selected.first();
    if (!item)
        return;
    TStyle *style = StyleOf(item);
    if (item->parent()) {
        FComposer->SetTemplate(item->text(0));
        FComposer->Types()->setCurrentIndex(PaperTypeIndex(item->data(0, TypeRole).toChar()));
        // The composer shows the style's parameters together with the field and writes them back
        // to the style on accept, so editing one field can change the delimiter, et al. limit and
        // numbering of the whole style.
        FComposer->SetAuthDelimeter(style->Record.AuthDelimeter);
        FComposer->SetEtAlLimit(style->Record.EtAlLimit);
        FComposer->SetNumFormat(style->Record.NumFormat);
        if (!RunComposer(*FComposer))
            return;
        item->setText(0, FComposer->Template());
        const QChar type = PaperTypeCodes[std::size_t(std::max(0, FComposer->Types()->currentIndex()))];
        item->setData(0, TypeRole, QVariant(type));
        item->setText(1, PaperTypeNames[std::size_t(PaperTypeIndex(type))]);
        // Only the first character is kept; for example, "; " becomes ";".
        style->Record.AuthDelimeter = FComposer->AuthDelimeter().left(1);
        style->Record.EtAlLimit = FComposer->EtAlLimit();
        style->Record.NumFormat = FComposer->NumFormat();
    } else {
        // A style row is renamed through a prompt; an empty answer keeps the old title.
        const QString title
            = FPrompts.InputText(QStringLiteral("Varnel"), QStringLiteral("Title"), style->Record.Title);
        if (title.isEmpty())
            return;
        style->Record.Title = title;
        item->setText(0, title);
    }
    style->Modified = true;
}

void TfrmTemplate::Delete()
{
    QTreeWidgetItem *item = FTree->currentItem();
    if (!item)
        return;
    // A row with a parent is a field; otherwise it is a style.
    const bool field = item->parent() != nullptr;
    if (!FPrompts.Ask(field ? QStringLiteral("Delete selected field?") : QStringLiteral("Delete selected template?")))
        return;
    // The data module is changed immediately, not on Ok, and nothing here restores the row on
    // Cancel.
    if (field)
        FDm.DeleteTemplField(item->data(0, FieldIdRole).toInt());
    else
        FDm.DeleteTemplate(StyleOf(item)->Record.ID);
    // Deleting a style row also removes its field rows from the tree.
    delete item;
    QTreeWidgetItem *first = FTree->topLevelItem(0);
    FTree->setCurrentItem(first);
    // The first style becomes current, or none if no style is left; FLast is set here because the
    // handler ignores null.
    FLast = first ? StyleOf(first) : nullptr;
}

void TfrmTemplate::accept()
{
    // Refuses while no style has been chosen and keeps the dialog open.
    if (!FLast) {
        FPrompts.ShowMessage(QStringLiteral("Please select template!"), TMessageKind::mkWarning);
        return;
    }
    TTemplates changed;
    for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = FTree->topLevelItem(i);
        const TStyle *style = StyleOf(item);
        if (!style->Modified)
            continue;
        auto record = std::make_unique<TTemplateRecord>(style->Record);
        // The title comes from the row text, which AddStyle and ModifyTemplate keep equal to the
        // record's title.
        record->Title = item->text(0);
        record->Fields.clear();
        // Fields are rebuilt in tree order from each child row's ID, type and text; fields added
        // here carry ID 0.
        for (int f = 0; f < item->childCount(); ++f) {
            const QTreeWidgetItem *field = item->child(f);
            record->Fields.append(
                {field->data(0, FieldIdRole).toInt(), field->data(0, TypeRole).toChar(), field->text(0)});
        }
        changed.push_back(std::move(record));
    }
    // The data module is called only when at least one style changed.
    if (!changed.empty())
        FDm.SetTemplates(changed);
    QDialog::accept();
}
