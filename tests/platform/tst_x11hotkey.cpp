// The X11 global hot keys on a real X session (Xvfb, openbox, trayer). This program registers
// keys as Hanapot does, presses them with xdotool, and plays the other programs of the desktop
// with an X connection of its own: one that holds a key first, or that checks which keys are
// still grabbed by trying to grab them itself.

#include "core/shortcut.h"
#include "e2e/e2esupport.h"
#include "platform/globalhotkeys.h"
#include "platform/x11/x11globalhotkeys.h"
#include "platform/x11/x11keysyms.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;
using hanapot::e2e::pressKeys;
using hanapot::e2e::waitFor;
using hanapot::platform::GlobalHotKeys;
namespace x11 = hanapot::platform::x11;

namespace {

// The id the program registers its hot key under, and one for a second key that tells when the
// events before it have all been seen.
constexpr int HotKeyId = 0xC0DE;
constexpr int MarkerId = 0xC0DF;

constexpr HotKeyArgs ShiftCtrlB{0x42, MOD_SHIFT | MOD_CONTROL};
constexpr HotKeyArgs ShiftAltF11{0x7A, MOD_SHIFT | MOD_ALT};
constexpr HotKeyArgs ShiftCtrlZ{0x5A, MOD_SHIFT | MOD_CONTROL};

// Generous: the tests also run under the sanitizers.
constexpr int WaitMs = 20000;

struct Disconnect final {
    void operator()(xcb_connection_t *connection) const noexcept { xcb_disconnect(connection); }
};

// Another program on the same display.
class OtherClient final {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection.get()) != 0)
            return;
        const xcb_screen_iterator_t screens =
            xcb_setup_roots_iterator(xcb_get_setup(m_connection.get()));
        if (screens.rem > 0)
            m_root = screens.data->root;
    }

    bool isValid() const
    {
        return xcb_connection_has_error(m_connection.get()) == 0 && m_root != XCB_WINDOW_NONE;
    }

    xcb_connection_t *get() const { return m_connection.get(); }

    std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t keysym) const
    {
        const x11::KeySymbols symbols(xcb_key_symbols_alloc(get()));
        return symbols ? x11::keycodesFor(symbols.get(), keysym) : std::vector<xcb_keycode_t>{};
    }

    // The modifier bit of the NumLock key; 0 when the map has it on none.
    std::uint16_t numLockMask() const
    {
        const x11::Malloced<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(get(), xcb_get_modifier_mapping(get()), nullptr));
        const std::vector<xcb_keycode_t> numLock = keycodesOf(XK_Num_Lock);
        if (!mapping || numLock.empty())
            return 0;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        for (int row = 0; row < 8; ++row) {
            for (int i = 0; i < mapping->keycodes_per_modifier; ++i) {
                if (codes[row * mapping->keycodes_per_modifier + i] == numLock.front())
                    return static_cast<std::uint16_t>(1U << row);
            }
        }
        return 0;
    }

    // The modifiers and locks in effect now.
    std::uint16_t modifierState() const
    {
        const x11::Malloced<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(get(), xcb_query_pointer(get(), m_root), nullptr));
        return pointer ? static_cast<std::uint16_t>(pointer->mask & 0xFF) : 0;
    }

    // The combinations of modifiers a hot key is grabbed with: its own, with CapsLock, NumLock
    // and both.
    std::vector<std::uint16_t> variants(std::uint16_t modifiers) const
    {
        const std::uint16_t lock = XCB_MOD_MASK_LOCK;
        const std::uint16_t num = numLockMask();
        std::vector<std::uint16_t> all{modifiers, static_cast<std::uint16_t>(modifiers | lock)};
        if (num != 0) {
            all.push_back(static_cast<std::uint16_t>(modifiers | num));
            all.push_back(static_cast<std::uint16_t>(modifiers | lock | num));
        }
        return all;
    }

    bool grab(xcb_keycode_t code, std::uint16_t modifiers) const
    {
        const x11::Malloced<xcb_generic_error_t> error(xcb_request_check(
            get(), xcb_grab_key_checked(get(), 0, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC)));
        return !error;
    }

    void ungrab(xcb_keycode_t code, std::uint16_t modifiers) const
    {
        xcb_ungrab_key(get(), code, m_root, modifiers);
        sync();
    }

    void ungrabAll() const
    {
        xcb_ungrab_key(get(), XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        sync();
    }

    // How many of the key's grab variants (on every keycode of its keysym) another program could
    // take now. Whatever it takes, it gives back at once.
    int freeVariants(xcb_keysym_t keysym, std::uint16_t modifiers) const
    {
        int free = 0;
        for (const xcb_keycode_t code : keycodesOf(keysym)) {
            for (const std::uint16_t variant : variants(modifiers)) {
                if (grab(code, variant)) {
                    ++free;
                    ungrab(code, variant);
                }
            }
        }
        return free;
    }
    int variantCount(xcb_keysym_t keysym, std::uint16_t modifiers) const
    {
        return static_cast<int>(keycodesOf(keysym).size() * variants(modifiers).size());
    }

    // Grabs the key in all its variants and keeps it, as a program that uses it would.
    bool holdKey(xcb_keysym_t keysym, std::uint16_t modifiers) const
    {
        bool all = !keycodesOf(keysym).empty();
        for (const xcb_keycode_t code : keycodesOf(keysym)) {
            for (const std::uint16_t variant : variants(modifiers))
                all = grab(code, variant) && all;
        }
        return all;
    }

    // Waits until a press of `code` reached this client through one of its grabs.
    bool waitForPress(xcb_keycode_t code)
    {
        return waitFor(
            [this, code] {
                while (const x11::Malloced<xcb_generic_event_t> event{xcb_poll_for_event(get())}) {
                    if ((event->response_type & 0x7F) == XCB_KEY_PRESS &&
                        reinterpret_cast<const xcb_key_press_event_t *>(event.get())->detail ==
                            code)
                        return true;
                }
                return false;
            },
            WaitMs);
    }

    // A round trip: everything sent before has been done by the server.
    void sync() const
    {
        const x11::Malloced<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(get(), xcb_get_input_focus(get()), nullptr));
    }

    // The keysyms of one keycode, as the core keyboard map has them.
    std::vector<xcb_keysym_t> keysymsOf(xcb_keycode_t code, int &perKeycode) const
    {
        const x11::Malloced<xcb_get_keyboard_mapping_reply_t> mapping(
            xcb_get_keyboard_mapping_reply(get(), xcb_get_keyboard_mapping(get(), code, 1),
                                           nullptr));
        if (!mapping)
            return {};
        perKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        return {syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get())};
    }

    // A keycode whose key gives nothing.
    std::optional<xcb_keycode_t> unusedKeycode() const
    {
        const xcb_setup_t *setup = xcb_get_setup(get());
        for (int code = setup->max_keycode; code >= setup->min_keycode; --code) {
            int perKeycode = 0;
            const std::vector<xcb_keysym_t> syms =
                keysymsOf(static_cast<xcb_keycode_t>(code), perKeycode);
            if (!syms.empty() && std::all_of(syms.begin(), syms.end(),
                                             [](xcb_keysym_t s) { return s == XCB_NO_SYMBOL; }))
                return static_cast<xcb_keycode_t>(code);
        }
        return std::nullopt;
    }

    bool setKeysyms(xcb_keycode_t code, int perKeycode, const std::vector<xcb_keysym_t> &syms)
    {
        const x11::Malloced<xcb_generic_error_t> error(xcb_request_check(
            get(), xcb_change_keyboard_mapping_checked(
                       get(), 1, code, static_cast<std::uint8_t>(perKeycode), syms.data())));
        return !error;
    }

    // The modifier map: eight rows (Shift, Lock, Control, Mod1 ... Mod5) of keycodes.
    std::vector<xcb_keycode_t> modifierMap(int &perModifier) const
    {
        const x11::Malloced<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(get(), xcb_get_modifier_mapping(get()), nullptr));
        if (!mapping)
            return {};
        perModifier = mapping->keycodes_per_modifier;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        return {codes, codes + 8 * perModifier};
    }

    bool setModifierMap(int perModifier, const std::vector<xcb_keycode_t> &codes) const
    {
        const x11::Malloced<xcb_set_modifier_mapping_reply_t> reply(xcb_set_modifier_mapping_reply(
            get(),
            xcb_set_modifier_mapping(get(), static_cast<std::uint8_t>(perModifier), codes.data()),
            nullptr));
        return reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
    }

    // True while another client holds the grab: this one cannot have it.
    bool heldElsewhere(xcb_keycode_t code, std::uint16_t modifiers) const
    {
        if (!grab(code, modifiers))
            return true;
        ungrab(code, modifiers);
        return false;
    }

