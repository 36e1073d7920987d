// The hot-key menu on a real display (Xvfb with a window manager): it opens while another program
// has the focus and takes the keyboard and the pointer at once, without becoming the active
// window itself. tools/popupmenu_probe shows it and says what was chosen.

#include "e2e/e2esupport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

class TestE2ePopupMenuView final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chooseWhileAnotherProgramHasTheFocus_data();
    void chooseWhileAnotherProgramHasTheFocus();
};

void TestE2ePopupMenuView::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2ePopupMenuView::chooseWhileAnotherProgramHasTheFocus_data()
{
    // What the user does once the menu is open: keys as xdotool names them, then a click at a
    // point of the screen unless it is null.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QString>("chosen");

    // The menu: "a&b", -, 笑 ((^o^), (&_&), (*´∀`)), 大 (行0 to 行999, a list), -, edit, -, quit.
    QTest::newRow("an item") << u"Down Return"_s << QPoint() << u"text a&b"_s;
    QTest::newRow("a kaomoji of a short genre")
        << u"Down Down Right Down Return"_s << QPoint() << u"text (&_&)"_s;
    QTest::newRow("a line of a long genre")
        << u"Down Down Down Right End Up Return"_s << QPoint() << u"text 行998"_s;
    QTest::newRow("the edit entry's accelerator") << u"p"_s << QPoint() << u"edit"_s;
    QTest::newRow("Escape") << u"Escape"_s << QPoint() << u"nothing"_s;
    QTest::newRow("Escape from the list, then Escape")
        << u"Down Down Down Right Escape Escape"_s << QPoint() << u"nothing"_s;
    QTest::newRow("a click elsewhere") << u""_s << QPoint(1100, 700) << u"nothing"_s;
    QTest::newRow("a click elsewhere with the list open")
        << u"Down Down Down Right"_s << QPoint(20, 700) << u"nothing"_s;
}

void TestE2ePopupMenuView::chooseWhileAnotherProgramHasTheFocus()
{
    QFETCH(QString, keys);
    QFETCH(QPoint, click);
    QFETCH(QString, chosen);

    IsolatedEnvironment env;
    QVERIFY(env.isValid());
    HanapotProcess editor(QString::fromUtf8(HANAPOT_E2E_PROBE), env);
    QVERIFY(editor.start({u"--window"_s, u"editor"_s}));
    const std::optional<WId> editorWindow = waitForWindow(editor.pid(), u"editor"_s);
    QVERIFY(editorWindow);
    QVERIFY(activateWindow(*editorWindow));

    const QPoint at(200, 150);
    HanapotProcess menu(QString::fromUtf8(HANAPOT_POPUPMENU_PROBE), env);
    QVERIFY(menu.start({QString::number(at.x()), QString::number(at.y())}));
    QVERIFY(waitFor([&] { return menu.standardOutput().contains("open\n"); }, 20000));
    const std::optional<WId> menuWindow = waitForWindow(
        menu.pid(), [](WId) { return true; }, 20000);
    QVERIFY(menuWindow);
    QCOMPARE(geometry(*menuWindow).topLeft(), at);
    // The menu has the keyboard without being the active window: the editor still is.
    QCOMPARE(activeWindow(), editorWindow);

    if (!keys.isEmpty())
        QVERIFY(pressKeys(keys));
    if (!click.isNull())
        QVERIFY(clickAt(click));

    QVERIFY2(menu.waitForExit(20000), "the menu did not close");
    QCOMPARE(menu.exitCode(), 0);
    const QString said = QString::fromUtf8(menu.standardOutput());
    QVERIFY2(said.contains(u"chosen: "_s + chosen + u'\n'), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestE2ePopupMenuView)
#include "tst_e2e_popupmenuview.moc"
