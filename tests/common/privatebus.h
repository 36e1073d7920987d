#pragma once

// A D-Bus session bus of the test's own, with no services it could start: no real portal or
// notification service of the machine answers on it, only the stand-ins the test starts.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace hanapot::test {

class PrivateBus final {
public:
    static constexpr int StartTimeoutMs = 10000;

    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus() { endProcess(m_daemon); }

    // Starts the bus daemon; empty when it runs, else why not.
    QString start()
    {
        using namespace Qt::Literals::StringLiterals;
        if (!m_dir.isValid())
            return u"no temporary folder"_s;
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (daemon.isEmpty())
            return u"dbus-daemon is missing (scripts/deps.sh test installs it)"_s;
        const QString config = m_dir.filePath(u"bus.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return u"cannot write the bus configuration"_s;
        file.write(
            u"<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>"_s.arg(m_dir.path())
                .toUtf8());
        file.close();
        m_daemon.start(daemon,
                       {u"--config-file=%1"_s.arg(config), u"--nofork"_s, u"--print-address=1"_s});
        if (!m_daemon.waitForStarted(StartTimeoutMs))
            return u"dbus-daemon did not start"_s;
        if (!QTest::qWaitFor(
                [this] {
                    return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning;
                },
                StartTimeoutMs))
            return u"dbus-daemon told no address"_s;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            return QString::fromUtf8(m_daemon.readAllStandardError());
        return {};
    }

    const QString &address() const noexcept { return m_address; }

    // Ends a process the test started, by its own handle.
    static void endProcess(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(StartTimeoutMs)) {
            process.kill();
            process.waitForFinished(StartTimeoutMs);
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace hanapot::test