private:
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Counts the presses of a key that reach the root window through our grabs, repeats and all, as
// Qt's connection receives them.
class RootKeyPresses final : public QAbstractNativeEventFilter {
public:
    explicit RootKeyPresses(xcb_keycode_t code) : m_code(code)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    RootKeyPresses(const RootKeyPresses &) = delete;
    RootKeyPresses &operator=(const RootKeyPresses &) = delete;
    ~RootKeyPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    int count() const { return m_count; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_KEY_PRESS &&
            static_cast<const xcb_key_press_event_t *>(message)->detail == m_code)
            ++m_count;
        return false;
    }

private:
    xcb_keycode_t m_code;
    int m_count = 0;
};

std::uint16_t xModifiers(const HotKeyArgs &args)
{
    // Alt is Mod1 on the session's keyboard.
    return x11::ModifierMasks{}.fromHotKey(args.modifiers);
}

xcb_keysym_t keysymOf(const HotKeyArgs &args)
{
    return x11::keysymForVirtualKey(args.key).value_or(XCB_NO_SYMBOL);
}

bool runXdotool(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

} // namespace

class TestX11HotKey final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pressReportsTheIdOnce();
    void reportComesOnceTheEventIsHandled();
    void heldKeyReportsItsFirstPressOnly();
    void lockKeysDoNotStopTheKey_data();
    void lockKeysDoNotStopTheKey();
    void keyHeldByAnotherProgramIsNotRegistered_data();
    void keyHeldByAnotherProgramIsNotRegistered();
    void keyWithoutAKeycodeIsNotRegistered_data();
    void keyWithoutAKeycodeIsNotRegistered();
    void releasedKeyGoesToOthers_data();
    void releasedKeyGoesToOthers();
    void registeringAnotherKeyUnderTheIdFreesTheFirst();
    void keyFollowsAChangeOfTheKeyboardMap();
    void locksFollowAChangeOfTheModifierMap();
    void everyKeyAShortcutNamesCanBeRegistered();

