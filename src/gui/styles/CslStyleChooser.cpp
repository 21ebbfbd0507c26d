/*
 * Lists the installed CSL styles in a tree, narrows the list with the catalog's search, and
 * previews the chosen style on the current paper or on a built-in sample article. Rescan reloads
 * FCatalog and rebuilds the rows. Search then hides each row whose name the catalog's search did
 * not return. Any change of the current row or the locale runs UpdatePreview. UpdatePreview
 * reloads FStyle only when the style name or locale differs from FLoadedKey, so adding or removing
 * an own style must clear that key before rescanning.
 */
#include "styles/CslStyleChooser.h"

#include "csl/CslLocale.h"
#include "shell/UserPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column order of the tree; colName holds the style name that Search, Select and Chosen match rows
// by.
enum TColumn { colTitle, colFormat, colFields, colName };

// The languages the installed locale files give terms for.
QStringList InstalledLocales()
{
    QStringList locales;
    const QDir folder(QString::fromLatin1(TCslLocale::SystemFolder));
    // Keeps the text between the 8-character prefix "locales-" and the 4-character suffix ".xml":
    // locales-en-US.xml has 17 characters and gives mid(8, 5) = en-US.
    for (const QString &file : folder.entryList({QStringLiteral("locales-*.xml")}, QDir::Files, QDir::Name))
        locales << file.mid(8, file.size() - 12);
    // en-US stays in the list even without a locale file, because the constructor selects it as
    // the default.
    if (!locales.contains(QStringLiteral("en-US")))
        locales.prepend(QStringLiteral("en-US"));
    return locales;
}

} // namespace

