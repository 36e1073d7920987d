// The main window on a real desktop (Xvfb with openbox): where it opens from hostile settings,
// that showing it changes no stored value, questions that open above a stay-on-top window, and
// where its dialogs open.

#include "e2e/e2esupport.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

bool quitThroughCommand(const PortableInstall &install, const IsolatedEnvironment &env,
                        HanapotProcess &running)
{
    HanapotProcess quitter(install, env);
    return quitter.start({u"--quit"_s}) && quitter.waitForExit(20000) && quitter.exitCode() == 0 &&
           running.waitForExit(20000) && running.exitCode() == 0;
}

// The numbers of a property value: decimal ("1, 1, 20, 1") or hexadecimal window ids.
QList<qint64> numbers(const std::optional<QString> &value)
{
    QList<qint64> out;
    if (!value)
        return out;
    static const QRegularExpression number(u"0x[0-9a-fA-F]+|-?\\d+"_s);
    for (auto it = number.globalMatch(*value); it.hasNext();) {
        const QString n = it.next().captured();
        bool ok = false;
        const qint64 v = n.startsWith(u"0x"_s) ? n.mid(2).toLongLong(&ok, 16) : n.toLongLong(&ok);
        if (ok)
            out.append(v);
    }
    return out;
}

// The frame the window manager put around `window`: left, right, top, bottom.
QList<qint64> frameExtents(WId window)
{
    return numbers(xpropValue(window, u"_NET_FRAME_EXTENTS"_s));
}

QRect frameOf(WId window)
{
    const QRect client = geometry(window);
    const QList<qint64> e = frameExtents(window);
    if (e.size() != 4)
        return client;
    return client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
}

// Managed windows from bottom to top.
QList<qint64> stacking()
{
    return numbers(xpropValue(std::nullopt, u"_NET_CLIENT_LIST_STACKING"_s));
}

bool keptAbove(WId window)
{
    return xpropValue(window, u"_NET_WM_STATE"_s)
        .value_or(QString())
        .contains(u"_NET_WM_STATE_ABOVE"_s);
}

std::optional<WId> waitForDialog(qint64 pid, const QString &title, WId besides,
                                 int timeoutMs = 20000)
{
    return waitForWindow(
        pid,
        [&](WId w) {
            return w != besides && windowTitle(w) == title &&
                   windowType(w) == u"_NET_WM_WINDOW_TYPE_DIALOG"_s;
        },
        timeoutMs);
}

// The [Window] keys of the settings file, as text, in the file's order.
QStringList windowKeys(const PortableInstall &install)
{
    QStringList keys;
    const QStringList lines = QString::fromLatin1(install.readFile(u"hanapot.ini"_s))
                                  .split(u"\r\n"_s, Qt::SkipEmptyParts);
    bool inWindow = false;
    for (const QString &line : lines) {
        if (line.startsWith(u'['))
            inWindow = line == u"[Window]"_s;
        if (!inWindow)
            continue;
        for (const QString &key : {u"Left="_s, u"Top="_s, u"Width="_s, u"Height="_s}) {
            if (line.startsWith(key))
                keys.append(line);
        }
    }
    return keys;
}

int keyValue(const QStringList &keys, const QString &key)
{
    for (const QString &k : keys) {
        if (k.startsWith(key + u'='))
            return k.mid(key.size() + 1).toInt();
    }
    return 0;
}

} // namespace

class TestE2eWindows final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hostileGeometryOpensWithinReach_data();
    void hostileGeometryOpensWithinReach();
    void showingAtStartStoresNothingNew();
    void questionOpensAboveStayOnTopWindow();
    void dialogOpensBelowTheCaptionAndInFront_data();
    void dialogOpensBelowTheCaptionAndInFront();
};

void TestE2eWindows::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2eWindows::hostileGeometryOpensWithinReach_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::newRow("huge size")
        << "Left=10\r\nTop=10\r\nWidth=2147483647\r\nHeight=2147483647\r\n"_ba;
    QTest::newRow("top far below") << "Left=10\r\nTop=0x7FFFFFFF\r\n"_ba;
    QTest::newRow("top far above") << "Left=10\r\nTop=-5000\r\n"_ba;
}

// The window opens no larger than the screen with its title bar on it, and the corrected values
// are what the settings keep.
void TestE2eWindows::hostileGeometryOpensWithinReach()
{
    QFETCH(QByteArray, window);
    const PortableInstall install;
    const IsolatedEnvironment env;
    QVERIFY(install.writeFile(u"hanapot.ini"_s, "[Window]\r\nPosSave=1\r\n"_ba + window));
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto main = waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000);
    QVERIFY(main);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = frameOf(*main);
    // The frame's side borders are not known before the window manager has framed the window
    // once; the client area fits.
    QVERIFY2(geometry(*main).width() <= screen.width() && frame.height() <= screen.height(),
             qPrintable(u"%1x%2"_s.arg(frame.width()).arg(frame.height())));
    QVERIFY2(frame.top() >= screen.top() && frame.top() + 20 <= screen.bottom(),
             qPrintable(u"top %1"_s.arg(frame.top())));

    QVERIFY(quitThroughCommand(install, env, hanapot));
    const QStringList keys = windowKeys(install);
    QVERIFY(keyValue(keys, u"Top"_s) >= screen.top());
    QVERIFY(keyValue(keys, u"Top"_s) + 20 <= screen.bottom());
    QVERIFY(keyValue(keys, u"Width"_s) <= screen.width());
    QVERIFY(keyValue(keys, u"Height"_s) <= screen.height());
}

