// Where the keys the program sends sit on a keyboard map, and the requests a virtual keyboard is
// sent for them: keymaps built from layout names, without a compositor.

#include "platform/wayland/waylandkeyinjector.h"

#include <QTest>
#include <linux/input-event-codes.h>

using namespace hanapot::platform;

namespace {

WaylandKeymap keymapOf(const QByteArray &layout, const QByteArray &variant = {})
{
    std::optional<WaylandKeymap> keymap = WaylandKeymap::fromNames(
        {.rules = {}, .model = {}, .layout = layout, .variant = variant, .options = {}});
    if (!keymap)
        qFatal("xkbcommon could not build the layout %s(%s)", layout.constData(),
               variant.constData());
    return std::move(*keymap);
}

// xkbcommon's standard modifier map: Control is the third modifier.
constexpr std::uint32_t ControlMask = 1U << 2;

using Events = std::vector<VirtualKeyEvent>;

} // namespace

class TestWaylandKeymap final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyFor_data();
    void keyFor();
    void eventsFor_data();
    void eventsFor();
    void keymapTextRoundTrips();
};

void TestWaylandKeymap::keyFor_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<int>("code"); // -1: not on the keymap
    QTest::addColumn<int>("inLayout");

    QTest::newRow("us V") << QByteArray("us") << QByteArray() << int(vk::V) << KEY_V << 0;
    // The layout decides where v is: on Dvorak it is the key of the full stop of QWERTY.
    QTest::newRow("dvorak V") << QByteArray("us") << QByteArray("dvorak") << int(vk::V) << KEY_DOT
                              << 0;
    QTest::newRow("ru V") << QByteArray("ru") << QByteArray() << int(vk::V) << -1 << 0;
    QTest::newRow("ru,us V") << QByteArray("ru,us") << QByteArray() << int(vk::V) << KEY_V << 1;
    QTest::newRow("Control") << QByteArray("us") << QByteArray() << int(vk::Control) << KEY_LEFTCTRL
                             << 0;
    QTest::newRow("Shift") << QByteArray("us") << QByteArray() << int(vk::Shift) << KEY_LEFTSHIFT
                           << 0;
    QTest::newRow("Alt") << QByteArray("us") << QByteArray() << int(vk::Menu) << KEY_LEFTALT << 0;
    // The Insert of the navigation block, not the keypad's 0 (whose first level is KP_Insert).
    QTest::newRow("Insert") << QByteArray("us") << QByteArray() << int(vk::Insert) << KEY_INSERT
                            << 0;
    QTest::newRow("Return") << QByteArray("us") << QByteArray() << int(vk::Return) << KEY_ENTER
                            << 0;
    QTest::newRow("F9") << QByteArray("de") << QByteArray() << int(vk::F9) << KEY_F9 << 0;
}

void TestWaylandKeymap::keyFor()
{
    QFETCH(QByteArray, layout);
    QFETCH(QByteArray, variant);
    QFETCH(int, virtualKey);
    QFETCH(int, code);
    QFETCH(int, inLayout);

    const WaylandKeymap keymap = keymapOf(layout, variant);
    const std::optional<WaylandKeymap::Key> key = keymap.keyFor(static_cast<quint8>(virtualKey));
    QCOMPARE(key.has_value(), code >= 0);
    if (!key)
        return;
    QCOMPARE(key->code, static_cast<std::uint32_t>(code));
    QCOMPARE(key->layout, static_cast<std::uint32_t>(inLayout));
}

void TestWaylandKeymap::eventsFor_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QList<KeyStroke>>("strokes");
    QTest::addColumn<std::optional<Events>>("events");

    const QList<KeyStroke> ctrlV{KeyStroke::down(vk::Control), KeyStroke::down(vk::V),
                                 KeyStroke::up(vk::V), KeyStroke::up(vk::Control)};
    using E = VirtualKeyEvent;
    // Ctrl goes down, and the target learns Control is held before v arrives.
    QTest::newRow("Ctrl+V") << QByteArray("us") << ctrlV
                            << std::optional<Events>(
                                   Events{E::key(KEY_LEFTCTRL, true), E::modifiers(ControlMask, 0),
                                          E::key(KEY_V, true), E::key(KEY_V, false),
                                          E::key(KEY_LEFTCTRL, false), E::modifiers(0, 0)});
    // v is only in the second layout: the keyboard switches to it for v and back at the end.
    QTest::newRow("Ctrl+V, v in the second layout")
        << QByteArray("ru,us") << ctrlV
        << std::optional<Events>(Events{E::key(KEY_LEFTCTRL, true), E::modifiers(ControlMask, 0),
                                        E::modifiers(ControlMask, 1), E::key(KEY_V, true),
                                        E::key(KEY_V, false), E::key(KEY_LEFTCTRL, false),
                                        E::modifiers(0, 1), E::modifiers(0, 0)});
    // A key missing from the keymap sends nothing at all, not even the keys before it.
    QTest::newRow("no v") << QByteArray("ru") << ctrlV << std::optional<Events>();
}

void TestWaylandKeymap::eventsFor()
{
    QFETCH(QByteArray, layout);
    QFETCH(QList<KeyStroke>, strokes);
    QFETCH(std::optional<Events>, events);

    QCOMPARE(keymapOf(layout).eventsFor(strokes), events);
}

void TestWaylandKeymap::keymapTextRoundTrips()
{
    // The text uploaded to the compositor is the whole keymap: read back, it has the keys.
    const std::optional<WaylandKeymap> uploaded =
        WaylandKeymap::fromText(keymapOf("us", "dvorak").text());
    QVERIFY(uploaded);
    QVERIFY(uploaded->hasPasteKeys());
    QCOMPARE(uploaded->keyFor(vk::V)->code, std::uint32_t{KEY_DOT});
}

QTEST_GUILESS_MAIN(TestWaylandKeymap)
#include "tst_waylandkeymap.moc"
