/*
 * Composes one template line. The Editor tab has a paper type, a text box and insert buttons; the
 * Preview tab renders a demo paper; further tabs hold the parameters and help. Insert buttons come
 * from InsertButtons, grouped into columns by the tag ranges in ButtonGroups, and each click goes
 * through InsertElement, which returns the new text and caret. The preview builds a one-field
 * TTemplateRecord from the current type, text and parameters, formats a paper made from the demo
 * edits with TTemplater, and turns the formatting codes into HTML. Save accepts only after
 * TTemplater validates the text; callers read Template, the type and the parameters after the
 * dialog closes.
 */
#include "styles/TemplateComposer.h"

#include "records/LibraryRecords.h"
#include "records/TypeCodes.h"
#include "shell/UserPrompts.h"
#include "shell/VarnelError.h"
#include "styles/Templater.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

struct TInsertButton
{
    // Identifies the button. The tags must stay 1 to N in array order, because the constructor
    // reads InsertButtons[tag - 1].
    int Tag;
    const char *Caption;
    // The code inserted; for wrap buttons, the part placed before the selection.
    const char *Before;
    const char *After; // around the selection; null for an element that replaces it
    // The caret lands this many characters after the insertion point: 3 after "%fn", or 1 after
    // "[", which puts it inside the brackets ahead of any wrapped text.
    int CaretOffset;
    // Tooltip text; null gives no tooltip.
    const char *Hint;
};

// clang-format off
const TInsertButton InsertButtons[] = {
    {1, "F.M. Last", "%fn", nullptr, 3, "Authors in a form of: \nIntials are first, the last name is the last.\nex: I.E. Petrov"},
    {2, "Last F.M.", "%ln", nullptr, 3, "Authors in a form of: \nThe last name is the firs, initials are last\nex: Petrov I.E."},
    {3, "Last FM", "%ld", nullptr, 3, "Authors in a form of: \nThe last name is the firs, initials are last\nWithout dots\nex: Petrov IE"},
    {4, "[ ... ]", "[", "]", 1, nullptr},
    {5, "( ... )", "(", ")", 1, nullptr},
    {6, ",", ",", nullptr, 1, nullptr},
    {7, "Title", "%pt", nullptr, 3, nullptr},
    {8, "First page", "%ps", nullptr, 3, nullptr},
    {9, "Last page", "%pe", nullptr, 3, nullptr},
    {10, "Title", "%jt", nullptr, 3, nullptr},
    {11, "Jour. Abbrv.", "%ja", nullptr, 3, "Journal's abbreviation\nEx: Tribol. Lett."},
    {12, "Jour Abbrv", "%jd", nullptr, 3, "Journal's abbreviation without dots\nEx: Tribol Lett"},
    {13, "Volume", "%jv", nullptr, 3, nullptr},
    {14, "Issue", "%ji", nullptr, 3, nullptr},
    {15, "Year", "%jy", nullptr, 3, nullptr},
    {16, "Publisher's title", "%pb", nullptr, 3, nullptr},
    {17, "City", "%cy", nullptr, 3, nullptr},
    {18, "Year", "%jy", nullptr, 3, nullptr},
    {19, "Italic", "\\i ", "\\i0", 2, nullptr},
    {20, "Bold", "\\b ", "\\b0", 2, nullptr},
    {21, "Underline", "\\ul ", "\\ul0", 3, nullptr},
    {22, "StrikeOut", "\\strike ", "\\strike0", 7, nullptr},
};
// clang-format on

const struct
{
    const char *Caption;
    // An inclusive range of tags; each group becomes one column of buttons. For example, Journal
    // spans tags 10 to 15, which makes six buttons.
    int First, Last;
} ButtonGroups[] = {{"Authors", 1, 3}, {"Helpers", 4, 6}, {"Paper", 7, 9}, {"Journal", 10, 15}, {"Publisher", 16, 18},
    {"Font style", 19, 22}};

} // namespace

