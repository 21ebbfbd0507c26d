/*
 * Edits a paper in a dialog. The constructor builds named line edits with lengths limited by their
 * columns, a disabled type combo, an author list with Add, Edit and Delete buttons, the abstract
 * and a file picker. SetValues fills them, keeping each author's library id in the list items;
 * GetValues reads them back, removes BibTeX syntax characters from the cite key and moves a picked
 * file into the library. Authors are edited through the RunAuthorEditor hook, and deleting one
 * writes to the library at once. The free functions ask for a full-text file and for whether files
 * are copied or moved into the library.
 */
#include "editors/PaperEditor.h"

#include "editors/AuthorEditor.h"
#include "library/DataModule.h"
#include "records/TypeCodes.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/PaperFiles.h"
#include "shell/UserPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item data role on column 0 that holds an author's library id; 0 marks an author that is not
// yet in the library.
enum TAuthorRole { IdRole = Qt::UserRole };

} // namespace

TfrmPaper::TfrmPaper(TConfig &config, TdmMain &dm, TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , FConfig(config)
    , FDm(dm)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmPaper"));
    setWindowTitle(QStringLiteral("New/Edit journal"));
    // Each field takes what its column holds: a longer text would fail the paper's write.
    const QHash<QString, int> widths = {{QStringLiteral("Title"), ColumnWidth::Title},
        {QStringLiteral("SubTitle"), ColumnWidth::Title}, {QStringLiteral("Volume"), ColumnWidth::Volume},
        {QStringLiteral("Issue"), ColumnWidth::Volume}, {QStringLiteral("PageStart"), ColumnWidth::Page},
        {QStringLiteral("PageEnd"), ColumnWidth::Page}, {QStringLiteral("Keywords"), ColumnWidth::Link},
        {QStringLiteral("URL"), ColumnWidth::Link}, {QStringLiteral("DOI"), ColumnWidth::Link},
        {QStringLiteral("CiteKey"), ColumnWidth::CiteKey - 4}, {QStringLiteral("Year"), 6}};
    // Widths are looked up by object name; a name missing from the table gets 32767, QLineEdit's
    // default limit. The cite key field allows four characters fewer than its column, and the year
    // field allows six.
    const auto edit = [this, &widths](const char *name) {
        // The edits are children of the dialog, so findChild (through Field) finds them by name.
        auto *field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setMaxLength(widths.value(field->objectName(), 32767));
        return field;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edit("Title"));
    QLineEdit *subTitle = edit("SubTitle");
    // The subtitle is shown but not edited; GetValues still writes its text back.
    subTitle->setEnabled(false);
    layout->addWidget(subTitle);
    FTypes = new QComboBox;
    // The combo box lists types in PaperTypeNames order, and GetValues maps its index into
    // PaperTypeCodes, clamped to 0..5, so the two tables have to line up.
    for (const QString &name : PaperTypeNames)
        FTypes->addItem(name);
    FTypes->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(FTypes, 0, 0, 1, 2);
    // Puts a caption at the given column and its field in the next one, spanning span columns.
    const auto row = [&](int at, const char *caption, QWidget *field, int column = 0, int span = 1) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), at, column);
        grid->addWidget(field, at, column + 1, 1, span);
    };
    row(1, "Year", edit("Year"));
    row(1, "Volume", edit("Volume"), 2);
    row(2, "Issue", edit("Issue"));
    auto *pages = new QHBoxLayout;
    pages->addWidget(edit("PageStart"));
    pages->addWidget(new QLabel(QStringLiteral("-")));
    pages->addWidget(edit("PageEnd"));
    grid->addWidget(new QLabel(QStringLiteral("pp.")), 2, 2);
    grid->addLayout(pages, 2, 3);
    row(3, "Keywords", edit("Keywords"), 0, 3);
    row(4, "URL", edit("URL"), 0, 3);
    row(5, "DOI", edit("DOI"), 0, 3);
    row(6, "Citation key", edit("CiteKey"), 0, 3);
    layout->addLayout(grid);

    FAuthors = new QTreeWidget;
    FAuthors->setRootIsDecorated(false);
    FAuthors->setHeaderLabels({QStringLiteral("First"), QStringLiteral("Last")});
    // Several authors can be selected, but Edit and Delete act only on the first selected item.
    FAuthors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(FAuthors, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyAuthor(TModifyMode::mmEdit); });
    auto *authors = new QHBoxLayout;
    authors->addWidget(FAuthors, 1);
    auto *authorButtons = new QVBoxLayout;
    for (const auto &[caption, action] :
        {std::pair<const char *, std::function<void()>> {"Add", [this] { ModifyAuthor(TModifyMode::mmNew); }},
            std::pair<const char *, std::function<void()>> {"Edit", [this] { ModifyAuthor(TModifyMode::mmEdit); }},
            std::pair<const char *, std::function<void()>> {"Delete", [this] { DeleteAuthor(); }}}) {
        auto *button = new QPushButton(QString::fromLatin1(caption));
        // Not auto-default, so a focused author button does not become the button that Enter
        // presses.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, action);
        authorButtons->addWidget(button);
    }
    authorButtons->addStretch(1);
    authors->addLayout(authorButtons);
    layout->addLayout(authors, 1);
    FAbst = new QPlainTextEdit;
    FAbst->setObjectName(QStringLiteral("Abst"));
    layout->addWidget(FAbst, 1);

    auto *bottom = new QHBoxLayout;
    auto *file = new QPushButton(QStringLiteral("Add file ..."));
    file->setAutoDefault(false);
    connect(file, &QPushButton::clicked, this, &TfrmPaper::PickFile);
    bottom->addWidget(file);
    bottom->addStretch(1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmPaper::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmPaper::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // One author editor lives as the dialog's child and is reused for every author; ShowMode's
    // Prepare resets it each time.
    FAuthorEditor = new TfrmEditorAuthor(this);
    // The default hook shows the editor modally; tests replace it to return a result without a
    // user.
    RunAuthorEditor = [](TfrmEditorAuthor &editor, TModifyMode mode) { return editor.ShowMode(mode); };
    resize(560, 620);
}

