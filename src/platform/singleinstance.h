#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>

namespace hanapot::platform {

// One running copy per user: a lock taken in one atomic step (test and take cannot be split by a
// second start), and a local socket, reachable by this user only, through which a later
// invocation hands its command ("show", "quit") to the running copy: one line, the command and
// "\n", answered with one line, "accepted\n" or "unknown\n", on the same connection. A connection
// closed without an answer brought no command: the copy never takes one without answering.
//
// Both live in a folder private to the user: $XDG_RUNTIME_DIR when it is one, otherwise the
// user's cache folder + "/hanapot", made private. Never a folder shared with other users, where
// another user could take the lock first and keep this one from starting. A running copy is
// looked for in each of these folders, so that an invocation whose environment differs from the
// running copy's (with a runtime folder and without) still finds it.
//
// The lock is an open-file-description lock (fcntl F_OFD_SETLK) on the lock file: the kernel
// drops it when the copy ends in any way, so a copy that crashed never leaves a lock behind, and
// a later invocation can ask whether it is held without taking it.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // What decides the folder; by default this process's environment.
    struct Environment {
        QString runtimeDir; // XDG_RUNTIME_DIR
        QString cacheHome;  // XDG_CACHE_HOME
        QString home;       // HOME
        // Where a login session's runtime folder usually is (/run/user/<uid>): a copy started in
        // such a session is looked for there by an invocation whose environment names none.
        QString usualRuntimeDir;
        static Environment fromProcess();
    };

    struct Folder {
        QString path;  // without a final "/"; empty when there is none
        QString error; // why there is none
    };

    enum class Acquired {
        Yes,            // this process is now the only copy
        AlreadyRunning, // another copy holds the lock
        Failed,         // the lock could not be taken for another reason: errorString()
    };

    enum class Sent {
        Accepted,     // the running copy took the command
        Refused,      // the running copy answered, but does not know the command
        NotRunning,   // no copy holds the lock
        NotAnswering, // a copy holds the lock and has the command, but did not answer in time
        // A copy holds the lock but did not get the command: its socket cannot be reached, or
        // it closed each connection without taking the command, until the time was up.
        Unreachable,
    };

    // `name` names the lock and the socket inside the folder.
    explicit SingleInstance(const QString &name,
                            Environment environment = Environment::fromProcess(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, then listens for commands. The lock lives until the object goes away (the
    // program keeps it until it ends).
    Acquired tryAcquire();
    // After Failed: "cannot create the lock file in <folder>: <reason>".
    const QString &errorString() const noexcept { return m_error; }
    // The folder of the lock and the socket; set by tryAcquire.
    const QString &folder() const noexcept { return m_folder; }
    // The connections of later invocations held open now, each a file descriptor.
    std::size_t openConnections() const noexcept;

    // Hands `command` to the running copy and waits at most `timeoutMs` for its answer. A copy
    // that holds the lock but has not listened yet (it is starting), or that closed the
    // connection without taking the command, is tried again until then.
    static Sent send(const QString &name, const QString &command,
                     const Environment &environment = Environment::fromProcess(),
                     int timeoutMs = 5000);

    // The folder for the lock and the socket. With `create` the private fallback folder is made
    // when it is missing; without, only a folder that is already there and private is given.
    static Folder lockFolder(const Environment &environment, bool create);
    // True when some process holds the lock on `lockFile`; the lock is not taken to find out.
    static bool isLockHeld(const QString &lockFile);
    // The folders where a running copy may hold its lock, as they are now (nothing is made):
    // the private runtime folder, the usual runtime folder when it is private, and the private
    // cache folder when it exists.
    static QStringList existingFolders(const Environment &environment);

Q_SIGNALS:
    // A later invocation sent a command. The connected slot says through `reply` whether the
    // command is taken ("accepted"); it must not wait for the command to be carried out, since
    // the sender is waiting for the answer.
    void commandReceived(const QString &command, QString *reply);

private:
    class Lock;
    class Server;
    static QString runtimeFolder(const Environment &environment, QString *why);
    static QString cacheFolder(const Environment &environment);

    QString m_name;
    Environment m_environment;
    QString m_folder;
    QString m_error;
    std::unique_ptr<Lock> m_lock;
    // Declared after the lock: it goes first, and removes its socket while the lock is still held.
    std::unique_ptr<Server> m_server;
};

} // namespace hanapot::platform
