#include "InstanceChannel.h"
#include "TerminationBridge.h"
#include "VarnelVersion.h"
#include "WriterDocument.h"
#include "exchange/Backup.h"
#include "library/DataModule.h"
#include "mainwindow/GuiPrompts.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Splash.h"
#include "mainwindow/VarnelApplication.h"
#include "shell/Config.h"
#include "shell/Options.h"
#include "shell/IniFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

// The desktop program's entry: one instance per user; a later start hands its argument to the running one
// and ends. The first start shows the splash, opens the library and runs the main window.
int main(int argc, char *argv[])
{
    TVarnelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    QGuiApplication::setDesktopFileName(
        QStringLiteral("varnel")); // the desktop entry, for the window icon and grouping
    QApplication::setApplicationVersion(QStringLiteral(VARNEL_VERSION));
    const QStringList arguments = QApplication::arguments().mid(1);

    QString channelName;
    try {
        channelName = TInstanceChannel::NameFor(QFileInfo(QApplication::applicationFilePath()).fileName());
    } catch (const EVarnelError &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Varnel"), error.Message()); // no safe folder for the socket
        return 1;
    }
    TInstanceChannel channel(channelName);
    if (!channel.Listen()) {
        TInstanceChannel::Send(channelName, HandOverFor(arguments));
        return 0;
    }

    TfrmSplash splash;
    splash.show();
    QElapsedTimer shown;
    shown.start();
    QApplication::processEvents();
    try {
        TGuiPrompts prompts;
        // A settings file that cannot be written is told once, when the window runs (a write may come while it
        // is made or destroyed); the program goes on with the settings it has.
        bool told = false;
        TIniFile::SetWriteFailureHandler([&prompts, &told](const QString &reason) {
            if (std::exchange(told, true))
                return;
            QMetaObject::invokeMethod(
                &prompts,
                [&prompts, reason] {
                    prompts.ShowMessage(reason + QStringLiteral("\nChanged settings are not kept."), TMessageKind::mkWarning);
                },
                Qt::QueuedConnection);
        });
        const auto forgetHandler = qScopeGuard([] { TIniFile::SetWriteFailureHandler({}); });
        TConfig config(QApplication::applicationDirPath());
        config.CreateLibraryFolder();
        TdmMain dm(prompts, [&config] { return config.LibraryFolder(); });
        dm.SetCiteKeyPattern(config.GetOptions<TOtherOptions>().CiteKeyPattern());
        const TStartupRequest request = StartupRequestFor(arguments);
        const bool connected = dm.OpenLibrary(config.GetSystemFileName(TVarnelSystemFile::sfDBFileName),
            config.GetSystemFileName(TVarnelSystemFile::sfDBUpdateFile), request.RunUpdateScript);
        TfrmMain window(config, dm, prompts);
        prompts.SetParentWindow(&window);
        const QString notice = InterruptedRestoreNotice(dm.DBFileName());
        if (!notice.isEmpty())
            prompts.ShowMessage(notice, TMessageKind::mkWarning);
        channel.OnRaise = [&window] {
            window.showNormal();
            window.raise();
            window.activateWindow();
        };
        window.OpenWordDocument = [&config]() -> std::shared_ptr<TWordDocument> {
            TWriterConnection writer(config.GetOptions<TOtherOptions>().WriterConnection());
            return writer.CurrentDocument();
        };
        channel.OnHandOver = [&window](const THandOver &handOver) { return window.ReceiveHandOver(handOver); };
        // A stop request closes the window as the user would: the layout and selections are saved.
        bool stopping = false;
        TTerminationBridge bridge([&window, &stopping] {
            stopping = true;
            // A message or question open at the time is closed as a user would (a question answered No): its own
            // event loop would otherwise keep the program running.
            while (QWidget *modal = QApplication::activeModalWidget())
                if (!modal->close())
                    break;
            window.close();
        });
        window.Start(connected, request);
        while (shown.elapsed() < 500 && !stopping) // the splash stays for at least half a second
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        splash.close();
        if (stopping) // asked to stop while starting: the window was closed as a user would, nothing is left to run
            return 0;
        window.show();
        return QApplication::exec();
    } catch (const EVarnelError &error) {
        splash.close();
        QMessageBox::critical(nullptr, QStringLiteral("Varnel"), error.Message());
        return 1;
    }
}
