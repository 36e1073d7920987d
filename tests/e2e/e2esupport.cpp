/*
 * Helpers for end-to-end tests. PortableInstall copies the program, and optionally starter data,
 * into a fresh temporary folder and reads and writes files relative to it. IsolatedEnvironment
 * builds a private home with XDG folders and a filtered copy of the outer environment.
 * HanapotProcess runs a program in that environment and keeps its output. A test usually makes an
 * install and an environment, checks that neither reported an error, starts a HanapotProcess from
 * both, waits with waitFor or waitForExit, and then inspects the install's files.
 */
#include "e2esupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::e2e {
namespace {

// Copies the tree below from into to. It stops at the first failure and writes the reason to
// error, which must not be null.
bool copyTree(const QString &from, const QString &to, QString *error)
{
    if (!QDir().mkpath(to)) {
        *error = u"cannot make the folder %1"_s.arg(to);
        return false;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path relative to from keeps the subfolder layout under to.
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                *error = u"cannot make the folder %1"_s.arg(target);
                return false;
            }
        } else if (!QFile::copy(source, target) ||
                   !QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner |
                                                      QFile::WriteOwner)) {
            *error = u"cannot copy %1 to %2"_s.arg(source, target);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns an empty string when the build defines no HANAPOT_BINARY, which PortableInstall then
// reports as a missing program.
QString hanapotBinary()
{
#ifdef HANAPOT_BINARY
    return QString::fromUtf8(HANAPOT_BINARY);
#else
    return {};
#endif
}

QString starterDataDir()
{
#ifdef HANAPOT_STARTER_DATA
    return QString::fromUtf8(HANAPOT_STARTER_DATA);
#else
    return {};
#endif
}

// Returns the name of each missing prerequisite, so a test can skip with the whole list; an empty
// list means everything was found.
QStringList missingPrerequisites()
{
    QStringList missing;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        missing.append(u"DISPLAY (run the tests under scripts/xsession.sh)"_s);
    for (const QString &tool : {u"xdotool"_s, u"xprop"_s, u"xwininfo"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing.append(tool);
    return missing;
}

// --- PortableInstall ------------------------------------------------------------------------

PortableInstall::PortableInstall(Seed seed, const QString &binary, const QString &starterData)
    : m_dir(QDir::tempPath() + u"/hanapot-install-XXXXXX"_s)
{
    // Each failure stores a message in m_error and returns, skipping the steps after it, so the
    // object must be checked before use.
    if (!m_dir.isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_dir.errorString());
        return;
    }
    if (binary.isEmpty() || !QFileInfo(binary).isExecutable()) {
        m_error = u"the program to test is missing: '%1'"_s.arg(binary);
        return;
    }
    const QString copy = dir() + u'/' + QFileInfo(binary).fileName();
    if (!QFile::copy(binary, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = u"cannot copy %1 to %2"_s.arg(binary, copy);
        return;
    }
    m_binaryName = QFileInfo(binary).fileName();
    // Only Seed::StarterData adds the Data folder and GenreList.ini; otherwise the folder holds
    // just the program.
    if (seed == Seed::StarterData) {
        if (starterData.isEmpty() || !QFileInfo(starterData + u"/Data"_s).isDir()) {
            m_error = u"the starter data is missing: '%1'"_s.arg(starterData);
            return;
        }
        if (!copyTree(starterData + u"/Data"_s, path(u"Data"_s), &m_error))
            return;
        if (!QFile::copy(starterData + u"/GenreList.ini"_s, path(u"GenreList.ini"_s)) ||
            !QFile::setPermissions(path(u"GenreList.ini"_s),
                                   QFile::ReadOwner | QFile::WriteOwner)) {
            m_error = u"cannot copy GenreList.ini of the starter data"_s;
            return;
        }
    }
}

PortableInstall::~PortableInstall() = default;

QString PortableInstall::dir() const
{
    return m_dir.path();
}

QString PortableInstall::binaryPath() const
{
    return path(m_binaryName);
}

QString PortableInstall::settingsFile() const
{
    // The settings file is named after the program without its last suffix, so a binary named
    // hanapot.bin gives hanapot.ini.
    return path(QFileInfo(m_binaryName).completeBaseName() + u".ini"_s);
}

QString PortableInstall::path(const QString &rel) const
{
    return dir() + u'/' + rel;
}

// Creates missing parent folders and replaces any old content. It returns true only if every byte
// was written and flushed.
bool PortableInstall::writeFile(const QString &rel, const QByteArray &bytes) const
{
    const QString target = path(rel);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray PortableInstall::readFile(const QString &rel) const
{
    QFile file(path(rel));
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PortableInstall::exists(const QString &rel) const
{
    return QFileInfo::exists(path(rel));
}

bool PortableInstall::remove(const QString &rel) const
{
    const QFileInfo info(path(rel));
    // A symbolic link to a folder is removed as a link, so the folder it points to is left alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(info.filePath()).removeRecursively();
    return QFile::remove(info.filePath());
}

bool PortableInstall::makeDir(const QString &rel) const
{
    return QDir().mkpath(path(rel));
}

// Maps the relative path of each file, including hidden ones and those in subfolders such as
// "Data/...", to its content. The copied program is left out, so before-and-after comparisons see
// only the data.
QMap<QString, QByteArray> PortableInstall::snapshot() const
{
    QMap<QString, QByteArray> files;
    const QDir root(dir());
    QDirIterator it(dir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = root.relativeFilePath(it.next());
        if (rel == m_binaryName)
            continue;
        files.insert(rel, readFile(rel));
    }
    return files;
}

QStringList PortableInstall::directories() const
{
    QStringList dirs;
    const QDir root(dir());
    QDirIterator it(dir(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs.append(root.relativeFilePath(it.next()));
    // Sorting makes the list independent of the order in which the folders were found.
    dirs.sort();
    return dirs;
}

// --- IsolatedEnvironment --------------------------------------------------------------------

IsolatedEnvironment::IsolatedEnvironment() : m_dir(QDir::tempPath() + u"/hanapot-env-XXXXXX"_s)
{
    // The folders are created first and exported as HOME and XDG paths under one temporary root;
    // the outer environment is filtered afterwards.
    if (!m_dir.isValid()) {
        m_error = u"cannot make a temporary folder: %1"_s.arg(m_dir.errorString());
        return;
    }
    const struct {
        const char *variable;
        QString folder;
    } folders[] = {
        {"HOME", u"home"_s},
        {"XDG_CONFIG_HOME", u"home/.config"_s},
        {"XDG_DATA_HOME", u"home/.local/share"_s},
        {"XDG_STATE_HOME", u"home/.local/state"_s},
        {"XDG_CACHE_HOME", u"home/.cache"_s},
        {"XDG_RUNTIME_DIR", u"runtime"_s},
    };
    // Each folder is created and exported before the next one; a failure stops the constructor
    // with m_error set.
    for (const auto &f : folders) {
        const QString folder = m_dir.filePath(f.folder);
        if (!QDir().mkpath(folder)) {
            m_error = u"cannot make the folder %1"_s.arg(folder);
            return;
        }
        m_env.insert(QString::fromLatin1(f.variable), folder);
    }
    // The runtime folder must be private to its user, or programs refuse to use it.
    if (::chmod(QFile::encodeName(runtimeDir()).constData(), S_IRWXU) != 0) {
        m_error = u"cannot make %1 private"_s.arg(runtimeDir());
        return;
    }

    // Only what the program needs to find its display and libraries, and the sanitizer and
    // logging switches of the test run; in particular no desktop bus and no user settings.
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    // Only the names listed here are copied, so outer XDG and HOME values never replace the ones
    // set above.
    for (const QString &name : outer.keys()) {
        const bool passed = name == u"PATH"_s || name == u"DISPLAY"_s || name == u"XAUTHORITY"_s ||
                            name == u"TMPDIR"_s || name == u"LD_LIBRARY_PATH"_s ||
                            name == u"QT_LOGGING_RULES"_s || name.startsWith(u"ASAN_"_s) ||
                            name.startsWith(u"UBSAN_"_s) || name.startsWith(u"LSAN_"_s);
        if (passed)
            m_env.insert(name, outer.value(name));
    }
    // These three are set last, so the locale and the X11 platform are fixed whatever the outer
    // session uses.
    m_env.insert(u"LANG"_s, u"C.UTF-8"_s);
    m_env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_env.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
}

IsolatedEnvironment::~IsolatedEnvironment() = default;

QString IsolatedEnvironment::homeDir() const
{
    return m_env.value(u"HOME"_s);
}

QString IsolatedEnvironment::configHome() const
{
    return m_env.value(u"XDG_CONFIG_HOME"_s);
}

QString IsolatedEnvironment::dataHome() const
{
    return m_env.value(u"XDG_DATA_HOME"_s);
}

QString IsolatedEnvironment::runtimeDir() const
{
    return m_env.value(u"XDG_RUNTIME_DIR"_s);
}

// set() and unset() change only this object; a HanapotProcess takes its environment when it is
// constructed, so later changes do not reach it.
void IsolatedEnvironment::set(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

void IsolatedEnvironment::unset(const QString &name)
{
    m_env.remove(name);
}

// --- HanapotProcess -------------------------------------------------------------------------

HanapotProcess::HanapotProcess(QString binary, const IsolatedEnvironment &environment)
    : m_process(std::make_unique<QProcess>()), m_binary(std::move(binary))
{
    // QProcess keeps its own copy of the environment given here.
    m_process->setProcessEnvironment(environment.environment());
    // Starting in the isolated home keeps relative paths away from the test's own working folder.
    m_process->setWorkingDirectory(environment.homeDir());
    m_process->setProgram(m_binary);
}

HanapotProcess::HanapotProcess(const PortableInstall &install,
                               const IsolatedEnvironment &environment)
    : HanapotProcess(install.binaryPath(), environment)
{
}

// Kills a process that is still running and waits up to 5 seconds for it. The collected output is
// printed only when the current test has failed.
HanapotProcess::~HanapotProcess()
{
    if (isRunning()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    if (QTest::currentTestFailed()) {
        const QByteArray out = standardOutput();
        const QByteArray err = standardError();
        if (!out.isEmpty())
            qInfo().noquote() << u"stdout of %1:\n%2"_s.arg(m_binary, QString::fromLocal8Bit(out));
        if (!err.isEmpty())
            qInfo().noquote() << u"stderr of %1:\n%2"_s.arg(m_binary, QString::fromLocal8Bit(err));
    }
}

bool HanapotProcess::start(const QStringList &arguments)
{
    m_process->setArguments(arguments);
    m_process->start();
    // The program gets 10 seconds to start; on failure the stored pid is left unchanged.
    if (!m_process->waitForStarted(10000))
        return false;
    m_pid = m_process->processId();
    return true;
}

qint64 HanapotProcess::pid() const
{
    return m_pid;
}

bool HanapotProcess::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

// Returns true at once if the process is not running, and true afterwards only if it exited before
// the deadline.
bool HanapotProcess::waitForExit(int timeoutMs)
{
    if (!isRunning())
        return true;
    // waitForFinished() also keeps the pipes drained; the event loop keeps running in between
    // so that queued work of the test (timers, other processes) is not starved.
    QDeadlineTimer deadline(timeoutMs);
    // The wait proceeds in 50 ms slices, so the deadline is checked at least that often.
    while (isRunning() && !deadline.hasExpired()) {
        m_process->waitForFinished(50);
        QCoreApplication::processEvents();
    }
    // Output is gathered even on timeout, so the destructor can still print it.
    collectOutput();
    return !isRunning();
}

int HanapotProcess::exitCode() const
{
    return m_process->exitCode();
}

QProcess::ExitStatus HanapotProcess::exitStatus() const
{
    return m_process->exitStatus();
}

void HanapotProcess::terminate()
{
    m_process->terminate();
}

void HanapotProcess::kill()
{
    m_process->kill();
}

// Appends rather than replaces, because each read empties QProcess's buffers; standardOutput() and
// standardError() therefore return everything received so far.
void HanapotProcess::collectOutput()
{
    m_stdout += m_process->readAllStandardOutput();
    m_stderr += m_process->readAllStandardError();
}

QByteArray HanapotProcess::standardOutput()
{
    collectOutput();
    return m_stdout;
}

QByteArray HanapotProcess::standardError()
{
    collectOutput();
    return m_stderr;
}

// --- Waiting --------------------------------------------------------------------------------

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // Checks the condition every 50 ms while qWait runs the event loop. After the deadline it
    // checks once more, so a condition that became true during the last wait still counts.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(50);
    }
    return true;
}

} // namespace hanapot::e2e