TfrmPaper::~TfrmPaper() = default;

QLineEdit *TfrmPaper::Field(const QString &name) const
{
    // Returns nullptr when no line edit has that name; SetValues, GetValues and ValidateData use
    // it without checking, so every name they use has to be one made in the constructor.
    return findChild<QLineEdit *>(name);
}

void TfrmPaper::SetValues(const TPaperRecord &paper)
{
    const auto set
        = [this](const char *name, const QString &value) { Field(QString::fromLatin1(name))->setText(value); };
    set("Title", paper.Title);
    set("SubTitle", paper.SubTitle);
    set("Year", QString::number(paper.Year));
    set("Volume", paper.Volume);
    set("Issue", paper.Issue);
    set("PageStart", paper.PS);
    set("PageEnd", paper.PE);
    set("Keywords", paper.Keywords);
    set("URL", paper.URL);
    set("DOI", paper.DOI);
    set("CiteKey", paper.CiteKey);
    FAbst->setPlainText(paper.Abst);
    FTypes->setCurrentIndex(PaperTypeIndex(paper.PType));
    FAuthors->clear();
    for (const TAuthorRecord &author : paper.AuthorList) {
        auto *item = new QTreeWidgetItem(FAuthors, {author.First, author.Last});
        // The id travels with the item, so GetValues returns existing authors with their ids and
        // new ones with 0.
        item->setData(0, IdRole, author.ID);
    }
    // Clearing the picked file keeps a file chosen for one paper from being moved in with the
    // next.
    FSelectedFileName.clear();
}

void TfrmPaper::GetValues(TPaperRecord &paper)
{
    const auto get = [this](const char *name) { return Field(QString::fromLatin1(name))->text(); };
    paper.Title = get("Title");
    paper.SubTitle = get("SubTitle");
    paper.Volume = get("Volume");
    paper.Issue = get("Issue");
    // toInt gives 0 for text that is not a number; ValidateData refuses such a year before the
    // dialog accepts.
    paper.Year = get("Year").trimmed().toInt();
    paper.PS = get("PageStart");
    paper.PE = get("PageEnd");
    paper.URL = get("URL");
    paper.DOI = get("DOI");
    paper.Keywords = get("Keywords");
    // A key holds none of the characters BibTeX reads as syntax; another paper's key gets a suffix when stored.
    QString key = get("CiteKey");
    // For example, "Smith, 2020 {a}" becomes "Smith2020a": the spaces, the comma and the braces
    // are removed.
    key.remove(QRegularExpression(QStringLiteral("[\\s{}(),\"#%'=~\\\\]")));
    paper.CiteKey = key;
    paper.Abst = FAbst->toPlainText();
    // The clamp keeps the index inside the six PaperTypeCodes, so an index of -1 gives the first
    // code.
    paper.PType = QChar(PaperTypeCodes[std::size_t(std::clamp(FTypes->currentIndex(), 0, 5))]);
    paper.AuthorList.clear();
    // The list order becomes the author order of the paper.
    for (int i = 0; i < FAuthors->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = FAuthors->topLevelItem(i);
        paper.AuthorList.append({item->data(0, IdRole).toInt(), item->text(0), item->text(1)});
    }
    // Runs last, after the title, volume and the other fields are set, because the file is placed
    // under the paper's name.
    MoveIntoLibrary(FConfig.LibraryFolder(), paper, FSelectedFileName, FKeepOriginal);
}