private:
    int reports(int id) const;
    // Presses the marker key and waits for its report: every key event before it has been
    // handled by then, and whatever it was to report has been reported.
    bool settle();
    bool setLock(const char *keyName, std::uint16_t mask, bool on);

    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    std::unique_ptr<QSignalSpy> m_spy;
    std::unique_ptr<OtherClient> m_other;
};

void TestX11HotKey::initTestCase()
{
    const QStringList missing = e2e::missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    m_hotKeys = platform::createGlobalHotKeys();
    QVERIFY(dynamic_cast<x11::X11GlobalHotKeys *>(m_hotKeys.get()) != nullptr);
    m_spy = std::make_unique<QSignalSpy>(m_hotKeys.get(), &GlobalHotKeys::activated);
    m_other = std::make_unique<OtherClient>();
    QVERIFY(m_other->isValid());
    QVERIFY(m_other->numLockMask() != 0);
    QVERIFY(m_hotKeys->registerHotKey(MarkerId, ShiftCtrlZ));
}

void TestX11HotKey::init()
{
    // Every warning a test expects, it names.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    m_spy->clear();
}

void TestX11HotKey::cleanup()
{
    // The session is shared with the tests that follow: no lock left on, no key of ours or of
    // the other program left grabbed.
    QVERIFY(setLock("Caps_Lock", XCB_MOD_MASK_LOCK, false));
    QVERIFY(setLock("Num_Lock", m_other->numLockMask(), false));
    m_hotKeys->unregisterHotKey(HotKeyId);
    m_other->ungrabAll();
}

void TestX11HotKey::cleanupTestCase()
{
    m_spy.reset();
    m_hotKeys.reset();
    // Destroying the object lets go of the marker key too.
    if (m_other)
        QCOMPARE(m_other->freeVariants(keysymOf(ShiftCtrlZ), xModifiers(ShiftCtrlZ)),
                 m_other->variantCount(keysymOf(ShiftCtrlZ), xModifiers(ShiftCtrlZ)));
}

int TestX11HotKey::reports(int id) const
{
    int count = 0;
    for (const QList<QVariant> &signal : *m_spy)
        count += signal.at(0).toInt() == id ? 1 : 0;
    return count;
}

bool TestX11HotKey::settle()
{
    const int before = reports(MarkerId);
    return pressKeys(u"shift+ctrl+z"_s) &&
           waitFor([&] { return reports(MarkerId) > before; }, WaitMs);
}

