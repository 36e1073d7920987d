// The hot-key field and the grab of what it recorded, on a real X display (Xvfb with a window
// manager) whose keyboard layout is switched to a Japanese one: the field names the key the user
// pressed, and the hot key is grabbed on that key. The layout goes back as it was.

#include "core/hotkey.h"
#include "e2e/e2esupport.h"
#include "platform/globalhotkeys.h"
#include "popup/hotkeyedit.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using hanapot::HotKeyEdit;
using hanapot::e2e::pressKeys;
using hanapot::e2e::waitFor;

namespace {

constexpr int WaitMs = 20000;
constexpr int HotKeyId = 0xC0DE;

// setxkbmap's arguments that give back the layout `setxkbmap -query` printed.
QStringList restoringArguments(const QString &query)
{
    QStringList arguments;
    for (const QString &line : query.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (name == u"rules"_s || name == u"model"_s || name == u"layout"_s || name == u"variant"_s)
            arguments << u"-"_s + name << value;
        else if (name == u"options"_s)
            arguments << u"-option"_s << u""_s << u"-option"_s << value;
    }
    return arguments;
}

bool setxkbmap(const QStringList &arguments)
{
    return QProcess::execute(u"setxkbmap"_s, arguments) == 0;
}

} // namespace

class TestE2eHotKeyField final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fieldNamesTheKeyPressed_data();
    void fieldNamesTheKeyPressed();

private:
    QStringList m_restore;
};

void TestE2eHotKeyField::initTestCase()
{
    const QStringList missing = hanapot::e2e::missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QProcess query;
    query.start(u"setxkbmap"_s, {u"-query"_s});
    QVERIFY(query.waitForFinished(WaitMs));
    m_restore = restoringArguments(QString::fromLocal8Bit(query.readAllStandardOutput()));
    QVERIFY(m_restore.contains(u"-layout"_s));
    QVERIFY(setxkbmap({u"-model"_s, u"jp106"_s, u"-layout"_s, u"jp"_s}));
}

void TestE2eHotKeyField::cleanupTestCase()
{
    // The session is shared with the tests that follow.
    QVERIFY(setxkbmap(m_restore));
}

void TestE2eHotKeyField::fieldNamesTheKeyPressed_data()
{
    QTest::addColumn<QString>("keys"); // as xdotool names them
    QTest::addColumn<QString>("text");

    QTest::newRow("Ctrl+@") << u"ctrl+at"_s << u"Ctrl+@"_s;
    QTest::newRow("Ctrl+:") << u"ctrl+colon"_s << u"Ctrl+:"_s;
    QTest::newRow("Shift+Ctrl+2 types \"") << u"shift+ctrl+2"_s << u"Shift+Ctrl+2"_s;
    QTest::newRow("Shift+Ctrl+; types +") << u"shift+ctrl+semicolon"_s << u"Shift+Ctrl+;"_s;
    QTest::newRow("Ctrl+^") << u"ctrl+asciicircum"_s << u"Ctrl+^"_s;
}

void TestE2eHotKeyField::fieldNamesTheKeyPressed()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);

    QWidget window;
    auto *field = new HotKeyEdit(&window);
    field->setAccessibleName(u"メニューを表示するキー"_s);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    field->setHotKey(0);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, WaitMs));
    field->setFocus();
    QVERIFY(pressKeys(keys));
    QVERIFY2(waitFor([&] { return field->text() == text; }, WaitMs), qPrintable(field->text()));

    // The key recorded is grabbed where it was pressed: the same keys press the hot key.
    const std::unique_ptr<hanapot::platform::GlobalHotKeys> hotKeys =
        hanapot::platform::createGlobalHotKeys();
    QSignalSpy pressed(hotKeys.get(), &hanapot::platform::GlobalHotKeys::activated);
    QVERIFY(hotKeys->registerHotKey(HotKeyId, hanapot::ShortCutToHotKey(field->hotKey())));
    QVERIFY(pressKeys(keys));
    QVERIFY(waitFor([&] { return !pressed.isEmpty(); }, WaitMs));
    QCOMPARE(pressed.first().first().toInt(), HotKeyId);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_e2e_hotkeyfield needs an X display: run it under scripts/xsession.sh\n",
                   stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestE2eHotKeyField test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_hotkeyfield.moc"
