#include "singleinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

bool SingleInstance::tryAcquire()
{
    const QString base = runtimeFolder() + u'/' + m_name;
    m_lock = std::make_unique<QLockFile>(base + u".lock"_s);
    // A lock left by a copy that died is taken over: QLockFile checks that its owner still runs.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    const QString socket = base + u".socket"_s;
    QLocalServer::removeServer(socket);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socket))
        qWarning("Hanapot: commands from the command line are not available: %s",
                 qUtf8Printable(m_server.errorString()));
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (!client->canReadLine())
                return;
            const QString command = QString::fromUtf8(client->readLine()).trimmed();
            QString reply = u"unknown"_s;
            Q_EMIT commandReceived(command, &reply);
            client->write(reply.toUtf8() + '\n');
            client->flush();
            client->disconnectFromServer();
        });
    }
}

std::optional<QString> SingleInstance::send(const QString &name, const QString &command,
                                            int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(runtimeFolder() + u'/' + name + u".socket"_s);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(command.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

} // namespace hanapot::platform