bool TestX11HotKey::setLock(const char *keyName, std::uint16_t mask, bool on)
{
    const auto isOn = [this, mask] { return (m_other->modifierState() & mask) != 0; };
    if (isOn() == on)
        return true;
    return pressKeys(QString::fromLatin1(keyName)) && waitFor([&] { return isOn() == on; }, WaitMs);
}

void TestX11HotKey::pressReportsTheIdOnce()
{
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) > 0; }, WaitMs));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 1);

    // The same letter with other modifiers is not the hot key.
    QVERIFY(pressKeys(u"ctrl+b shift+b b shift+ctrl+alt+b"_s));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 1);
}

void TestX11HotKey::reportComesOnceTheEventIsHandled()
{
    // The program answers the report by opening a menu, which runs an event loop of its own: the
    // report must not come while the press is still being handed round. A filter installed before
    // the hot keys' one is called after it, so it has seen the press only if the report came
    // later.
    const xcb_keycode_t b = m_other->keycodesOf(keysymOf(ShiftCtrlB)).front();
    RootKeyPresses presses(b);
    std::unique_ptr<GlobalHotKeys> hotKeys = platform::createGlobalHotKeys();
    std::optional<int> seenAtReport;
    connect(hotKeys.get(), &GlobalHotKeys::activated, this,
            [&](int id) { seenAtReport = id == HotKeyId ? presses.count() : -1; });
    QVERIFY(hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return seenAtReport.has_value(); }, WaitMs));
    QCOMPARE(*seenAtReport, 1);
}

void TestX11HotKey::heldKeyReportsItsFirstPressOnly()
{
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    const xcb_keycode_t b = m_other->keycodesOf(keysymOf(ShiftCtrlB)).front();
    RootKeyPresses presses(b);
    // Held for longer than the server waits before it repeats a key (660 ms at first).
    QVERIFY(runXdotool({u"keydown"_s, u"shift+ctrl+b"_s, u"sleep"_s, u"1.5"_s, u"keyup"_s, u"b"_s,
                        u"keyup"_s, u"shift+ctrl"_s}));
    QVERIFY(settle());
    QVERIFY2(presses.count() > 1, "the server did not repeat the key");
    QCOMPARE(reports(HotKeyId), 1);

    // Let go of, it reports its next press.
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 2);
}

void TestX11HotKey::lockKeysDoNotStopTheKey_data()
{
    QTest::addColumn<bool>("capsLock");
    QTest::addColumn<bool>("numLock");
    QTest::newRow("CapsLock on") << true << false;
    QTest::newRow("NumLock on") << false << true;
    QTest::newRow("both on") << true << true;
}

void TestX11HotKey::lockKeysDoNotStopTheKey()
{
    QFETCH(bool, capsLock);
    QFETCH(bool, numLock);

    QVERIFY(setLock("Caps_Lock", XCB_MOD_MASK_LOCK, capsLock));
    QVERIFY(setLock("Num_Lock", m_other->numLockMask(), numLock));
    // Registered while the locks are on, and pressed so.
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 1; }, WaitMs));

    // The locks going off while it is registered changes nothing either.
    QVERIFY(setLock("Caps_Lock", XCB_MOD_MASK_LOCK, false));
    QVERIFY(setLock("Num_Lock", m_other->numLockMask(), false));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 2; }, WaitMs));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 2);
}

void TestX11HotKey::keyHeldByAnotherProgramIsNotRegistered_data()
{
    // Which of the key's variants the other program holds: with Shift+Ctrl alone, or only with a
    // lock on, which would leave a hot key that works while NumLock is off.
    QTest::addColumn<bool>("withCapsLock");
    QTest::addColumn<bool>("withNumLock");
    QTest::newRow("the key itself") << false << false;
    QTest::newRow("the key with NumLock") << false << true;
    QTest::newRow("the key with CapsLock and NumLock") << true << true;
}