const QStringList &ComposerHelpLines()
{
    // Built once on the first call and shared by reference. The empty string gives a blank line
    // between the element list and the block rule when the lines are joined.
    static const QStringList lines = {QStringLiteral("%fn - First name, Last name"),
        QStringLiteral("%ln - Last name, First name"), QStringLiteral("%ld - Last name, First Name; No dots "),
        QStringLiteral("%pt - paper title"), QStringLiteral("%pb - publisher"),
        QStringLiteral("%ja - journal abbreviation"), QStringLiteral("%jd - journal abbreviation; No dots"),
        QStringLiteral("%ji -  issue"), QStringLiteral("%jv - volume"), QStringLiteral("%ps - first page"),
        QStringLiteral("%pe - last page"), QStringLiteral("%jy  - year"), QStringLiteral("%cy  - city"), QString(),
        QStringLiteral("Only single element could be inside of the block. If element value is "),
        QStringLiteral("empty, the block will not be shown. ")};
    return lines;
}

namespace {

// The style's formatting codes as the preview's markup.
QString PreviewHtml(const QString &line)
{
    // Escaping comes first so that '<' or '&' in the formatted text shows literally. Backslashes
    // are not escaped, so the codes survive for the replacements below.
    QString html = line.toHtmlEscaped();
    // Each opening code includes its trailing space, which the replacement removes: \i Title\i0
    // becomes <i>Title</i>.
    for (const auto &[code, tag] : {std::pair {"\\b0", "</b>"}, std::pair {"\\b ", "<b>"}, std::pair {"\\i0", "</i>"},
             std::pair {"\\i ", "<i>"}, std::pair {"\\ul0", "</u>"}, std::pair {"\\ul ", "<u>"},
             std::pair {"\\strike0", "</s>"}, std::pair {"\\strike ", "<s>"}})
        html.replace(QLatin1String(code), QLatin1String(tag));
    return html;
}

} // namespace

TInsertion InsertElement(const QString &text, int start, int selectionLength, int tag)
{
    // Buttons are looked up by tag, not by array position.
    const auto button = std::find_if(
        std::begin(InsertButtons), std::end(InsertButtons), [tag](const TInsertButton &b) { return b.Tag == tag; });
    // An unknown tag returns the text unchanged, with the caret at the given start.
    if (button == std::end(InsertButtons))
        return {text, start};
    // The start is clamped into the text and the selection is cut to fit after it. For example,
    // with text "abc", start 5 and length 2 become start 3 and length 0.
    start = std::clamp(start, 0, int(text.size()));
    selectionLength = std::clamp(selectionLength, 0, int(text.size()) - start);
    const QString selected = text.mid(start, selectionLength);
    QString inserted = QString::fromLatin1(button->Before);
    // Wrap buttons put the selection between Before and After; all other buttons drop the
    // selection.
    if (button->After)
        inserted += selected + QString::fromLatin1(button->After);
    QString result = text;
    result.remove(start, selectionLength);
    // A space always follows the insertion. For example, "ab" fully selected with tag 4 gives
    // "[ab] " with the caret at 1; tag 7 at the end of "x" gives "x%pt " with the caret at 4.
    result.insert(start, inserted + u' ');
    return {result, start + button->CaretOffset};
}

