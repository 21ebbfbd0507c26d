/*
 * Decides when the program looks for a newer version and runs each look on a TVersionCheckerThread
 * of its own. The constructor builds a single-shot timer and a hidden notice; Start then shows the
 * notice until the user has answered it, or starts the timer when checks are wanted. The notice's
 * buttons store the answer and may start the timer. The timer and manual requests both reach
 * Check, which wires the thread's callbacks to the status text, the announcement dialog and the
 * message prompts, and keeps the thread until it finishes.
 */
#include "updates/UpdateController.h"

#include "VarnelVersion.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/UserPrompts.h"
#include "updates/NewVersionInfo.h"
#include "web/VersionChecker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TUpdateController::TUpdateController(TConfig &config, TUserPrompts &prompts, QWidget *window)
    : FConfig(config)
    , FPrompts(prompts)
    , FWindow(window)
{
    // By default the announcement runs modally; replacing this changes how the dialog built in
    // Check is answered.
    RunNewVersionDialog = [](TfrmNewVersionInfo &dialog) { dialog.exec(); };
    FTimer = new QTimer(this); // tmrCheckUpdate: one automatic check, 10 s after the start
    FTimer->setInterval(10000);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] { Check(true); });

    auto *notice = new QFrame;
    FNotice = notice;
    notice->setObjectName(QStringLiteral("UpdateNotice"));
    notice->setFrameShape(QFrame::StyledPanel);
    notice->setAutoFillBackground(true);
    notice->setBackgroundRole(QPalette::ToolTipBase);
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(8, 4, 8, 4);
    auto *text = new QLabel(QStringLiteral("Should Varnel look for a newer version on its web site now and then? "
                                           "It sends nothing but the request."));
    text->setWordWrap(true);
    // The ignored horizontal policy lets the long text wrap to the window's width instead of
    // widening it.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    auto *yes = new QPushButton(QStringLiteral("Check for updates"));
    yes->setObjectName(QStringLiteral("CheckForUpdatesYes"));
    connect(yes, &QPushButton::clicked, this, [this] { Answer(true); });
    auto *no = new QPushButton(QStringLiteral("Don't check"));
    no->setObjectName(QStringLiteral("CheckForUpdatesNo"));
    connect(no, &QPushButton::clicked, this, [this] { Answer(false); });
    row->addWidget(yes);
    row->addWidget(no);
    notice->hide();
}

TUpdateController::~TUpdateController()
{
    // A check still running ends without showing anything more.
    for (const auto &checker : FCheckers) {
        checker->OnNewVersion = nullptr;
        checker->OnMessage = nullptr;
        checker->OnStatus = nullptr;
    }
    FCheckers.clear();
}

void TUpdateController::Start()
{
    // Nothing is asked of the internet before the user said so: the first start asks in the window itself.
    const TOtherOptions &other = FConfig.GetOptions<TOtherOptions>();
    if (!other.UpdateCheckChosen())
        FNotice->show();
    else if (other.CheckForUpdates())
        FTimer->start();
}

void TUpdateController::Answer(bool check)
{
    FConfig.GetOptions<TOtherOptions>().SetCheckForUpdates(check);
    FNotice->hide();
    if (check)
        FTimer->start();
}

void TUpdateController::Check(bool hidden)
{
    // Only finished threads are dropped, so a check started while another still runs leaves both
    // in the list.
    std::erase_if(FCheckers, [](const auto &checker) { return checker->isFinished(); });
    auto checker = std::make_unique<TVersionCheckerThread>(&FConfig.GetOptions<TProxyOptions>());
    checker->URl = FConfig.GetOptions<TOtherOptions>().UpdateInfoURL();
    checker->OldVersion = QStringLiteral(VARNEL_VERSION);
    checker->Hidden = hidden;
    // ShowStatus is read at each call, so it may be set or cleared after the check has started.
    checker->OnStatus = [this](const QString &text) {
        if (ShowStatus)
            ShowStatus(text);
    };
    checker->OnNewVersion = [this](const TVersionInfo &info) {
        // The dialog lives on the stack only for this call, so RunNewVersionDialog must be done
        // with it before returning.
        TfrmNewVersionInfo dialog(
            info, [this](const QString &url) { FPrompts.OpenUrl(url); }, FWindow);
        RunNewVersionDialog(dialog);
    };
    checker->OnMessage = [this](const QString &text) { FPrompts.ShowMessage(text); };
    // Started first, then stored: the list keeps the thread until a later Check or the destructor
    // drops it.
    checker->start();
    FCheckers.push_back(std::move(checker));
}
