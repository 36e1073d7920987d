// Commands of a later invocation reach a copy that is waiting for the user or busy; the
// single-instance lock lives in a private folder and says when it cannot be taken; a portable
// data folder that cannot be written is asked about, never exchanged for another.

#include "e2e/e2esupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

constexpr auto DialogType = "_NET_WM_WINDOW_TYPE_DIALOG";

// Starts the program and waits until it sits in the tray.
bool startResident(HanapotProcess &hanapot, const QStringList &args = {})
{
    return hanapot.start(args) && waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000);
}

// A message box of the program: a dialog captioned "Hanapot".
std::optional<WId> waitForBox(qint64 pid)
{
    return waitForWindow(
        pid,
        [](WId window) {
            return windowType(window) == QLatin1String(DialogType) &&
                   windowTitle(window) == u"Hanapot"_s;
        },
        20000);
}

// Answers a box with a key, as a user would: the box gets the focus first.
bool answerBox(WId box, const QString &keys)
{
    return activateWindow(box, 10000) && pressKeys(keys);
}

// A stopped process goes on again however the test ends.
class Stopped final {
public:
    explicit Stopped(qint64 pid) : m_pid(static_cast<pid_t>(pid))
    {
        m_ok = ::kill(m_pid, SIGSTOP) == 0;
    }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;
    ~Stopped() { resume(); }
    bool ok() const { return m_ok; }
    void resume()
    {
        if (m_ok)
            ::kill(m_pid, SIGCONT);
        m_ok = false;
    }

private:
    pid_t m_pid;
    bool m_ok = false;
};

// Runs the program as a user who cannot write the installation: the installation is made
// read-only for everybody, and root, who would write it anyway, runs the program as an
// unprivileged user through setpriv (the test's private surroundings are handed to that user).
class ReadOnlyInstall final {
public:
    ReadOnlyInstall(const PortableInstall &install, const IsolatedEnvironment &env)
        : m_dir(install.dir()), m_binary(install.binaryPath())
    {
        // Readable by everybody (the unprivileged user too), writable by nobody.
        if (QProcess::execute(u"chmod"_s, {u"-R"_s, u"a+rX,a-w"_s, m_dir}) != 0) {
            m_error = u"chmod failed"_s;
            return;
        }
        if (::geteuid() != 0)
            return;
        m_setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        if (m_setpriv.isEmpty()) {
            m_error = u"setpriv is missing"_s;
            return;
        }
        // The surroundings' own folder holds HOME and the runtime folder.
        const QString surroundings = QFileInfo(env.homeDir()).path();
        if (QProcess::execute(u"chown"_s, {u"-R"_s, u"65534:65534"_s, surroundings}) != 0)
            m_error = u"chown failed"_s;
    }
    ReadOnlyInstall(const ReadOnlyInstall &) = delete;
    ReadOnlyInstall &operator=(const ReadOnlyInstall &) = delete;
    // The owner may remove it again.
    ~ReadOnlyInstall() { QProcess::execute(u"chmod"_s, {u"-R"_s, u"u+w"_s, m_dir}); }

    const QString &errorString() const { return m_error; }
    // A run of the program (or a later invocation of it) as the user who cannot write.
    std::unique_ptr<HanapotProcess> process(const IsolatedEnvironment &env) const
    {
        return std::make_unique<HanapotProcess>(m_setpriv.isEmpty() ? m_binary : m_setpriv, env);
    }
    QStringList arguments(const QStringList &args = {}) const
    {
        if (m_setpriv.isEmpty())
            return args;
        return QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s,
                           m_binary} +
               args;
    }

private:
    QString m_dir;
    QString m_binary;
    QString m_setpriv;
    QString m_error;
};

} // namespace

class TestE2eCommands final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void quitWaitsForTheStartupBox();
    void busyCopyIsNotAnsweringAndQuitsLater();
    void burstOfCommandsIsTakenEach();
    void commandNotHandedOverIsNotPromised();
    void withoutRuntimeFolderTheLockStaysPrivate();
    void lockThatCannotBeCreatedIsSaid();
    void unwritableDataFolderIsAskedAbout_data();
    void unwritableDataFolderIsAskedAbout();
};

void TestE2eCommands::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

// The load warning of a missing favourites file waits for the user at start; --quit sent then is
// taken at once and carried out once the box has been answered and start-up has finished.
void TestE2eCommands::quitWaitsForTheStartupBox()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    QVERIFY(install.remove(u"Data/Other/お気に入り.txt"_s));

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto box = waitForBox(hanapot.pid());
    QVERIFY2(box, "the load warning did not come up");

    HanapotProcess quitter(install, env);
    QVERIFY(quitter.start({u"--quit"_s}));
    QVERIFY(quitter.waitForExit(20000));
    QCOMPARE(quitter.exitCode(), 0);
    // Taken, but not carried out inside the box.
    QVERIFY(hanapot.isRunning());
    QVERIFY(isViewable(*box));

    QVERIFY(answerBox(*box, u"Return"_s));
    QVERIFY2(hanapot.waitForExit(20000), "the program did not end after the box was answered");
    QCOMPARE(hanapot.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hanapot.exitCode(), 0);
    // It ended through Quit, which saves.
    QVERIFY(install.exists(u"hanapot.ini"_s));
}