TfrmCreateMask::TfrmCreateMask(TUserPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , FPrompts(prompts)
{
    setObjectName(QStringLiteral("TfrmCreateMask"));
    setWindowTitle(QStringLiteral("Template composition"));
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget;
    layout->addWidget(FPages);

    // Editor
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    auto *typeRow = new QHBoxLayout;
    FTypes = new QComboBox;
    // The combo follows the order of PaperTypeNames, and this file maps its index to a code
    // through PaperTypeCodes, so the two tables must line up.
    for (const QString &name : PaperTypeNames)
        FTypes->addItem(name);
    typeRow->addWidget(FTypes);
    auto *clear = new QPushButton(QStringLiteral("Clear template"));
    typeRow->addWidget(clear);
    typeRow->addStretch(1);
    editorLayout->addLayout(typeRow);
    FTemplate = new QTextEdit;
    // Plain text only, so the codes stay as typed and Template returns them unchanged.
    FTemplate->setAcceptRichText(false);
    FTemplate->setObjectName(QStringLiteral("edTemplate"));
    FTemplate->setMaximumHeight(90);
    connect(clear, &QPushButton::clicked, FTemplate, &QTextEdit::clear);
    editorLayout->addWidget(FTemplate);
    auto *groups = new QGridLayout;
    int column = 0;
    for (const auto &group : ButtonGroups) {
        auto *box = new QGroupBox(QString::fromLatin1(group.Caption));
        auto *buttons = new QVBoxLayout(box);
        for (int tag = group.First; tag <= group.Last; ++tag) {
            // Relies on each tag being its position plus one in InsertButtons.
            const TInsertButton &desc = InsertButtons[tag - 1];
            auto *button = new QPushButton(QString::fromLatin1(desc.Caption));
            // The name "Insert" plus the tag lets each button be found by its tag.
            button->setObjectName(QStringLiteral("Insert%1").arg(tag));
            // Keeps each insert button from becoming the default button that Enter would press.
            button->setAutoDefault(false);
            if (desc.Hint)
                button->setToolTip(QString::fromLatin1(desc.Hint));
            // The tag is captured by value, so each button keeps its own tag.
            connect(button, &QPushButton::clicked, this, [this, tag] { Insert(tag); });
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        groups->addWidget(box, 0, column++);
    }
    editorLayout->addLayout(groups);
    editorLayout->addWidget(new QLabel(QStringLiteral("Click on an element to add it into the template")));
    FPages->addTab(editor, QStringLiteral("Editor"));

    // Preview
    auto *preview = new QWidget;
    auto *previewLayout = new QVBoxLayout(preview);
    auto *demo = new QGroupBox(QStringLiteral("Demo data"));
    auto *demoLayout = new QFormLayout(demo);
    for (const auto &[name, text] :
        {std::pair {"First", "Ivan"}, std::pair {"Last", "Ivanov"}, std::pair {"First2", "Peter"},
            std::pair {"Last2", "Petrov"}, std::pair {"Title", "New impressive results"},
            std::pair {"Abbreviation", "J. Inter. Facts"}, std::pair {"City", "San Diego"}, std::pair {"Volume", "512"},
            std::pair {"Issue", "1-2"}, std::pair {"P1", "125"}, std::pair {"P2", "147"}, std::pair {"Year", "2012"}}) {
        auto *edit = new QLineEdit(QString::fromLatin1(text));
        // The object name is the demo name, which Demo looks up; the label gets "label" plus the
        // name for DemoLabel.
        edit->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(QString::fromLatin1(name));
        label->setObjectName(QStringLiteral("label") + QString::fromLatin1(name));
        demoLayout->addRow(label, edit);
        // textEdited fires only on user edits, so ParseTestTemplate's own setText calls on these
        // edits do not run it again.
        connect(edit, &QLineEdit::textEdited, this, &TfrmCreateMask::ParseTestTemplate);
    }
    previewLayout->addWidget(demo);
    // What keeps the demo paper from being formatted (a year that is not a number yet) is told here, not in a
    // box at every keystroke.
    FPreviewProblem = new QLabel;
    FPreviewProblem->setObjectName(QStringLiteral("PreviewProblem"));
    FPreviewProblem->setWordWrap(true);
    QPalette problemPalette = FPreviewProblem->palette();
    // The problem text is drawn in red.
    problemPalette.setColor(QPalette::WindowText, QColor(190, 0, 0));
    FPreviewProblem->setPalette(problemPalette);
    FPreviewProblem->hide();
    previewLayout->addWidget(FPreviewProblem);
    FPreview = new QTextEdit;
    FPreview->setReadOnly(true);
    FPreview->setObjectName(QStringLiteral("Preview"));
    previewLayout->addWidget(FPreview);
    FPages->addTab(preview, QStringLiteral("Preview"));

    // Template Parameters
    auto *parameters = new QWidget;
    auto *parameterLayout = new QFormLayout(parameters);
    FAuthDelimeter = new QLineEdit(QStringLiteral(","));
    FNumFormat = new QLineEdit(QStringLiteral("[%d]"));
    FEtAlLimit = new QSpinBox;
    // Limits the et al. limit to 1 to 99; values set outside the range are clamped by the spin
    // box.
    FEtAlLimit->setRange(1, 99);
    FEtAlLimit->setValue(6);
    parameterLayout->addRow(QStringLiteral("Author delimeter char"), FAuthDelimeter);
    parameterLayout->addRow(QStringLiteral("List numbering format"), FNumFormat);
    parameterLayout->addRow(new QLabel(QStringLiteral(
        "'%d' will be replased with a paper number in the current list.\nValid examples: [%d], (%d). %d.")));
    parameterLayout->addRow(QStringLiteral("'et al.' limit"), FEtAlLimit);
    auto *limit = new QLabel(QStringLiteral("If a paper has more authors than the limit value N here, only N author "
                                            "will be listed and 'et al.' will be added. "));
    limit->setWordWrap(true);
    parameterLayout->addRow(limit);
    FPages->addTab(parameters, QStringLiteral("Template Parameters"));

    // Help: each element with what it stands for, and the rule of blocks.
    auto *help = new QTextEdit;
    help->setObjectName(QStringLiteral("HelpText"));
    help->setReadOnly(true);
    help->setPlainText(ComposerHelpLines().join(u'\n'));
    FPages->addTab(help, QStringLiteral("Help"));
    // Index 1 is the Preview tab. The preview is rebuilt each time that tab opens, so changes made
    // on the other tabs show up.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            ParseTestTemplate();
    });

    auto *buttons = new QDialogButtonBox;
    QPushButton *save = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *helpButton = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (ShowHelp)
            ShowHelp(304);
    });
    // Removes the button box's own handling of the save click, so the click reaches only SaveMask,
    // which accepts only a valid template.
    disconnect(save, nullptr, nullptr, nullptr);
    connect(save, &QPushButton::clicked, this, &TfrmCreateMask::SaveMask);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 460);
}