TfrmCslStyles::TfrmCslStyles(const QString &ownFolder, TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , FOwnFolder(ownFolder)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmCslStyles"));
    setWindowTitle(QStringLiteral("CSL styles"));
    resize(860, 560);
    auto *layout = new QVBoxLayout(this);
    // Shown only while the catalog has no style; Rescan switches it on each scan.
    FMissing = new QLabel(QString::fromLatin1(TCslCatalog::NoneInstalledMessage) + u'.');
    FMissing->setObjectName(QStringLiteral("lbCslMissing"));
    FMissing->setWordWrap(true);
    FMissing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FMissing);
    auto *form = new QFormLayout;
    FSearch = new QLineEdit;
    FSearch->setObjectName(QStringLiteral("edCslSearch"));
    FSearch->setPlaceholderText(QStringLiteral("Title, field or format (numeric, author-date, note)"));
    FSearch->setClearButtonEnabled(true);
    // Every change of the search text refilters the list, whether typed or set by Search, Select
    // or AddOwnStyle.
    connect(FSearch, &QLineEdit::textChanged, this, &TfrmCslStyles::Search);
    form->addRow(QStringLiteral("Search:"), FSearch);
    FLocale = new QComboBox;
    FLocale->setObjectName(QStringLiteral("cbCslLocale"));
    FLocale->addItems(InstalledLocales());
    FLocale->setCurrentText(QStringLiteral("en-US"));
    // Connected only after the items are added and en-US is set, so filling the combo does not run
    // UpdatePreview before FList and FRemove exist.
    connect(FLocale, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
    form->addRow(QStringLiteral("Terms for styles without their own language:"), FLocale);
    layout->addLayout(form);

    auto *split = new QSplitter(Qt::Vertical);
    FList = new QTreeWidget;
    FList->setObjectName(QStringLiteral("lvCslStyles"));
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Format"), QStringLiteral("Fields"), QStringLiteral("Name")});
    FList->header()->setSectionResizeMode(colTitle, QHeaderView::Stretch);
    FList->header()->setStretchLastSection(false);
    // Any move of the current row, including Search's fallback to the first shown row, refreshes
    // the preview and the Remove button.
    connect(FList, &QTreeWidget::currentItemChanged, this, [this] { UpdatePreview(); });
    // A double click accepts, with that row as the chosen style.
    connect(FList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    split->addWidget(FList);
    FPreview = new QTextBrowser;
    FPreview->setObjectName(QStringLiteral("tbCslPreview"));
    split->addWidget(FPreview);
    // The list gets three parts of the height for each part the preview gets.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *add = buttons->addButton(QStringLiteral("Add own style…"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("btCslAdd"));
    connect(add, &QPushButton::clicked, this, &TfrmCslStyles::AddOwnStyle);
    FRemove = buttons->addButton(QStringLiteral("Remove own style"), QDialogButtonBox::ActionRole);
    FRemove->setObjectName(QStringLiteral("btCslRemove"));
    connect(FRemove, &QPushButton::clicked, this, &TfrmCslStyles::RemoveOwnStyle);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // An article to preview while no paper is current.
    FSample.PType = u'J';
    FSample.Title = QStringLiteral("Thin TiN films on Si and their Raman spectra");
    FSample.Year = 2012;
    FSample.Volume = QStringLiteral("520");
    FSample.Issue = QStringLiteral("3");
    FSample.PS = QStringLiteral("1012");
    FSample.PE = QStringLiteral("1019");
    FSample.DOI = QStringLiteral("10.1016/j.tsf.2012.01.001");
    FSample.AuthorList = {{0, QStringLiteral("Ivan"), QStringLiteral("Ivanov")}, {0, QStringLiteral("Petr"), QStringLiteral("Petrov")}};
    FSample.Journal = std::make_shared<TJournalRecord>();
    FSample.Journal->Title = QStringLiteral("Thin Solid Films");
    FSample.Journal->Abbrv = QStringLiteral("Thin Solid Films");
    FSample.Journal->JType = u'J';
    // Rescan runs last because it makes a row current, which triggers UpdatePreview, and that
    // needs every widget and FSample above.
    Rescan();
}

void TfrmCslStyles::Rescan()
{
    // Read before ScanInstalled and the clear, which lose the current row, so that the choice can
    // be restored afterwards.
    const QString chosen = Chosen();
    FCatalog.ScanInstalled(FOwnFolder);
    FMissing->setVisible(FCatalog.Styles().isEmpty());
    {
        // Blocking FList keeps the clear and the refill from firing currentItemChanged, and with
        // it a preview, for each row change.
        const QSignalBlocker quiet(FList);
        FList->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(FCatalog.Styles().size());
        for (const TCslStyleInfo &style : FCatalog.Styles()) {
            // Rows follow the catalog's order; own styles carry their file path in the title's
            // tooltip.
            auto *item = new QTreeWidgetItem({style.Title, style.Format, style.Fields.join(QStringLiteral(", ")), style.Name});
            if (style.Own)
                item->setToolTip(colTitle, QStringLiteral("Your own style (%1)").arg(style.Path));
            items << item;
        }
        FList->addTopLevelItems(items);
    }
    // Reapplies the current search to the rebuilt rows. Select then restores the earlier choice if
    // its name still exists; otherwise the first shown row stays current.
    Search(FSearch->text());
    if (!chosen.isEmpty())
        Select(chosen);
}

void TfrmCslStyles::Search(const QString &words)
{
    // Called from code with other words, it only sets the text. The textChanged connection then
    // calls Search again with matching text, and that call does the filtering, so the list is not
    // filtered twice.
    if (FSearch->text() != words) {
        FSearch->setText(words); // searches through its change
        return;
    }
    QSet<QString> shown;
    // Rows are matched to the catalog's result by name, not by position.
    for (const TCslStyleInfo *style : FCatalog.Search(words))
        shown.insert(style->Name);
    // When every row is hidden, the hidden current row stays current and Chosen reports no choice.
    for (int row = 0; row < FList->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = FList->topLevelItem(row);
        item->setHidden(!shown.contains(item->text(colName)));
    }
    // The first style shown becomes current when the current one is hidden.
    if (!FList->currentItem() || FList->currentItem()->isHidden())
        for (int row = 0; row < FList->topLevelItemCount(); ++row)
            if (!FList->topLevelItem(row)->isHidden()) {
                FList->setCurrentItem(FList->topLevelItem(row));
                break;
            }
}

void TfrmCslStyles::Select(const QString &name)
{
    // Only the first row with exactly that name is used; an unknown name leaves the list and
    // choice as they are.
    const QList<QTreeWidgetItem *> found = FList->findItems(name, Qt::MatchExactly, colName);
    if (found.isEmpty())
        return;
    // Clearing the text refilters through textChanged before the row is made current, so a search
    // no longer hides it.
    if (found.front()->isHidden())
        FSearch->clear();
    FList->setCurrentItem(found.front());
    FList->scrollToItem(found.front());
}

QString TfrmCslStyles::Chosen() const
{
    const QTreeWidgetItem *item = FList->currentItem();
    // A current row that the search hides counts as no choice.
    return item && !item->isHidden() ? item->text(colName) : QString();
}

void TfrmCslStyles::SetPreviewPaper(TPaperRecord *paper)
{
    // A null paper makes UpdatePreview fall back to FSample. Only the pointer is kept, so the
    // paper must outlive its use in this dialog.
    FPaper = paper;
    UpdatePreview();
}

void TfrmCslStyles::SetLocale(const QString &locale)
{
    // A locale without an installed file is added so it can become current. setCurrentText fires
    // currentTextChanged, and with it a new preview, only when the text actually changes.
    if (FLocale->findText(locale) < 0)
        FLocale->addItem(locale);
    FLocale->setCurrentText(locale);
}

QString TfrmCslStyles::Locale() const
{
    return FLocale->currentText();
}

void TfrmCslStyles::UpdatePreview()
{
    const QString name = Chosen();
    // Remove is enabled only for a style the catalog marks as the user's own.
    FRemove->setEnabled(FCatalog.Find(name) && FCatalog.Find(name)->Own);
    // With no choice the preview is emptied and FLastPreviewMs keeps its old value.
    if (name.isEmpty()) {
        FPreview->clear();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The cache key joins name and locale. For example, "ieee|en-US" becomes "ieee|de-DE" when
    // only the locale changes, and that forces a reload.
    const QString key = name + u'|' + Locale();
    if (FLoadedKey != key) {
        // Cleared before loading, so a failed load leaves no stale key and the next call tries
        // again. On failure the error text replaces the preview and FLastPreviewMs is not updated.
        FLoadedKey.clear();
        if (!FStyle.Load(name, FOwnFolder, QString(), Locale(), &error)) {
            FPreview->setPlainText(error);
            return;
        }
        FLoadedKey = key;
    }
    // The same single paper feeds both the bibliography entry and the in-text citation.
    TPaperRecord &paper = FPaper ? *FPaper : FSample;
    const TPaperRefs papers {&paper};
    const QStringList entries = FStyle.Bibliography(papers, TCslProcessor::TFormat::fHtml);
    const QString cite = FStyle.Citation(paper, papers, TCslProcessor::TFormat::fHtml);
    // The title is escaped because it goes into HTML; a style that returns no bibliography entries
    // gets a note instead.
    FPreview->setHtml(QStringLiteral("<p><b>%1</b></p>%2<p>In the text: %3</p>")
                          .arg(FStyle.Title().toHtmlEscaped(),
                              entries.isEmpty() ? QStringLiteral("<p><i>The style has no bibliography.</i></p>")
                                                : CslHtmlDocument(entries),
                              cite));
    FLastPreviewMs = timer.elapsed();
}

void TfrmCslStyles::AddOwnStyle()
{
    // An empty file name means the user cancelled.
    const QString file = FPrompts.OpenFileName(QStringLiteral("Add a CSL style"), QDir::homePath(),
        QStringLiteral("CSL styles (*.csl);;All files (*)"));
    if (file.isEmpty())
        return;
    QString name, error;
    // On success the name reported back is selected after the rescan; on failure the error is
    // shown and the list is left as it was.
    if (!AddOwnCslStyle(file, FOwnFolder, &name, &error)) {
        FPrompts.ShowMessage(error + u'.', TMessageKind::mkError);
        return;
    }
    FLoadedKey.clear(); // a style replaced under its name is read again
    // The search is cleared so the new style cannot be hidden. Select after Rescan overrides
    // Rescan's restoring of the earlier choice.
    FSearch->clear();
    Rescan();
    Select(name);
}

void TfrmCslStyles::RemoveOwnStyle()
{
    const QString name = Chosen();
    // With nothing chosen, or the question declined, nothing changes.
    if (name.isEmpty() || !FPrompts.Ask(QStringLiteral("Remove your style \"%1\"?").arg(name)))
        return;
    QString error;
    if (!RemoveOwnCslStyle(name, FOwnFolder, &error)) {
        FPrompts.ShowMessage(error + u'.', TMessageKind::mkError);
        return;
    }
    FLoadedKey.clear();
    // Rescan cannot restore the removed name, so the first shown row becomes current.
    Rescan();
}
