// What the running program writes, and above all what it does not: an idle program leaves every
// file alone, and nothing is written while the start is still loading.

#include "e2e/e2esupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Every file of the installation except the program, relative path -> its bytes, inode and
// modification time. Two of them are equal only when no file was written at all, not even with
// the bytes it already had.
QMap<QString, QString> fileIdentities(const PortableInstall &install)
{
    QMap<QString, QString> files;
    const QDir root(install.dir());
    QDirIterator it(install.dir(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == install.binaryPath())
            continue;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        const QString rel = root.relativeFilePath(path);
        files.insert(rel, QString::fromLatin1(install.readFile(rel).toHex()) + u" inode "_s +
                              QString::number(info.st_ino) + u" mtime "_s +
                              QString::number(info.st_mtim.tv_sec) + u'.' +
                              QString::number(info.st_mtim.tv_nsec));
    }
    return files;
}

// The files that were added, removed, changed or written again, with what happened to them.
QStringList writtenFiles(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList written;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            written.append(it.key() + u" (created)"_s);
        else if (before.value(it.key()).section(u' ', 0, 0) != it.value().section(u' ', 0, 0))
            written.append(it.key() + u" (changed)"_s);
        else if (before.value(it.key()) != it.value())
            written.append(it.key() + u" (rewritten with the same bytes)"_s);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            written.append(it.key() + u" (removed)"_s);
    }
    return written;
}

#define VERIFY_NOTHING_WRITTEN(before)                                                             \
    do {                                                                                           \
        const QStringList written = writtenFiles(before, fileIdentities(install));                 \
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u", "_s)));                            \
    } while (false)

bool startResident(HanapotProcess &hanapot)
{
    return hanapot.start() && waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000);
}

bool quitThroughCommand(const PortableInstall &install, const IsolatedEnvironment &env,
                        HanapotProcess &running)
{
    HanapotProcess quitter(install, env);
    return quitter.start({u"--quit"_s}) && quitter.waitForExit(20000) && quitter.exitCode() == 0 &&
           running.waitForExit(20000) && running.exitCode() == 0;
}

// A run that starts, shows the main window and quits: afterwards every file is in the form the
// program writes.
bool completeRun(const PortableInstall &install, const IsolatedEnvironment &env)
{
    HanapotProcess hanapot(install, env);
    return startResident(hanapot) && waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000) &&
           quitThroughCommand(install, env, hanapot);
}

std::optional<WId> messageBoxOf(qint64 pid)
{
    return waitForWindow(
        pid,
        [](WId window) {
            return windowType(window) == u"_NET_WM_WINDOW_TYPE_DIALOG"_s &&
                   windowTitle(window) == u"Hanapot"_s;
        },
        20000);
}

// Four times the delay after which a change is saved: long enough for a save that should not
// happen to have happened. It only ever makes a faulty program fail, never a sound one.
constexpr int SeveralSaveDelays = 4000;

} // namespace

class TestE2ePersistence final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void idleRunLeavesEveryFileUntouched();
    void nothingIsWrittenWhileTheLoadWarningIsOpen();
};

void TestE2ePersistence::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2ePersistence::idleRunLeavesEveryFileUntouched()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    QVERIFY(completeRun(install, env));
    QVERIFY(install.exists(u"hanapot.ini"_s));
    const auto before = fileIdentities(install);

    // Start, show the main window, sit idle, quit: nothing changed, so nothing is written.
    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    QVERIFY(waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000));
    QTest::qWait(SeveralSaveDelays);
    VERIFY_NOTHING_WRITTEN(before);
    QVERIFY(quitThroughCommand(install, env, hanapot));
    VERIFY_NOTHING_WRITTEN(before);
}

void TestE2ePersistence::nothingIsWrittenWhileTheLoadWarningIsOpen()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    QVERIFY(completeRun(install, env));
    QVERIFY(install.remove(u"Data/Other/お気に入り.txt"_s));
    install.writeFile(u"Data/Other/履歴.txt"_s, "(^_^)\r\n"_ba);
    install.writeFile(u"Data/Other/ポップアップメニュー.txt"_s, "(T_T)\r\n"_ba);
    const auto before = fileIdentities(install);
    const QByteArray catalogue = install.readFile(u"GenreList.ini"_s);
    QVERIFY(catalogue.contains("[AAItem]"));

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto box = messageBoxOf(hanapot.pid());
    QVERIFY2(box, "the load warning did not come up");
    // The user leaves the warning open: the half-loaded lists must not reach the disk.
    QTest::qWait(SeveralSaveDelays);
    QVERIFY(hanapot.isRunning());
    VERIFY_NOTHING_WRITTEN(before);

    QVERIFY(activateWindow(*box));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY2(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 20000),
             "the start did not go on after the warning");
    QVERIFY(quitThroughCommand(install, env, hanapot));
    // Everything that was loaded comes back as it was; the missing file may now exist.
    QCOMPARE(install.readFile(u"Data/Other/履歴.txt"_s), "(^_^)\r\n"_ba);
    QCOMPARE(install.readFile(u"Data/Other/ポップアップメニュー.txt"_s), "(T_T)\r\n"_ba);
    QCOMPARE(install.readFile(u"GenreList.ini"_s), catalogue);
}

QTEST_GUILESS_MAIN(TestE2ePersistence)
#include "tst_e2e_persistence.moc"