void TestX11HotKey::keyHeldByAnotherProgramIsNotRegistered()
{
    QFETCH(bool, withCapsLock);
    QFETCH(bool, withNumLock);

    const xcb_keysym_t b = keysymOf(ShiftCtrlB);
    const std::uint16_t modifiers = xModifiers(ShiftCtrlB);
    std::uint16_t held = modifiers;
    if (withCapsLock)
        held |= XCB_MOD_MASK_LOCK;
    if (withNumLock)
        held |= m_other->numLockMask();
    const std::vector<xcb_keycode_t> codes = m_other->keycodesOf(b);
    QVERIFY(!codes.empty());
    QVERIFY(m_other->grab(codes.front(), held));

    QTest::ignoreMessage(QtWarningMsg,
                         "Hanapot: the hot key Shift+Ctrl+B is not available: another program "
                         "holds it");
    QVERIFY(!m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));

    // Nothing of it stays with us: the other program can have every other variant as well.
    m_other->ungrab(codes.front(), held);
    QCOMPARE(m_other->freeVariants(b, modifiers), m_other->variantCount(b, modifiers));
    // Once the other program has let go, the key can be had; the failed attempt left no trace.
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QCOMPARE(m_other->freeVariants(b, modifiers), 0);
}

void TestX11HotKey::keyWithoutAKeycodeIsNotRegistered_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QString>("warning");
    // An unreadable hot-key text in the settings gives the value 0.
    QTest::newRow("no key") << 0U
                            << u"Hanapot: the hot key (none) is not available: no key is set"_s;
    QTest::newRow("a code of no key") << 0x07U
                                      << u"Hanapot: the hot key (virtual key 0x07) is not "
                                         u"available: X11 has no such key"_s;
    QTest::newRow("a code beyond the byte") << 0x142U
                                            << u"Hanapot: the hot key (virtual key 0x142) is not "
                                               u"available: X11 has no such key"_s;
}

void TestX11HotKey::keyWithoutAKeycodeIsNotRegistered()
{
    QFETCH(quint32, key);
    QFETCH(QString, warning);

    // Registered under the id before: the failed registration leaves the id without a key.
    const xcb_keysym_t b = keysymOf(ShiftCtrlB);
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!m_hotKeys->registerHotKey(HotKeyId, HotKeyArgs{key, MOD_SHIFT | MOD_CONTROL}));
    QCOMPARE(m_other->freeVariants(b, xModifiers(ShiftCtrlB)),
             m_other->variantCount(b, xModifiers(ShiftCtrlB)));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 0);
}

void TestX11HotKey::releasedKeyGoesToOthers_data()
{
    QTest::addColumn<bool>("destroyed"); // the object goes rather than the key unregistered
    QTest::newRow("unregistered") << false;
    QTest::newRow("hot keys destroyed") << true;
}

void TestX11HotKey::releasedKeyGoesToOthers()
{
    QFETCH(bool, destroyed);

    const xcb_keysym_t b = keysymOf(ShiftCtrlB);
    const std::uint16_t modifiers = xModifiers(ShiftCtrlB);
    if (destroyed) {
        std::unique_ptr<GlobalHotKeys> second = platform::createGlobalHotKeys();
        QVERIFY(second->registerHotKey(HotKeyId, ShiftCtrlB));
        QCOMPARE(m_other->freeVariants(b, modifiers), 0);
        second.reset();
    } else {
        QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
        QCOMPARE(m_other->freeVariants(b, modifiers), 0);
        m_hotKeys->unregisterHotKey(HotKeyId);
    }

    // The other program gets the key, and the press goes to it, not to us.
    QVERIFY(m_other->holdKey(b, modifiers));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(m_other->waitForPress(m_other->keycodesOf(b).front()));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 0);

    // Unregistering what is not registered does nothing.
    m_hotKeys->unregisterHotKey(HotKeyId);
}

void TestX11HotKey::registeringAnotherKeyUnderTheIdFreesTheFirst()
{
    const xcb_keysym_t b = keysymOf(ShiftCtrlB);
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftAltF11));
    QCOMPARE(m_other->freeVariants(b, xModifiers(ShiftCtrlB)),
             m_other->variantCount(b, xModifiers(ShiftCtrlB)));
    QCOMPARE(m_other->freeVariants(keysymOf(ShiftAltF11), xModifiers(ShiftAltF11)), 0);

    QVERIFY(pressKeys(u"shift+ctrl+b shift+alt+F11"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 1; }, WaitMs));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 1);
    // The one press reported was the new key's: the old one went to nobody.
    m_spy->clear();
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 0);

    // The same key again under the same id stays one registration.
    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftAltF11));
    QVERIFY(pressKeys(u"shift+alt+F11"_s));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 1);
}

