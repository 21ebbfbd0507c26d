#include "InstanceChannel.h"

#include "shell/PrivateFolder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The user the peer runs as; only the user's own later starts may hand anything over.
bool FromThisUser(const QLocalSocket &socket)
{
    ucred peer {};
    socklen_t length = sizeof(peer);
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && peer.uid == getuid();
}

} // namespace

TInstanceChannel::TInstanceChannel(QString name, QObject *parent)
    : QObject(parent)
    , FName(std::move(name))
{
    // No socket options: Qt would then create the socket elsewhere and rename it over the name, taking it from a
    // running instance. The folder is the user's own, so nobody else reaches the socket.
    connect(&FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer.nextPendingConnection())
            Serve(socket);
    });
}

QString TInstanceChannel::NameFor(const QString &executableFileName)
{
    // The session's runtime folder (Qt checks that it is the user's own and private), else the user's private
    // folder, which refuses one another user made.
    QString folder = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = UserPrivateFolder();
    return folder + u'/' + executableFileName + QStringLiteral(".%1.instance").arg(getuid());
}

bool TInstanceChannel::Listen()
{
    if (FServer.listen(FName))
        return true;
    // Someone holds the name: a running instance answers on it, a crashed one's socket file does not.
    QLocalSocket probe;
    probe.connectToServer(FName);
    if (probe.waitForConnected(2000))
        return false;
    QLocalServer::removeServer(FName);
    return FServer.listen(FName);
}

void TInstanceChannel::Serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!FromThisUser(*socket)) {
        socket->abort();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer = QByteArray()]() mutable {
        buffer += socket->readAll();
        THandOver handOver;
        switch (DecodeHandOver(buffer, handOver)) {
        case THandOverRead::hrIncomplete:
            return; // the rest is still to come
        case THandOverRead::hrTooLong: {
            // No hand-over: refused unread.
            QByteArray refusal;
            QDataStream(&refusal, QIODevice::WriteOnly) << qint32(0);
            socket->write(refusal);
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
        case THandOverRead::hrMessage:
            break;
        }
        const quint32 tag = handOver.Tag;
        // The hand-over may open a message and wait for the user while the later start gives up: its socket, and
        // this handler with it, may be gone when the answer is ready. Only locals are used from here on.
        const QPointer<QLocalSocket> peer(socket);
        const std::function<void()> onRaise = OnRaise;
        const std::function<int(const THandOver &)> onHandOver = OnHandOver;
        if (onRaise)
            onRaise();
        int answer = 0;
        if (tag == htUrl || tag == htFile) {
            answer = 1;
            if (onHandOver)
                onHandOver(handOver);
        }
        if (!peer)
            return; // nobody waits for the answer any more
        QByteArray reply;
        QDataStream(&reply, QIODevice::WriteOnly) << qint32(answer);
        peer->write(reply);
        peer->flush();
    });
}

std::optional<int> TInstanceChannel::Send(const QString &name, const THandOver &handOver, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(std::min(timeoutMs, 5000)))
        return std::nullopt;
    socket.write(EncodeHandOver(handOver));
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray answer;
    while (answer.size() < 4 && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    if (answer.size() < 4)
        return std::nullopt;
    qint32 value = 0;
    QDataStream(answer) >> value;
    return value;
}