// Two runs that only show the window: the stored place and size stay exactly as written, and
// the window stands where they say.
void TestE2eWindows::showingAtStartStoresNothingNew()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    const QByteArray settings =
        "[Window]\r\nPosSave=1\r\nLeft=100\r\nTop=120\r\nWidth=333\r\nHeight=311\r\n"_ba;
    QVERIFY(install.writeFile(u"hanapot.ini"_s, settings));
    const QStringList before = windowKeys(install);
    for (int run = 0; run < 2; ++run) {
        HanapotProcess hanapot(install, env);
        QVERIFY(hanapot.start());
        const auto main = waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000);
        QVERIFY(main);
        QVERIFY(waitFor([&] { return frameExtents(*main).size() == 4; }, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(geometry(*main).topLeft(), QPoint(100, 120), 20000);
        QVERIFY(quitThroughCommand(install, env, hanapot));
        QCOMPARE(windowKeys(install), before);
    }
}

// With stay-on-top on, the delete question opens above the main window and takes the focus;
// the main window stays kept above.
void TestE2eWindows::questionOpensAboveStayOnTopWindow()
{
    const PortableInstall install;
    const IsolatedEnvironment env;
    QVERIFY(install.writeFile(u"hanapot.ini"_s,
                              "[Window]\r\nStayOnTop=1\r\n[Other]\r\nTabIndex=0\r\n"_ba));
    QVERIFY(install.writeFile(u"Data/Other/お気に入り.txt"_s, "f1\r\nf2\r\n"_ba));
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto main = waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000);
    QVERIFY(main);
    QVERIFY(waitFor([&] { return keptAbove(*main); }, 20000));
    QVERIFY(activateWindow(*main, 20000));
    QVERIFY(pressKeys(u"Home Delete"_s));

    const auto box = waitForDialog(hanapot.pid(), u"Hanapot"_s, *main);
    QVERIFY2(box, "the delete question did not open");
    QVERIFY(waitFor([&] { return activeWindow() == box; }, 20000));
    const QList<qint64> order = stacking();
    QVERIFY(order.contains(qint64(*box)) && order.contains(qint64(*main)));
    QVERIFY2(order.indexOf(qint64(*box)) > order.indexOf(qint64(*main)),
             "the question lies below the main window");

    QVERIFY(pressKeys(u"Escape"_s)); // No
    QVERIFY(waitFor([&] { return !isViewable(*box); }, 20000));
    QVERIFY(waitFor([&] { return keptAbove(*main); }, 20000));
    QVERIFY(quitThroughCommand(install, env, hanapot));
    QCOMPARE(install.readFile(u"Data/Other/お気に入り.txt"_s), "f1\r\nf2\r\n"_ba);
}

// A dialog of the main window opens with its frame at the main window's left edge and one
// caption below its top: at the top of the main window's client area, not a caption lower. It
// opens in front of the main window, also while that is kept above other windows.
void TestE2eWindows::dialogOpensBelowTheCaptionAndInFront_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("normal window") << false;
    QTest::newRow("stay-on-top window") << true;
}

void TestE2eWindows::dialogOpensBelowTheCaptionAndInFront()
{
    QFETCH(bool, stayOnTop);
    const PortableInstall install;
    const IsolatedEnvironment env;
    QVERIFY(install.writeFile(u"hanapot.ini"_s, "[Window]\r\nPosSave=1\r\nLeft=200\r\nTop=150\r\n"
                                                "StayOnTop="_ba +
                                                    (stayOnTop ? "1"_ba : "0"_ba) +
                                                    "\r\n[Other]\r\nTabIndex=0\r\n"_ba));
    HanapotProcess hanapot(install, env);
    QVERIFY(hanapot.start());
    const auto main = waitForWindow(hanapot.pid(), u"Hanapot"_s, 20000);
    QVERIFY(main);
    QVERIFY(waitFor([&] { return frameExtents(*main).size() == 4; }, 20000));
    QVERIFY(activateWindow(*main, 20000));
    QVERIFY(pressKeys(u"Menu"_s));
    // "n" picks the menu's new-item entry once the menu has the keyboard; pressed before, it
    // only moves in the list.
    std::optional<WId> dialog;
    waitFor(
        [&] {
            dialog = waitForDialog(hanapot.pid(), u"アイテムの新規登録"_s, *main, 0);
            if (!dialog)
                pressKeys(u"n"_s);
            return dialog.has_value();
        },
        20000);
    QVERIFY2(dialog, "the new-item dialog did not open");
    QVERIFY(waitFor([&] { return frameExtents(*dialog).size() == 4; }, 20000));

    const QRect mainClient = geometry(*main);
    const QRect mainFrame = frameOf(*main);
    const QRect dialogFrame = frameOf(*dialog);
    QCOMPARE(dialogFrame.left(), mainFrame.left());
    QCOMPARE(dialogFrame.top(), mainClient.top());

    // In front of the main window, with the focus; a stay-on-top main window steps down for
    // the time of the dialog, switched in place (the same window all along).
    QVERIFY(waitFor([&] { return activeWindow() == dialog; }, 20000));
    QVERIFY(waitFor([&] { return !keptAbove(*main); }, 20000));
    const QList<qint64> order = stacking();
    QVERIFY(order.indexOf(qint64(*dialog)) > order.indexOf(qint64(*main)));

    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*dialog); }, 20000));
    QVERIFY(waitFor([&] { return keptAbove(*main) == stayOnTop; }, 20000));
    QVERIFY(isViewable(*main));
    QVERIFY(quitThroughCommand(install, env, hanapot));
}

QTEST_MAIN(TestE2eWindows)
#include "tst_e2e_windows.moc"
