/*
 * Builds the author editor dialog and its parts: a label painted as a rounded tip box, a base
 * dialog with a framed field panel, a bottom area and Save/Cancel buttons, and the author form
 * built on that base. The author form moves Save onto its own Finish, so every way of closing
 * (Save, One more, Enter, Ctrl+Enter) sets Continue before the dialog accepts. Prepare has to run
 * before each showing: it records the mode, clears Continue and, for a new author, empties both
 * names.
 */
#include "editors/AuthorEditor.h"

#include "records/LibraryRecords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TFenStaticTip::TFenStaticTip(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The margins keep the wrapped text clear of the rounded border drawn in paintEvent.
    setContentsMargins(TextMargin, TextMargin, TextMargin, TextMargin);
    setForegroundRole(QPalette::ToolTipText);
}

void TFenStaticTip::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::ToolTipBase));
        // The half-pixel inset puts the one-pixel pen on whole pixels inside the widget, so the
        // border is not clipped at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ArcSize, ArcSize);
    }
    QLabel::paintEvent(event);
}

TfrmEditorBase::TfrmEditorBase(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    // FFields lays out inside the framed panel; subclasses fill it through Fields(), and FBottom,
    // below the panel, through Bottom().
    FFields = new QVBoxLayout(panel);
    layout->addWidget(panel);
    FBottom = new QVBoxLayout;
    layout->addLayout(FBottom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FSave = new QPushButton(QStringLiteral("Save"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addWidget(FSave);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The base Save accepts directly; a subclass that needs its own handling disconnects this, as
    // the author editor does.
    connect(FSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEditorAuthor::TfrmEditorAuthor(QWidget *parent)
    : TfrmEditorBase(parent)
{
    setObjectName(QStringLiteral("TfrmEditorAuthor"));
    setWindowTitle(QStringLiteral("Add|Edit Author"));
    auto *form = new QFormLayout;
    FFirst = new QLineEdit;
    FLast = new QLineEdit;
    FFirst->setMaxLength(ColumnWidth::AuthorName); // the columns' widths: a longer name would fail the write
    FLast->setMaxLength(ColumnWidth::AuthorName);
    form->addRow(QStringLiteral("First Name"), FFirst);
    form->addRow(QStringLiteral("Last Name"), FLast);
    Fields()->addLayout(form);
    auto *replace = new QPushButton(QStringLiteral("Replace"));
    replace->setToolTip(QStringLiteral("Replace First and Last names"));
    // Not auto-default, so having focus does not make Replace the button that Enter presses; Enter
    // is handled in keyPressEvent.
    replace->setAutoDefault(false);
    connect(replace, &QPushButton::clicked, this, &TfrmEditorAuthor::Replace);
    Fields()->addWidget(replace, 0, Qt::AlignRight);
    FTip = new TFenStaticTip;
    Bottom()->addWidget(FTip);
    FOneMore = new QPushButton(QStringLiteral("One more"));
    FOneMore->setToolTip(QStringLiteral("Add current author to the list\nand add one more author"));
    FOneMore->setAutoDefault(false);
    Bottom()->addWidget(FOneMore, 0, Qt::AlignLeft);
    connect(FOneMore, &QPushButton::clicked, this, [this] { Finish(true); });
    // Drops the base connection to accept, so a Save click reaches only Finish(false), which sets
    // Continue before accepting.
    disconnect(SaveButton(), nullptr, this, nullptr);
    connect(SaveButton(), &QPushButton::clicked, this, [this] { Finish(false); });
    resize(360, 240);
}

void TfrmEditorAuthor::Prepare(TModifyMode mode)
{
    FMode = mode;
    // Cleared on every preparation, so a reused editor that is cancelled never reports a request
    // from an earlier showing.
    Continue = false;
    // In edit mode the fields keep whatever the caller put into them before showing.
    if (mode == TModifyMode::mmEdit) {
        FTip->setText(QStringLiteral("Press <Enter> to finish input and save data."));
    } else {
        FFirst->clear();
        FLast->clear();
        FTip->setText(QStringLiteral(
            "Press <Enter> to finish input and save data.\nPress <Ctrl+Enter> to save author and add another one."));
    }
    FOneMore->setVisible(mode == TModifyMode::mmNew);
    FFirst->setFocus();
}

int TfrmEditorAuthor::ShowMode(TModifyMode mode)
{
    Prepare(mode);
    return exec();
}

void TfrmEditorAuthor::Finish(bool more)
{
    // More is honoured only for a new author: Ctrl+Enter in edit mode saves once, with Continue
    // false.
    Continue = more && FMode == TModifyMode::mmNew;
    accept();
}

void TfrmEditorAuthor::keyPressEvent(QKeyEvent *event)
{
    // Key_Return is the main keyboard's key and Key_Enter the keypad's; both finish, with Ctrl
    // deciding whether another author follows.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Finish(event->modifiers().testFlag(Qt::ControlModifier));
        return;
    }
    // All other keys go to QDialog, so Escape still rejects.
    TfrmEditorBase::keyPressEvent(event);
}

void TfrmEditorAuthor::Replace()
{
    const QString first = FFirst->text();
    // Copies are taken because remove works in place, and the first name is saved before it is
    // overwritten; for example, First "Smith," and Last "John" become First "John" and Last
    // "Smith".
    FFirst->setText(QString(FLast->text()).remove(u','));
    FLast->setText(QString(first).remove(u','));
}
