#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWidget;
class TConfig;
class TfrmNewVersionInfo;
class TUserPrompts;
class TVersionCheckerThread;

// The window's look for newer versions: the first start's notice asking whether to look at all (in the window,
// not a dialog that holds the start up), the one automatic check 10 s after a start when the user said yes, and
// the checks asked for from the Help tab, each on a thread of its own. The window owns it and places the notice.
class TUpdateController final : public QObject
{
    Q_OBJECT

public:
    TUpdateController(TConfig &config, TUserPrompts &prompts, QWidget *window);
    ~TUpdateController() override;

    // The notice, hidden until Start shows it; the window places it under the ribbon.
    QWidget *Notice() const { return FNotice; }
    QTimer *Timer() const { return FTimer; }
    // At the start: the notice when the user never answered it, else the automatic check when it is wanted.
    void Start();
    // A check; the automatic one (hidden) says nothing when the program is up to date.
    void Check(bool hidden);
    const std::vector<std::unique_ptr<TVersionCheckerThread>> &Checkers() const { return FCheckers; }
    // The status bar's text while a check runs.
    std::function<void(const QString &)> ShowStatus;
    // Shows the announcement of a newer version; tests answer it instead of a user.
    std::function<void(TfrmNewVersionInfo &)> RunNewVersionDialog;

private:
    void Answer(bool check);

    TConfig &FConfig;
    TUserPrompts &FPrompts;
    QWidget *FWindow;
    QWidget *FNotice = nullptr;
    QTimer *FTimer = nullptr;
    std::vector<std::unique_ptr<TVersionCheckerThread>> FCheckers;
};
