/*
 * Starts an Xvfb server and an openbox window manager as child processes and points DISPLAY at the
 * server. The constructor stops at the first step that fails and leaves its reason in FError. The
 * destructor stops the manager and then the server. Spawn and Stop carry out the process handling
 * for both.
 */
#include "ShownDisplay.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

pid_t Spawn(const std::vector<const char *> &arguments, const posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> argv;
    for (const char *argument : arguments)
        argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH. A failure returns pid 0, which the constructor
    // reports as "cannot be started" and Stop ignores.
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    // SIGTERM first, then up to 100 polls 50 ms apart (5 s) before SIGKILL. The blocking waitpid
    // reaps the child either way.
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(50000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// Whether a window manager has announced itself on the display (EWMH's supporting-window check).
bool ManagerRuns()
{
    FILE *probe = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
    if (!probe)
        return false;
    char line[256] = {};
    // xprop prints "window id" only when the root window carries the property.
    const bool found = fgets(line, sizeof line, probe) && std::strstr(line, "window id");
    pclose(probe);
    return found;
}

} // namespace

TShownDisplay::TShownDisplay(int width, int height)
{
    // Xvfb chooses a free display number itself and writes it to the pipe once it listens.
    int ends[2];
    if (pipe(ends) != 0) {
        FError = QStringLiteral("no pipe");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes the read end, so only this process reads the display number.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const QByteArray fd = QByteArray::number(ends[1]);
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    FServer = Spawn({"Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(), "-nolisten", "tcp",
                        "-noreset"},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once Xvfb's end closes without a number,
    // and the loop stops at once.
    close(ends[1]);
    if (FServer == 0) {
        close(ends[0]);
        FError = QStringLiteral("Xvfb cannot be started (install xvfb)");
        return;
    }
    QByteArray number;
    pollfd wait {ends[0], POLLIN, 0};
    QElapsedTimer clock;
    clock.start();
    // Reads until a newline arrives, for at most 60 s, waking at least once a second through
    // poll's timeout.
    while (!number.endsWith('\n') && clock.elapsed() < 60000) {
        if (poll(&wait, 1, 1000) <= 0)
            continue;
        char chunk[16];
        const ssize_t length = read(ends[0], chunk, sizeof chunk);
        if (length <= 0)
            break;
        number.append(chunk, length);
    }
    close(ends[0]);
    if (!number.endsWith('\n')) {
        FError = QStringLiteral("Xvfb gave no display number");
        return;
    }
    // Set in this process's environment, so openbox (spawned with environ) and the later
    // QApplication both use it: "5\n" becomes ":5".
    qputenv("DISPLAY", ':' + number.trimmed());
    FManager = Spawn({"openbox", "--sm-disable"});
    if (FManager == 0) {
        FError = QStringLiteral("openbox cannot be started (install openbox)");
        return;
    }
    clock.restart();
    // Checks every 50 ms, for up to a minute, until the manager has announced itself.
    while (!ManagerRuns()) {
        if (clock.elapsed() > 60000) {
            FError = QStringLiteral("openbox did not take the display within a minute");
            return;
        }
        usleep(50000);
    }
}

TShownDisplay::~TShownDisplay()
{
    // The manager goes first, while its display still exists.
    Stop(FManager);
    Stop(FServer);
}
