/*
 * Keeps a single progress popup in a file-level QPointer. ShowInfoPopup creates the popup on first
 * use, sets its text and centres it over the visible main window, or over the primary screen when
 * there is none. SetInfoPopupText changes the text only while the popup exists. HideInfoPopup
 * deletes the popup, which nulls the pointer so the next show builds a new one. TCursorSaver
 * pushes and pops Qt's override cursor.
 */
#include "mainwindow/InfoPopup.h"

#include "mainwindow/Commands.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

class TfrmInfoPopup final : public QWidget
{
public:
    TfrmInfoPopup()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("TfrmInfoPopup"));
        // The popup appears without taking focus, so keyboard input stays where it was.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(294, 62);
        auto *layout = new QHBoxLayout(this);
        auto *icon = new QLabel;
        icon->setPixmap(TCommands::CommandIcon(QStringLiteral("dialog-information")).pixmap(32, 32));
        layout->addWidget(icon);
        Text = new QLabel;
        Text->setAlignment(Qt::AlignCenter);
        Text->setWordWrap(true);
        layout->addWidget(Text, 1);
        setAutoFillBackground(true);
    }

    QLabel *Text;
};

QPointer<TfrmInfoPopup> Popup;

// The main window is found by its object name among the visible top-level widgets; if it is hidden
// or absent, the result is null.
QWidget *MainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("TfrmMain") && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

void ShowInfoPopup(const QString &text)
{
    if (!Popup)
        Popup = new TfrmInfoPopup;
    Popup->Text->setText(text);
    const QWidget *owner = MainWindow();
    const QRect area = owner ? owner->frameGeometry()
                             : (QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect());
    Popup->move(area.center() - QPoint(Popup->width() / 2, Popup->height() / 2));
    Popup->show();
    Popup->raise();
    // repaint paints at once, so the new text shows even while the caller keeps the event loop
    // busy with its long operation.
    Popup->repaint();
}

void SetInfoPopupText(const QString &text)
{
    // Without a shown popup this does nothing; it never creates one.
    if (!Popup)
        return;
    Popup->Text->setText(text);
    Popup->repaint();
}

void HideInfoPopup()
{
    // Deleting through data() is harmless when the pointer is already null. The QPointer clears
    // itself, so InfoPopupText then returns an empty string.
    delete Popup.data();
}

QString InfoPopupText()
{
    return Popup ? Popup->Text->text() : QString();
}

TCursorSaver::TCursorSaver()
{
    // Override cursors stack: each constructor pushes one and each destructor pops one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TCursorSaver::~TCursorSaver()
{
    QApplication::restoreOverrideCursor();
}
