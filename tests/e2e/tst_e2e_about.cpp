// The tray menu's About box, help and support entries on a real desktop: the addresses reach the
// desktop's opener (a stand-in xdg-open that writes down what it was given) and the About box
// comes up as a window of its own.

#include "e2e/e2esupport.h"
#include "e2e/fakeopener.h"
#include "windows/buildinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Generous for every wait: under the sanitizers the program runs several times slower.
constexpr int Patience = 20000;

bool startResident(HanapotProcess &hanapot)
{
    return hanapot.start() && waitFor([&] { return trayIconOfPid(hanapot.pid()); }, Patience);
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestE2eAbout final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void trayMenuOpensHelpSupportAndAboutBox();
    void missingHelpIsReported();
};

void TestE2eAbout::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eAbout::trayMenuOpensHelpSupportAndAboutBox()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    QVERIFY(install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"));
    QVERIFY(install.writeFile(u"help/index.html"_s, "<html><body>Hanapot</body></html>"));
    IsolatedEnvironment env;
    const FakeOpener opener(env);
    QVERIFY(opener.isValid());

    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));

    // "ヘルプ(&H)": the page beside the program, as a file address.
    QVERIFY2(openTrayMenu(hanapot.pid(), Patience), "the tray menu did not open");
    QVERIFY(pressKeys(u"h"_s));
    QVERIFY2(opener.waitForOpened(1, Patience), "xdg-open was not run");
    const QUrl help(opener.opened().at(0));
    QVERIFY2(help.isLocalFile(), qPrintable(help.toString()));
    QCOMPARE(canonical(help.toLocalFile()), canonical(install.path(u"help/index.html"_s)));

    // "サポート(&U)": "作者のWebサイトに行く(&H)" and "作者にメールを出す(&M)".
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"u h"_s));
    QVERIFY2(opener.waitForOpened(2, Patience), "the web site was not opened");
    QCOMPARE(QUrl(opener.opened().at(1)), QUrl(QString::fromUtf16(hanapot::buildinfo::HomePage)));
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"u m"_s));
    QVERIFY2(opener.waitForOpened(3, Patience), "no mail was started");
    QCOMPARE(QUrl(opener.opened().at(2)),
             QUrl(u"mailto:"_s + QString::fromUtf16(hanapot::buildinfo::Mail)));

    // "バージョン情報(&A)...": the About box, a dialog that OK (its default button) closes.
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"a"_s));
    const auto box = waitForWindow(hanapot.pid(), u"バージョン情報"_s, Patience);
    QVERIFY2(box, "the About box did not appear");
    QCOMPARE(windowType(*box), u"_NET_WM_WINDOW_TYPE_DIALOG"_s);
    QVERIFY(activateWindow(*box, Patience));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY2(waitFor([&] { return !isViewable(*box); }, Patience), "OK did not close the box");
    QCOMPARE(opener.opened().size(), 3);

    // The program goes on: its tray menu still ends it.
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(hanapot.waitForExit(Patience));
    QCOMPARE(hanapot.exitCode(), 0);
}

void TestE2eAbout::missingHelpIsReported()
{
    const PortableInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    QVERIFY(install.writeFile(u"hanapot.ini"_s, "[Window]\r\nMinimize=1\r\n"));
    IsolatedEnvironment env;
    const FakeOpener opener(env);
    QVERIFY(opener.isValid());

    HanapotProcess hanapot(install, env);
    QVERIFY(startResident(hanapot));
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"h"_s));
    const auto box = waitForWindow(
        hanapot.pid(),
        [](WId window) {
            return windowType(window) == u"_NET_WM_WINDOW_TYPE_DIALOG"_s &&
                   windowTitle(window) == u"Hanapot"_s;
        },
        Patience);
    QVERIFY2(box, "no message box");
    QVERIFY(activateWindow(*box, Patience));
    QVERIFY(pressKeys(u"Return"_s));
    QVERIFY(waitFor([&] { return !isViewable(*box); }, Patience));
    QVERIFY(opener.opened().isEmpty());

    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(hanapot.waitForExit(Patience));
}

QTEST_GUILESS_MAIN(TestE2eAbout)
#include "tst_e2e_about.moc"
