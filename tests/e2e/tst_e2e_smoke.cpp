// The program starts in a portable installation with the starter data, shows its main window
// and ends when the session asks it to.

#include "e2e/e2esupport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

// Runs the program end to end: once the prerequisites check passes, a portable install seeded with
// starter data and an isolated environment start the process, whose window titled Hanapot must be
// viewable with a non-empty geometry before SIGTERM ends it.
class TestE2eSmoke final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsMainWindowAndEndsOnSigterm();
};

void TestE2eSmoke::initTestCase()
{
    // A failure here in initTestCase stops every later test, and the message names each missing
    // prerequisite at once.
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eSmoke::showsMainWindowAndEndsOnSigterm()
{
    const PortableInstall install(PortableInstall::Seed::StarterData);
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    const IsolatedEnvironment env;
    QVERIFY2(env.isValid(), qPrintable(env.errorString()));

    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto window = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY2(window, "no window titled Hanapot");
    QVERIFY(isViewable(*window));
    QVERIFY(!geometry(*window).isEmpty());
    QVERIFY(hanapot.isRunning());

    hanapot.terminate();
    QVERIFY2(hanapot.waitForExit(10000), "still running 10 s after SIGTERM");
    // The pid stays usable after exit; Visibility::All also catches hidden windows left behind.
    QVERIFY(windowsOfPid(hanapot.pid(), Visibility::All).isEmpty());
}

QTEST_GUILESS_MAIN(TestE2eSmoke)
#include "tst_e2e_smoke.moc"