bool TfrmPaper::ValidateData() const
{
    bool wholeYear = false;
    // Trimmed before conversion: " 2021 " counts as a whole year, and "20a" does not.
    Field(QStringLiteral("Year"))->text().trimmed().toInt(&wholeYear);
    return !Field(QStringLiteral("Title"))->text().isEmpty() && FAuthors->topLevelItemCount() > 0 && wholeYear;
}

void TfrmPaper::accept()
{
    if (!ValidateData()) {
        FPrompts.ShowMessage(QStringLiteral("Please fill requred fields!"), TMessageKind::mkWarning);
        return;
    }
    QDialog::accept();
}

void TfrmPaper::ModifyAuthor(TModifyMode mode)
{
    // Repeats while the author editor asks for one more; Continue is true only for a new author,
    // so an edit runs once.
    do {
        QTreeWidgetItem *item = nullptr;
        if (mode == TModifyMode::mmEdit) {
            const QList<QTreeWidgetItem *> selected = FAuthors->selectedItems();
            if (selected.isEmpty())
                return;
            item = selected.first();
            // The names are loaded before showing because Prepare keeps the fields in edit mode;
            // in new mode it clears them.
            FAuthorEditor->FirstEdit()->setText(item->text(0));
            FAuthorEditor->LastEdit()->setText(item->text(1));
        }
        // A cancel ends the loop; authors added in earlier rounds stay in the list.
        if (RunAuthorEditor(*FAuthorEditor, mode) != QDialog::Accepted)
            return;
        if (mode == TModifyMode::mmNew) {
            item = new QTreeWidgetItem(FAuthors);
            // Id 0 marks an author that is not yet stored.
            item->setData(0, IdRole, 0);
        }
        // The names are trimmed on the way into the list.
        item->setText(0, FAuthorEditor->FirstEdit()->text().trimmed());
        item->setText(1, FAuthorEditor->LastEdit()->text().trimmed());
    } while (FAuthorEditor->Continue);
}

void TfrmPaper::DeleteAuthor()
{
    // The question comes before the selection is checked, so it is asked even when nothing is
    // selected.
    if (!FPrompts.Ask(QStringLiteral("Delete selected author?")))
        return;
    const QList<QTreeWidgetItem *> selected = FAuthors->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    // Gone from the library at once, also when the editor is cancelled afterwards.
    if (const int id = item->data(0, IdRole).toInt(); id > 0)
        FDm.DeleteAuthor(id);
    // Deleting the item also removes it from the tree.
    delete item;
}

QString PickFullTextFile(TConfig &config, TUserPrompts &prompts, bool &keepOriginal)
{
    // A reference into the configuration's options, so the folder set below stays in them.
    TPathOptions &paths = config.GetOptions<TPathOptions>();
    const QString file = prompts.OpenFileName(
        QStringLiteral("Open"), paths.LastAddPaperFolder(), QStringLiteral("All formats  (*.pdf *.djvu *.chm)"));
    if (file.isEmpty())
        return {};
    // The folder is kept with a trailing slash.
    paths.SetLastAddPaperFolder(QFileInfo(file).absolutePath() + u'/');
    // Only the file's name appears in the question about keeping it.
    if (!ChooseKeepOriginal(config, prompts, QFileInfo(file).fileName(), keepOriginal))
        return {};
    return file;
}

bool ChooseKeepOriginal(TConfig &config, TUserPrompts &prompts, const QString &what, bool &keepOriginal)
{
    TOtherOptions &options = config.GetOptions<TOtherOptions>();
    // Asks only while the setting is afAsk; the answer is stored, so later calls skip the
    // question.
    if (options.AttachFileAction() == TOtherOptions::afAsk) {
        const TPromptAnswer answer = prompts.AskYesNoCancel(
            QStringLiteral("Keep \"%1\" where it is and put a copy of it into the library?\r\n\r\n"
                           "Yes copies the file, No moves it into the library. The answer is kept: Settings, "
                           "Behavior changes it.")
                .arg(what),
            QStringLiteral("Attach file"));
        if (answer == TPromptAnswer::paCancel)
            return false;
        // Yes stores copying and No stores moving.
        options.SetAttachFileAction(answer == TPromptAnswer::paYes ? TOtherOptions::afCopy : TOtherOptions::afMove);
    }
    // On success keepOriginal always comes from the setting, whether or not the user was just
    // asked; on cancel it is left unchanged.
    keepOriginal = options.AttachKeepsOriginal();
    return true;
}

void TfrmPaper::PickFile()
{
    bool keepOriginal = true;
    const QString file = PickFullTextFile(FConfig, FPrompts, keepOriginal);
    if (file.isEmpty())
        return;
    // Only remembered here; the file is moved when GetValues runs, so an editor that is cancelled
    // moves nothing.
    FSelectedFileName = file;
    FKeepOriginal = keepOriginal;
}