// A copy that cannot answer (here: stopped) holds the lock, so it is running: the sender says it
// does not answer, with its own exit code, and the command waits for the copy.
void TestE2eCommands::busyCopyIsNotAnsweringAndQuitsLater()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000));

    Stopped stopped(hanapot.pid());
    QVERIFY(stopped.ok());
    HanapotProcess quitter(install, env);
    QVERIFY(quitter.start({u"--quit"_s}));
    QVERIFY(quitter.waitForExit(30000));
    QCOMPARE(quitter.exitCode(), 2);
    const QString said = QString::fromUtf8(quitter.standardError());
    QVERIFY2(said.contains(u"not answering"_s) && !said.contains(u"not running"_s),
             qPrintable(said));

    // Once it runs again it carries out the command it was handed.
    stopped.resume();
    QVERIFY2(hanapot.waitForExit(20000), "the command was lost");
    QCOMPARE(hanapot.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hanapot.exitCode(), 0);
}

// Many invocations at once: every command is taken (exit code 0) and none is lost, so that the
// --quit among them ends the program. The load warning keeps the program from carrying any of
// them out until it is answered: the burst is all taken while the program still runs.
void TestE2eCommands::burstOfCommandsIsTakenEach()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    QVERIFY(install.remove(u"Data/Other/お気に入り.txt"_s));
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto box = waitForBox(hanapot.pid());
    QVERIFY2(box, "the load warning did not come up");

    constexpr int Count = 100;
    std::vector<std::unique_ptr<HanapotProcess>> senders;
    for (int i = 0; i < Count; ++i) {
        senders.push_back(std::make_unique<HanapotProcess>(install, env));
        QVERIFY(senders.back()->start({i == Count / 2 ? u"--quit"_s : u"--show"_s}));
    }
    QStringList notTaken;
    for (const auto &sender : senders) {
        QVERIFY(sender->waitForExit(60000));
        if (sender->exitCode() != 0)
            notTaken.append(u"%1: %2"_s.arg(sender->exitCode())
                                .arg(QString::fromUtf8(sender->standardError()).trimmed()));
    }
    QVERIFY2(notTaken.isEmpty(),
             qPrintable(u"%1 of %2 not taken; "_s.arg(notTaken.size()).arg(Count) +
                        notTaken.join(u"; "_s)));
    QVERIFY(hanapot.isRunning());

    QVERIFY(answerBox(*box, u"Return"_s));
    QVERIFY2(hanapot.waitForExit(20000), "the --quit of the burst was lost");
    QCOMPARE(hanapot.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hanapot.exitCode(), 0);
}

// A copy whose command socket cannot be reached (its runtime folder is too deep for a socket
// address) never got the command: the sender says so and fails, rather than promise that the
// command will be carried out.
void TestE2eCommands::commandNotHandedOverIsNotPromised()
{
    const PortableInstall install;
    IsolatedEnvironment env;
    const QString deep = env.runtimeDir() + u'/' + QString(120, u'r');
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner));
    env.set(u"XDG_RUNTIME_DIR"_s, deep);
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));

    HanapotProcess quitter(install, env);
    QVERIFY(quitter.start({u"--quit"_s}));
    QVERIFY(quitter.waitForExit(30000));
    QCOMPARE(quitter.exitCode(), 3);
    const QString said = QString::fromUtf8(quitter.standardError());
    QVERIFY2(said.contains(u"not carried out"_s) && !said.contains(u"when it can"_s),
             qPrintable(said));
    QVERIFY(hanapot.isRunning());
    hanapot.terminate();
    QVERIFY(hanapot.waitForExit(20000));
}

