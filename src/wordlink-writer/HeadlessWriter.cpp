/*
 * Runs a private LibreOffice Writer for this object's lifetime. The constructor finds soffice,
 * points it at the QTemporaryDir profile and a loopback port chosen by FreeLoopbackConnection,
 * starts it headless, and polls TWriterConnection until the office accepts. Connection() is only
 * usable once the constructor has returned. The destructor asks the office to terminate through
 * that connection, drops the bridge, and then waits for the process, killing it if it lingers.
 */
#include "HeadlessWriter.h"

#include "shell/VarnelError.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

QString THeadlessWriter::FreeLoopbackConnection()
{
    // listen() without a port lets the system pick a free one. The probe stops listening when it
    // goes out of scope at return, which leaves that port free for soffice.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("socket,host=127.0.0.1,port=%1;urp").arg(probe.serverPort());
}

THeadlessWriter::THeadlessWriter(int startSeconds)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        throw EVarnelError(QStringLiteral("LibreOffice Writer (soffice) is not installed."));
    if (!FProfile.isValid())
        throw EVarnelError(QStringLiteral("No folder could be made for LibreOffice's profile."));
    FConnectionString = FreeLoopbackConnection();
    FOffice.setProgram(soffice);
    FOffice.setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
        QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(FProfile.path()).toString(),
        QStringLiteral("--accept=%1;").arg(FConnectionString)});
    FOffice.setStandardOutputFile(QProcess::nullDevice());
    FOffice.setStandardErrorFile(QProcess::nullDevice());
    FOffice.start();
    if (!FOffice.waitForStarted())
        throw EVarnelError(QStringLiteral("LibreOffice Writer could not be started: %1").arg(FOffice.errorString()));
    // A fresh profile makes the office restart once (exit code 81 of the first process) before it listens.
    const QDeadlineTimer deadline {qint64(startSeconds) * 1000};
    // Each attempt that fails throws EVarnelError and is retried after 100 ms. A process that is
    // still running, or one that ended with code 0 or 81, keeps the wait going until the deadline.
    while (!FConnection) {
        try {
            FConnection = std::make_unique<TWriterConnection>(FConnectionString);
        } catch (const EVarnelError &) {
            // Any other exit code ends the wait at once; the process is killed so that no soffice
            // is left behind when the error is raised.
            if (deadline.hasExpired() || (FOffice.state() == QProcess::NotRunning && FOffice.exitCode() != 0 && FOffice.exitCode() != 81)) {
                FOffice.kill();
                FOffice.waitForFinished(5000);
                throw EVarnelError(
                    QStringLiteral("LibreOffice Writer did not listen within %1 s.").arg(startSeconds));
            }
            QThread::msleep(100);
        }
    }
}

THeadlessWriter::~THeadlessWriter()
{
    // Terminate swallows office errors. The connection is reset before the wait, so the bridge is
    // closed while soffice ends; after 10 s it is killed and given 5 s more.
    if (FConnection)
        FConnection->Terminate();
    FConnection.reset();
    if (!FOffice.waitForFinished(10000)) {
        FOffice.kill();
        FOffice.waitForFinished(5000);
    }
}
