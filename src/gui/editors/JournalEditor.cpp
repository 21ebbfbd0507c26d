/*
 * Edits a journal, publisher or conference record in a dialog. SetValues fills the fields and
 * picks the Looks row for the record's type, which sets the title label, the caption and which of
 * impact, city and abbreviation can be edited. GetValues writes the fields back and takes the type
 * code from the same Looks row, found through the combo box index. accept refuses to close until
 * ValidateData sees a title, and Field finds a line edit by its object name.
 */
#include "editors/JournalEditor.h"

#include "records/TypeCodes.h"
#include "shell/UserPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// One row per editable container type: Code is the stored type character, and the three flags
// enable the impact, city and abbreviation fields.
struct TTypeLook
{
    QChar Code;
    const char *TitleLabel;
    const char *Caption;
    bool Impact, City, Abbrv;
};

// The row order has to match the combo items and the 0..2 clamps in SetValues and GetValues,
// because the same index selects both.
const TTypeLook Looks[] = {
    {u'J', "Journal title", "New/Edit Journal", true, false, true},
    {u'P', "Publisher", "New/Edit Publisher", false, true, false},
    {u'C', "Conference name", "New/Edit Conference", false, true, true},
};

} // namespace

TfrmJournal::TfrmJournal(TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmJournal"));
    setWindowTitle(QStringLiteral("New/Edit Journal"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each line edit gets an object name so Field() can find it by that name.
    const auto edit = [](const char *name) {
        auto *field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    FTitle = edit("Title");
    FAbbrv = edit("Abbrv");
    FImpact = edit("Impact");
    FURL = edit("URL");
    FCity = edit("City");
    FTitleLabel = new QLabel(QStringLiteral("Title"));
    form->addRow(FTitleLabel, FTitle);
    form->addRow(QStringLiteral("Abbreviation"), FAbbrv);
    form->addRow(QStringLiteral("Impact"), FImpact);
    form->addRow(QStringLiteral("URL"), FURL);
    form->addRow(QStringLiteral("City"), FCity);
    FTypes = new QComboBox;
    FTypes->addItems({QStringLiteral("Journal"), QStringLiteral("Publisher"), QStringLiteral("Conference")});
    // Disabled: the type is shown but cannot be changed, so GetValues writes back the code
    // SetValues chose.
    FTypes->setEnabled(false);
    form->addRow(FTypes);
    layout->addLayout(form);
    FComment = new QPlainTextEdit;
    FComment->setObjectName(QStringLiteral("Comment"));
    layout->addWidget(FComment);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmJournal::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmJournal::reject);
    layout->addWidget(buttons);
    resize(420, 360);
}

void TfrmJournal::SetValues(const TJournalRecord &journal)
{
    FTitle->setText(journal.Title);
    FAbbrv->setText(journal.Abbrv);
    FImpact->setText(journal.Impact);
    FURL->setText(journal.URL);
    FCity->setText(journal.City);
    FComment->setPlainText(journal.Comment);
    // Only the three editable kinds have a look; the containers of patents and dissertations never come here.
    const int index = std::clamp(JournalTypeIndex(journal.JType), 0, 2);
    FTypes->setCurrentIndex(index);
    // For example, the row at index 1 gives the label "Publisher" and enables only the city of the
    // three optional fields.
    const TTypeLook &look = Looks[index];
    FTitleLabel->setText(QString::fromLatin1(look.TitleLabel));
    setWindowTitle(QString::fromLatin1(look.Caption));
    // A disabled field still holds the record's value, and GetValues writes it back unchanged.
    FImpact->setEnabled(look.Impact);
    FCity->setEnabled(look.City);
    FAbbrv->setEnabled(look.Abbrv);
}

void TfrmJournal::GetValues(TJournalRecord &journal) const
{
    journal.Title = FTitle->text();
    journal.Abbrv = FAbbrv->text();
    journal.City = FCity->text();
    journal.Impact = FImpact->text();
    journal.URL = FURL->text();
    journal.Comment = FComment->toPlainText();
    // The clamp keeps the index inside Looks; an index of -1 from a combo box with no current item
    // becomes the journal row.
    journal.JType = Looks[std::clamp(FTypes->currentIndex(), 0, 2)].Code;
}

bool TfrmJournal::ValidateData() const
{
    // Only the title is required; it is not trimmed, so a title made only of spaces passes.
    return !FTitle->text().isEmpty();
}

void TfrmJournal::accept()
{
    if (!ValidateData()) {
        // Returning without QDialog::accept keeps the dialog open, so exec() goes on running for
        // the user to complete the fields.
        FPrompts.ShowMessage(QStringLiteral("Please fill requred fields!"), TMessageKind::mkWarning);
        return;
    }
    QDialog::accept();
}

QLineEdit *TfrmJournal::Field(const QString &name) const
{
    // Returns nullptr when no line edit has that name; the names are Title, Abbrv, Impact, URL and
    // City.
    return findChild<QLineEdit *>(name);
}