QString TfrmCreateMask::Template() const
{
    return FTemplate->toPlainText();
}

void TfrmCreateMask::SetTemplate(const QString &text)
{
    FTemplate->setPlainText(text);
}

QString TfrmCreateMask::AuthDelimeter() const
{
    return FAuthDelimeter->text();
}

void TfrmCreateMask::SetAuthDelimeter(const QString &value)
{
    FAuthDelimeter->setText(value);
}

QString TfrmCreateMask::NumFormat() const
{
    return FNumFormat->text();
}

void TfrmCreateMask::SetNumFormat(const QString &value)
{
    FNumFormat->setText(value);
}

int TfrmCreateMask::EtAlLimit() const
{
    return FEtAlLimit->value();
}

void TfrmCreateMask::SetEtAlLimit(int value)
{
    FEtAlLimit->setValue(value);
}

QLineEdit *TfrmCreateMask::Demo(const QString &name) const
{
    // Searches all descendants by object name; the names used are the ones set in the constructor.
    return findChild<QLineEdit *>(name);
}

QLabel *TfrmCreateMask::DemoLabel(const QString &name) const
{
    return findChild<QLabel *>(QStringLiteral("label") + name);
}

void TfrmCreateMask::showEvent(QShowEvent *event)
{
    // Every show opens on the Editor tab, whatever tab was open last time.
    FPages->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TfrmCreateMask::Insert(int tag)
{
    QTextCursor cursor = FTemplate->textCursor();
    // The selection gives the start and length; with no selection the length is 0 and the start is
    // the caret.
    const TInsertion result
        = InsertElement(Template(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), tag);
    // setPlainText resets the cursor, so a new cursor is placed at the caret InsertElement
    // returned.
    FTemplate->setPlainText(result.Text);
    cursor = FTemplate->textCursor();
    cursor.setPosition(result.Caret);
    FTemplate->setTextCursor(cursor);
    FTemplate->setFocus();
}

void TfrmCreateMask::ParseTestTemplate()
{
    const int typeIndex = FTypes->currentIndex();
    // With no current type the preview falls back to 'J'; otherwise it uses the code at the same
    // index in PaperTypeCodes.
    const QChar type = typeIndex < 0 ? QChar(u'J') : QChar(PaperTypeCodes[std::size_t(typeIndex)]);
    // Only type 'B' switches the two container edits to publisher and city.
    const bool book = type == u'B';
    // The two container edits follow the type on every preview.
    DemoLabel(QStringLiteral("Abbreviation"))
        ->setText(book ? QStringLiteral("Publisher") : QStringLiteral("Journal name"));
    DemoLabel(QStringLiteral("City"))->setText(book ? QStringLiteral("City") : QStringLiteral("J. Abbrev."));
    // Both texts are reset to samples for the type on every preview, so a user's changes to these
    // two edits last only until the next preview.
    Demo(QStringLiteral("Abbreviation"))
        ->setText(book ? QStringLiteral("AIP Publishing") : QStringLiteral("Applied Physics Letters"));
    Demo(QStringLiteral("City"))->setText(book ? QStringLiteral("San-Diego") : QStringLiteral("App. Phys. Lett."));

    TTemplateRecord style;
    // A single field of the current type with ID 0, so the templater formats the demo paper with
    // exactly this text.
    style.Fields = {{0, type, Template()}};
    // Only the first character of the delimiter is used, as the styles manager also stores it.
    style.AuthDelimeter = AuthDelimeter().left(1);
    style.NumFormat = NumFormat();
    style.EtAlLimit = EtAlLimit();
    TTemplater templater;
    // Hidden at the start so that an old message does not outlive a preview that works.
    FPreviewProblem->hide();
    // If the templater rejects the template, the preview shows a fixed error and no demo paper is
    // formatted.
    if (templater.SetTemplate(&style) != TErrorType::ErFine) {
        FPreview->setPlainText(QStringLiteral("Template error!"));
        return;
    }
    const auto demo = [this](const char *name) { return Demo(QString::fromLatin1(name))->text(); };
    TPaperRecord paper;
    paper.PType = type;
    paper.Title = demo("Title");
    paper.Journal = std::make_shared<TJournalRecord>();
    // The journal title comes from the Abbreviation edit; both Abbrv and City come from the City
    // edit.
    paper.Journal->Title = demo("Abbreviation");
    paper.Journal->Abbrv = demo("City");
    paper.Journal->City = demo("City");
    paper.Volume = demo("Volume");
    paper.Issue = demo("Issue");
    paper.PS = demo("P1");
    paper.PE = demo("P2");
    bool yearOk = false;
    // toInt fails for text such as "20x2", and that leaves yearOk false.
    paper.Year = demo("Year").toInt(&yearOk);
    paper.AuthorList = {{0, demo("First"), demo("Last")}, {0, demo("First2"), demo("Last2")}};
    try {
        // A bad year is thrown into the same handler as any EVarnelError from formatting, so both
        // clear the preview and show their message in the red label instead of a message box.
        if (!yearOk)
            throw EVarnelError(QStringLiteral("\"%1\" is not a valid year").arg(demo("Year")));
        FPreview->setHtml(PreviewHtml(templater.ParseString(paper, 1)));
    } catch (const EVarnelError &error) {
        FPreview->clear();
        FPreviewProblem->setText(error.Message());
        FPreviewProblem->show();
    }
}

QString TfrmCreateMask::PreviewProblem() const
{
    // Empty while the label is hidden, even if it still holds old text.
    return FPreviewProblem->isHidden() ? QString() : FPreviewProblem->text();
}

QString TfrmCreateMask::PreviewText() const
{
    return FPreview->toPlainText();
}

void TfrmCreateMask::SaveMask()
{
    TTemplater templater;
    // Validates only the template text, not the parameters. Each of the three listed errors shows
    // its warning and keeps the dialog open.
    switch (templater.ValidateTemplate(Template())) {
    case TErrorType::ErFine:
        accept();
        return;
    case TErrorType::ErTemplate:
        FPrompts.ShowMessage(QStringLiteral("Wrong template format!"), TMessageKind::mkWarning);
        return;
    case TErrorType::ErBlocks:
        FPrompts.ShowMessage(QStringLiteral("Check blocks!"), TMessageKind::mkWarning);
        return;
    case TErrorType::ErElements:
        FPrompts.ShowMessage(QStringLiteral("Unsupported elements!"), TMessageKind::mkWarning);
        return;
    }
}