void TestX11HotKey::keyFollowsAChangeOfTheKeyboardMap()
{
    const xcb_keysym_t b = keysymOf(ShiftCtrlB);
    const std::uint16_t modifiers = xModifiers(ShiftCtrlB);
    const std::vector<xcb_keycode_t> codes = m_other->keycodesOf(b);
    QCOMPARE(codes.size(), std::size_t{1});
    const xcb_keycode_t home = codes.front();
    const std::optional<xcb_keycode_t> spare = m_other->unusedKeycode();
    QVERIFY(spare);
    int perKeycode = 0;
    const std::vector<xcb_keysym_t> bSyms = m_other->keysymsOf(home, perKeycode);
    int sparePerKeycode = 0;
    const std::vector<xcb_keysym_t> spareSyms = m_other->keysymsOf(*spare, sparePerKeycode);
    QCOMPARE(sparePerKeycode, perKeycode);
    const std::vector<xcb_keysym_t> nothing(bSyms.size(), XCB_NO_SYMBOL);

    // The map goes back as it was whatever becomes of the test.
    struct Restore final {
        OtherClient &other;
        xcb_keycode_t home, spare;
        int perKeycode;
        std::vector<xcb_keysym_t> homeSyms, spareSyms;
        ~Restore()
        {
            other.setKeysyms(spare, perKeycode, spareSyms);
            other.setKeysyms(home, perKeycode, homeSyms);
        }
    } restore{*m_other, home, *spare, perKeycode, bSyms, spareSyms};

    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    // The B moves to a key that had nothing, as a new keyboard layout may move it.
    QVERIFY(m_other->setKeysyms(*spare, perKeycode, bSyms));
    QVERIFY(m_other->setKeysyms(home, perKeycode, nothing));
    QCOMPARE(m_other->keycodesOf(b), std::vector<xcb_keycode_t>{*spare});
    // The old key is let go of once the new one is grabbed; the other program sees it free.
    QVERIFY(waitFor(
        [&] {
            const bool free = m_other->grab(home, modifiers);
            if (free)
                m_other->ungrab(home, modifiers);
            return free;
        },
        WaitMs));
    QCOMPARE(m_other->freeVariants(b, modifiers), 0);
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 1; }, WaitMs));

    // And back.
    QVERIFY(m_other->setKeysyms(*spare, perKeycode, spareSyms));
    QVERIFY(m_other->setKeysyms(home, perKeycode, bSyms));
    QVERIFY(waitFor(
        [&] {
            const bool free = m_other->grab(*spare, modifiers);
            if (free)
                m_other->ungrab(*spare, modifiers);
            return free;
        },
        WaitMs));
    QCOMPARE(m_other->freeVariants(b, modifiers), 0);
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 2; }, WaitMs));
    QVERIFY(settle());
    QCOMPARE(reports(HotKeyId), 2);
}

void TestX11HotKey::locksFollowAChangeOfTheModifierMap()
{
    const xcb_keycode_t b = m_other->keycodesOf(keysymOf(ShiftCtrlB)).front();
    const std::uint16_t modifiers = xModifiers(ShiftCtrlB);
    const std::uint16_t mod2 = XCB_MOD_MASK_2;
    const std::uint16_t mod3 = XCB_MOD_MASK_3;
    QCOMPARE(m_other->numLockMask(), mod2);
    int perModifier = 0;
    const std::vector<xcb_keycode_t> original = m_other->modifierMap(perModifier);
    QVERIFY(!original.empty());
    // Mod2 and Mod3 are rows 4 and 5; Mod3 is empty on this keyboard.
    const auto row = [perModifier](std::vector<xcb_keycode_t> &map, int index) {
        return map.begin() + index * perModifier;
    };
    std::vector<xcb_keycode_t> moved = original;
    QVERIFY(std::all_of(row(moved, 5), row(moved, 6), [](xcb_keycode_t c) { return c == 0; }));
    std::copy(row(moved, 4), row(moved, 5), row(moved, 5));
    std::fill(row(moved, 4), row(moved, 5), xcb_keycode_t{0});

    struct Restore final {
        OtherClient &other;
        int perModifier;
        std::vector<xcb_keycode_t> map;
        ~Restore() { other.setModifierMap(perModifier, map); }
    } restore{*m_other, perModifier, original};

    QVERIFY(m_hotKeys->registerHotKey(HotKeyId, ShiftCtrlB));
    QVERIFY(m_other->heldElsewhere(b, modifiers | mod2));
    // NumLock moves to Mod3: the key is grabbed with it there, and no longer with Mod2.
    QVERIFY(m_other->setModifierMap(perModifier, moved));
    QCOMPARE(m_other->numLockMask(), mod3);
    QVERIFY(waitFor([&] { return m_other->heldElsewhere(b, modifiers | mod3); }, WaitMs));
    QVERIFY(m_other->heldElsewhere(b, modifiers | mod3 | XCB_MOD_MASK_LOCK));
    QVERIFY(!m_other->heldElsewhere(b, modifiers | mod2));
    QVERIFY(setLock("Num_Lock", mod3, true));
    QVERIFY(pressKeys(u"shift+ctrl+b"_s));
    QVERIFY(waitFor([&] { return reports(HotKeyId) == 1; }, WaitMs));
    QVERIFY(setLock("Num_Lock", mod3, false));

    // And back, for the tests that follow.
    QVERIFY(m_other->setModifierMap(perModifier, original));
    QVERIFY(waitFor([&] { return m_other->heldElsewhere(b, modifiers | mod2); }, WaitMs));
    QVERIFY(!m_other->heldElsewhere(b, modifiers | mod3));
}

