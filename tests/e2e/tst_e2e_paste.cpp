// The moment the program exists for: the user was typing in an editor, opens Hanapot from the
// tray, double-clicks a kaomoji, and the kaomoji arrives in the editor.

#include "e2e/e2eprobe.h"
#include "e2e/e2escreen.h"
#include "e2e/e2esupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

// Japanese, and characters that code page 932 lacks: the genre file is UTF-8.
const QString Kaomoji = u"(づ｡◕‿‿◕｡)づ ソ表"_s;

std::optional<WId> trayIconWindow(qint64 pid)
{
    const QSet<WId> docked = trayHostedWindows();
    for (const WId window : windowsOfPid(pid)) {
        if (docked.contains(window))
            return window;
    }
    return std::nullopt;
}

} // namespace

class TestE2ePaste final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void doubleClickPastesIntoTheEditor_data();
    void doubleClickPastesIntoTheEditor();
};

void TestE2ePaste::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2ePaste::doubleClickPastesIntoTheEditor_data()
{
    QTest::addColumn<bool>("autoPaste");
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<bool>("returnKey");
    QTest::addColumn<QStringList>("keys");

    const QStringList ctrlV = {u"down Control"_s, u"down Ctrl+V"_s, u"up Ctrl+V"_s,
                               u"up Control"_s};
    QTest::newRow("Ctrl+V") << true << 0 << false << ctrlV;
    QTest::newRow("Shift+Ins") << true << 1 << false
                               << QStringList{u"down Shift"_s, u"down Shift+Ins"_s,
                                              u"up Shift+Ins"_s, u"up Shift"_s};
    QTest::newRow("Ctrl+V, Enter")
        << true << 0 << true << ctrlV + QStringList{u"down Return"_s, u"up Return"_s};
    QTest::newRow("auto-paste off") << false << 0 << false << QStringList();
}

void TestE2ePaste::doubleClickPastesIntoTheEditor()
{
    QFETCH(bool, autoPaste);
    QFETCH(int, pasteKey);
    QFETCH(bool, returnKey);
    QFETCH(QStringList, keys);

    const PortableInstall install;
    const IsolatedEnvironment env;
    install.writeFile(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=kao\r\n"_ba);
    install.writeFile(u"Data/FaceMark/kao.txt"_s, (Kaomoji + u"\r\n"_s).toUtf8());
    install.writeFile(
        u"hanapot.ini"_s,
        u"[Window]\r\nMinimize=1\r\n[Other]\r\nTabIndex=1\r\n"
        "[AutoPaste]\r\nAutoPaste=%1\r\nPasteKey=%2\r\nReturnKey=%3\r\n"_s.arg(int(autoPaste))
            .arg(pasteKey)
            .arg(int(returnKey))
            .toLatin1());
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    QVERIFY(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, 10000));

    // The user is typing in an editor.
    const ProbeLog log(env.homeDir() + u"/editor.events"_s);
    HanapotProcess editor(QString::fromUtf8(HANAPOT_E2E_PROBE), env);
    QVERIFY(editor.start({u"--window"_s, u"editor"_s, u"--events"_s, log.file()}));
    const auto editorWindow = waitForWindow(editor.pid(), u"editor"_s);
    QVERIFY(editorWindow);
    QVERIFY(activateWindow(*editorWindow));

    // ... opens Hanapot from its tray icon: the main window comes to the front ...
    const auto icon = trayIconWindow(hanapot.pid());
    QVERIFY(icon);
    QVERIFY(clickAt(geometry(*icon).center()));
    const auto main = waitForWindow(hanapot.pid(), u"Hanapot"_s);
    QVERIFY2(main, "the tray icon did not open the main window");
    QVERIFY(waitFor([&] { return activeWindow() == main; }));

    // ... and double-clicks the kaomoji.
    const auto row = firstPixelOf(*main);
    QVERIFY2(row, "no selected row is drawn");
    const qint64 clicked = monotonicNowMs();
    QVERIFY(doubleClickAt(*row + QPoint(30, 8)));

    if (autoPaste) {
        QVERIFY2(waitFor([&] { return log.keys().size() >= keys.size() && log.text() == Kaomoji; }),
                 qPrintable(log.keys().join(u", "_s) + u" / "_s + log.text()));
        QCOMPARE(log.keys(), keys);
        QCOMPARE(activeWindow(), editorWindow);
        const auto arrived = log.timeOfText(Kaomoji);
        QVERIFY(arrived);
        // xdotool leaves 50 ms between the two clicks; the use starts at the second.
        qInfo("from the double-click to the text in the editor: %lld ms; the program's own share "
              "%lld ms (the 50 ms between the clicks and the 100 ms wait not counted)",
              *arrived - clicked, *arrived - clicked - 50 - 100);
    } else {
        QVERIFY(waitFor([] { return QGuiApplication::clipboard()->text() == Kaomoji; }));
        QTest::qWait(500);
        QVERIFY(log.keys().isEmpty());
        QCOMPARE(log.text(), QString());
        QCOMPARE(activeWindow(), main);
    }

    // The history has it on top; it reaches the disk by itself.
    QVERIFY(waitFor([&] {
        return install.readFile(u"Data/Other/履歴.txt"_s)
            .startsWith((Kaomoji + u"\r\n"_s).toUtf8());
    }));
    hanapot.terminate();
    QVERIFY(hanapot.waitForExit());
}

QTEST_MAIN(TestE2ePaste)
#include "tst_e2e_paste.moc"
