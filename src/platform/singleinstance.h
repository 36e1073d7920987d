#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace hanapot::platform {

// One running copy per user: a lock file taken in one atomic step (test and take cannot be split
// by a second start), and a local socket, reachable by this user only, through which a later
// invocation hands its command ("show", "quit") to the running copy.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `name` names the lock and the socket inside the user's runtime folder.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the only instance. The lock lives until the process ends.
    bool tryAcquire();

    // Sends `command` to the running instance and waits for its answer. Returns nullopt when no
    // instance answers.
    static std::optional<QString> send(const QString &name, const QString &command,
                                       int timeoutMs = 3000);

    static QString runtimeFolder();

Q_SIGNALS:
    // A later invocation asked for something; return the answer through `reply`.
    void commandReceived(const QString &command, QString *reply);

private:
    void onNewConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace hanapot::platform
