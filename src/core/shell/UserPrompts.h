#pragma once

#include <QString>
#include <QStringList>

#include <functional>

enum class TMessageKind { mkInformation, mkWarning, mkError };
enum class TPromptAnswer { paYes, paNo, paCancel };

// Every message box, question, input box and file or folder dialog that a core operation needs goes through
// this interface: the desktop program shows Qt dialogs, the command-line tool uses the terminal, and tests
// script the answers and check the exact texts shown.
class TUserPrompts
{
public:
    virtual ~TUserPrompts() = default;

    virtual void ShowMessage(
        const QString &text, TMessageKind kind = TMessageKind::mkInformation, const QString &caption = QString())
        = 0;
    // A report with a summary line and details the user may copy (the records an import skipped); shown as
    // one message unless the prompts have a better way.
    virtual void ShowReport(const QString &text, const QString &details, TMessageKind kind = TMessageKind::mkInformation,
        const QString &caption = QString())
    {
        ShowMessage(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, kind, caption);
    }
    // A Yes/No question; true for Yes.
    virtual bool Ask(
        const QString &text, const QString &caption = QString(), TMessageKind kind = TMessageKind::mkInformation)
        = 0;
    // A Yes/No/Cancel question.
    virtual TPromptAnswer AskYesNoCancel(const QString &text, const QString &caption = QString()) = 0;
    // A one-line input box; it returns the default text when cancelled.
    virtual QString InputText(const QString &caption, const QString &prompt, const QString &defaultText) = 0;
    // File and folder dialogs return an empty text (or list) when cancelled.
    virtual QString OpenFileName(const QString &caption, const QString &initialFolder, const QString &filter) = 0;
    virtual QStringList OpenFileNames(const QString &caption, const QString &initialFolder, const QString &filter) = 0;
    virtual QString SaveFileName(
        const QString &caption, const QString &initialFolder, const QString &fileName, const QString &filter)
        = 0;
    virtual QString SelectFolder(const QString &title, const QString &initialFolder) = 0;
    // Hands an address (a web page, a local help page) to the desktop's program for it; false when none took it.
    virtual bool OpenUrl(const QString &url) = 0;
};

// Prompts of work nobody watches (a background keeper, a fuzz target): every question answered No or Cancel,
// every input box and dialog cancelled; a message goes to OnMessage when one is set.
class TSilentPrompts final : public TUserPrompts
{
public:
    std::function<void(const QString &)> OnMessage;
    void ShowMessage(const QString &text, TMessageKind, const QString &) override
    {
        if (OnMessage)
            OnMessage(text);
    }
    bool Ask(const QString &, const QString &, TMessageKind) override { return false; }
    TPromptAnswer AskYesNoCancel(const QString &, const QString &) override { return TPromptAnswer::paCancel; }
    QString InputText(const QString &, const QString &, const QString &defaultText) override { return defaultText; }
    QString OpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList OpenFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString SaveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString SelectFolder(const QString &, const QString &) override { return {}; }
    bool OpenUrl(const QString &) override { return false; }
};