// With no runtime folder the lock goes to a private folder in the user's cache, never to the
// shared temporary folder; a later invocation finds it there.
void TestE2eCommands::withoutRuntimeFolderTheLockStaysPrivate()
{
    const PortableInstall install;
    IsolatedEnvironment env;
    env.unset(u"XDG_RUNTIME_DIR"_s);
    const QString cache = env.environment().value(u"XDG_CACHE_HOME"_s);
    QVERIFY(!cache.isEmpty());
    const QString shared = QDir::tempPath() + u"/HanapotMutex.lock"_s;
    const bool sharedBefore = QFileInfo::exists(shared);

    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    const QString folder = cache + u"/hanapot"_s;
    QVERIFY(QFileInfo::exists(folder + u"/HanapotMutex.lock"_s));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(QFileInfo::exists(shared), sharedBefore);

    HanapotProcess second(install, env);
    QVERIFY(second.start());
    const auto box = waitForBox(second.pid());
    QVERIFY2(box, "the second start was not refused");
    QVERIFY(answerBox(*box, u"Return"_s));
    QVERIFY(second.waitForExit(20000));
    QCOMPARE(second.exitCode(), 0);

    HanapotProcess quitter(install, env);
    QVERIFY(quitter.start({u"--quit"_s}));
    QVERIFY(quitter.waitForExit(20000));
    QCOMPARE(quitter.exitCode(), 0);
    QVERIFY(hanapot.waitForExit(20000));
    QCOMPARE(hanapot.exitCode(), 0);
}

// A lock that cannot be created is not another copy: the box says why, the program ends with an
// error and touches nothing.
void TestE2eCommands::lockThatCannotBeCreatedIsSaid()
{
    const PortableInstall install;
    IsolatedEnvironment env;
    env.unset(u"XDG_RUNTIME_DIR"_s);
    // The cache folder lies below a file: it cannot be made, by root neither.
    const QString blocker = env.homeDir() + u"/blocker"_s;
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    env.set(u"XDG_CACHE_HOME"_s, blocker + u"/cache"_s);
    const auto before = install.snapshot();

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto box = waitForBox(hanapot.pid());
    QVERIFY2(box, "no box said that the lock cannot be created");
    QVERIFY(!trayIconOfPid(hanapot.pid()));
    QVERIFY(answerBox(*box, u"Return"_s));
    QVERIFY(hanapot.waitForExit(20000));
    QCOMPARE(hanapot.exitStatus(), QProcess::NormalExit);
    QCOMPARE(hanapot.exitCode(), 3);
    const QString said = QString::fromUtf8(hanapot.standardError());
    QVERIFY2(said.contains(u"cannot create the lock file in %1/cache/hanapot: "_s.arg(blocker)),
             qPrintable(said));
    QCOMPARE(install.snapshot(), before);
}

void TestE2eCommands::unwritableDataFolderIsAskedAbout_data()
{
    QTest::addColumn<bool>("readOnly"); // the answer: use it read-only, or quit
    QTest::newRow("quit") << false;
    QTest::newRow("use it read-only") << true;
}

// A portable data folder that cannot be written is neither replaced by the user's data folder
// nor written: the user is asked, and either answer leaves every file as it was.
void TestE2eCommands::unwritableDataFolderIsAskedAbout()
{
    QFETCH(bool, readOnly);
    const PortableInstall install;
    const IsolatedEnvironment env;
    const auto before = install.snapshot();
    const ReadOnlyInstall readOnlyInstall(install, env);
    QVERIFY2(readOnlyInstall.errorString().isEmpty(), qPrintable(readOnlyInstall.errorString()));

    const auto hanapot = readOnlyInstall.process(env);
    QVERIFY(hanapot->start(readOnlyInstall.arguments()));
    const auto box = waitForBox(hanapot->pid());
    QVERIFY2(box, "the unwritable data folder was not asked about");
    QVERIFY(!trayIconOfPid(hanapot->pid()));

    if (!readOnly) {
        // "いいえ": the box's escape answer.
        QVERIFY(answerBox(*box, u"Escape"_s));
        QVERIFY(hanapot->waitForExit(20000));
        QCOMPARE(hanapot->exitStatus(), QProcess::NormalExit);
        QCOMPARE(hanapot->exitCode(), 0);
    } else {
        // "はい", the default answer: the program runs on the data it found.
        QVERIFY(answerBox(*box, u"Return"_s));
        QVERIFY(waitFor([&] { return trayIconOfPid(hanapot->pid()); }, 20000));
        QVERIFY2(waitForWindow(hanapot->pid(), u"Hanapot"_s, 20000),
                 "the main window did not come up");
        QVERIFY(!hasDialogWithTitle(hanapot->pid(), u"Hanapot"_s));

        const auto quitter = readOnlyInstall.process(env);
        QVERIFY(quitter->start(readOnlyInstall.arguments({u"--quit"_s})));
        QVERIFY(quitter->waitForExit(20000));
        QCOMPARE(quitter->exitCode(), 0);
        QVERIFY(hanapot->waitForExit(20000));
        QCOMPARE(hanapot->exitCode(), 0);
    }
    QCOMPARE(install.snapshot(), before);
    QVERIFY2(!QFileInfo::exists(env.dataHome() + u"/hanapot"_s),
             "a data folder was made in the user's data folder");
}

QTEST_GUILESS_MAIN(TestE2eCommands)
#include "tst_e2e_commands.moc"
