/*
 * Implements the user-prompt interface with Qt message boxes, input and file dialogs and the
 * desktop URL opener, each parented to the window given to SetParentWindow. Every public method
 * wraps its dialog in a lambda and passes it to OnMainThread. OnMainThread runs the lambda at once
 * when the caller is on the object's own thread. Otherwise it hands the lambda to that thread with
 * a blocking queued call and waits for the result. The window is held in a QPointer, so after the
 * window is deleted the dialogs simply open without a parent.
 */
#include "mainwindow/GuiPrompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QUrl>

namespace {

// An empty caption falls back to the fixed program title, so no box opens with an empty title bar.
QString Caption(const QString &caption)
{
    return caption.isEmpty() ? QStringLiteral("Varnel") : caption;
}

} // namespace

TGuiPrompts::TGuiPrompts(QObject *parent)
    : QObject(parent)
{ }

template <class TResult> TResult TGuiPrompts::OnMainThread(const std::function<TResult()> &step)
{
    // On the object's own thread the step runs directly; a blocking queued call made from that
    // same thread would wait on itself forever.
    if (QThread::currentThread() == thread())
        return step();
    // TResult must be default-constructible. The lambda writes into this local by reference, which
    // works because the blocking call returns only after the step has run on the object's thread.
    TResult result {};
    QMetaObject::invokeMethod(
        this, [&] { result = step(); }, Qt::BlockingQueuedConnection);
    return result;
}

void TGuiPrompts::ShowMessage(const QString &text, TMessageKind kind, const QString &caption)
{
    ShowReport(text, QString(), kind, caption);
}

void TGuiPrompts::ShowReport(const QString &text, const QString &details, TMessageKind kind, const QString &caption)
{
    // OnMainThread needs a non-void result type, so exec's int is returned here and then ignored.
    OnMainThread<int>([&] {
        // mkError gives the critical icon and mkWarning the warning icon; any other kind gives the
        // information icon.
        const QMessageBox::Icon icon = kind == TMessageKind::mkError ? QMessageBox::Critical
            : kind == TMessageKind::mkWarning                        ? QMessageBox::Warning
                                                                     : QMessageBox::Information;
        QMessageBox box(icon, Caption(caption), text, QMessageBox::Ok, FWindow);
        // With details, the box gets a "Show Details..." button whose text can be selected;
        // without them, it shows no such button.
        if (!details.isEmpty())
            box.setDetailedText(details);
        return box.exec();
    });
}

// The kind argument is not used, so every question box looks the same. Any answer other than Yes,
// including closing the box, gives false.
bool TGuiPrompts::Ask(const QString &text, const QString &caption, TMessageKind)
{
    return OnMainThread<bool>([&] {
        return QMessageBox::question(FWindow, Caption(caption), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
}

TPromptAnswer TGuiPrompts::AskYesNoCancel(const QString &text, const QString &caption)
{
    return OnMainThread<TPromptAnswer>([&] {
        switch (QMessageBox::question(
            FWindow, Caption(caption), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return TPromptAnswer::paYes;
        case QMessageBox::No:
            return TPromptAnswer::paNo;
        // Cancel, and any other outcome such as closing the box with Escape, maps to paCancel.
        default:
            return TPromptAnswer::paCancel;
        }
    });
}

QString TGuiPrompts::InputText(const QString &caption, const QString &prompt, const QString &defaultText)
{
    return OnMainThread<QString>([&] {
        QInputDialog dialog(FWindow);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        // Wide enough for its caption and what it holds (an address, a DOI), within most of the screen.
        const QFontMetrics metrics(dialog.font());
        // Width example: it starts at 360 and becomes the widest of caption, prompt and default
        // text plus 80. A 500-pixel default text gives 580, which a 1920-pixel-wide screen leaves
        // uncapped at 1536.
        int wanted = 360;
        for (const QString &text : {caption, prompt, defaultText})
            wanted = std::max(wanted, metrics.horizontalAdvance(text) + 80);
        // The parent window's screen is used when there is one, else the primary screen. With no
        // screen at all, the width is not capped.
        const QScreen *screen = FWindow && FWindow->screen() ? FWindow->screen() : QGuiApplication::primaryScreen();
        if (screen)
            wanted = std::min(wanted, screen->availableGeometry().width() * 4 / 5);
        dialog.resize(wanted, dialog.sizeHint().height());
        // Cancelling returns the default text, not an empty string, so a caller cannot tell a
        // cancel from accepting the text unchanged.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : defaultText;
    });
}

QString TGuiPrompts::OpenFileName(const QString &caption, const QString &initialFolder, const QString &filter)
{
    return OnMainThread<QString>([&] { return QFileDialog::getOpenFileName(FWindow, caption, initialFolder, filter); });
}

QStringList TGuiPrompts::OpenFileNames(const QString &caption, const QString &initialFolder, const QString &filter)
{
    return OnMainThread<QStringList>(
        [&] { return QFileDialog::getOpenFileNames(FWindow, caption, initialFolder, filter); });
}

QString TGuiPrompts::SaveFileName(
    const QString &caption, const QString &initialFolder, const QString &fileName, const QString &filter)
{
    // Folder and file name are joined with a slash to preselect the file, e.g. "/home/a" and
    // "refs.bib" give "/home/a/refs.bib".
    return OnMainThread<QString>(
        [&] { return QFileDialog::getSaveFileName(FWindow, caption, initialFolder + u'/' + fileName, filter); });
}

bool TGuiPrompts::OpenUrl(const QString &url)
{
    // The result is whatever QDesktopServices reports: true when some handler accepted the URL.
    return OnMainThread<bool>([&] { return QDesktopServices::openUrl(QUrl(url)); });
}

QString TGuiPrompts::SelectFolder(const QString &title, const QString &initialFolder)
{
    return OnMainThread<QString>([&] { return QFileDialog::getExistingDirectory(FWindow, title, initialFolder); });
}