void TestX11HotKey::everyKeyAShortcutNamesCanBeRegistered()
{
    // With all three modifiers, so that no binding of the window manager stands in the way.
    const auto registers = [this](quint32 key) {
        const HotKeyArgs args{key, MOD_SHIFT | MOD_CONTROL | MOD_ALT};
        const xcb_keysym_t keysym = keysymOf(args);
        const bool registered = m_hotKeys->registerHotKey(HotKeyId, args) &&
                                m_other->freeVariants(keysym, xModifiers(args)) == 0;
        m_hotKeys->unregisterHotKey(HotKeyId);
        return registered && m_other->freeVariants(keysym, xModifiers(args)) ==
                                 m_other->variantCount(keysym, xModifiers(args));
    };
    std::vector<quint32> missing;
    for (quint32 key = 1; key <= 0xFF; ++key) {
        const QString name = keyName(int(key));
        if (name.isEmpty())
            continue;
        if (x11::hotKeyKeycodes(x11::ServerKeyboardMap(m_other->get()), key).empty()) {
            missing.push_back(key);
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(u"Hanapot: the hot key Shift+Ctrl+Alt+"_s + name +
                                            u" is not available: the keyboard has "
                                            u"no such key"_s));
            QVERIFY2(!m_hotKeys->registerHotKey(HotKeyId,
                                                HotKeyArgs{key, MOD_SHIFT | MOD_CONTROL | MOD_ALT}),
                     qPrintable(name));
            continue;
        }
        QVERIFY2(registers(key), qPrintable(name));
    }
    // A US keyboard map of today gives the keys beyond F12 to other symbols (XF86Tools and the
    // like); a map that has them gives them their own. And the keys of a Japanese keyboard that
    // a US one types only with Shift are not on it. Only those may be missing.
    for (const quint32 key : missing)
        QVERIFY2((key >= 0x7C && key <= 0x87) || key == quint32(KeyAt) ||
                     key == quint32(KeyColon) || key == quint32(KeyCircumflex),
                 qPrintable(keyName(int(key))));

    // The first and the last of them, put on a key that had nothing. Few changes of the map: a
    // burst of them stalls the window manager, which grabs its keys afresh at each.
    const std::optional<xcb_keycode_t> spare = m_other->unusedKeycode();
    QVERIFY(spare);
    int perKeycode = 0;
    const std::vector<xcb_keysym_t> spareSyms = m_other->keysymsOf(*spare, perKeycode);
    struct Restore final {
        OtherClient &other;
        xcb_keycode_t spare;
        int perKeycode;
        std::vector<xcb_keysym_t> syms;
        ~Restore() { other.setKeysyms(spare, perKeycode, syms); }
    } restore{*m_other, *spare, perKeycode, spareSyms};
    for (const quint32 key : {0x7CU, 0x87U}) {
        if (std::find(missing.begin(), missing.end(), key) == missing.end())
            continue;
        std::vector<xcb_keysym_t> syms(spareSyms.size(), XCB_NO_SYMBOL);
        syms.front() = keysymOf(HotKeyArgs{key, 0});
        QVERIFY(m_other->setKeysyms(*spare, perKeycode, syms));
        QVERIFY2(registers(key), qPrintable(keyName(int(key))));
    }
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tst_x11hotkey needs an X display: run it under scripts/xsession.sh\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestX11HotKey test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11hotkey.moc"
