// Which session the program runs in: the toolkit's platform decides between Wayland and X11, the
// environment tells an X server of its own from the one inside a Wayland compositor, and names
// the desktop around it.

#include "platform/session.h"

#include <QTest>

using namespace hanapot::platform;
using namespace Qt::Literals::StringLiterals;

// Registers these types with Qt's meta-type system so they can serve as QTest data columns.
Q_DECLARE_METATYPE(hanapot::platform::SessionEnvironment)
Q_DECLARE_METATYPE(hanapot::platform::SessionKind)
Q_DECLARE_METATYPE(hanapot::platform::Desktop)

class TestSession final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifiesTheSession_data();
    void classifiesTheSession();
    void describesTheSession();
};

void TestSession::classifiesTheSession_data()
{
    QTest::addColumn<SessionEnvironment>("environment");
    QTest::addColumn<SessionKind>("kind");
    QTest::addColumn<Desktop>("desktop");

    // Fills the four common fields. swaySocket, hyprlandSignature and forcedKind keep their
    // defaults unless a row sets them.
    const auto env = [](const QString &platform, const QString &waylandDisplay,
                        const QString &sessionType, const QString &currentDesktop) {
        SessionEnvironment environment;
        environment.platformName = platform;
        environment.waylandDisplay = waylandDisplay;
        environment.sessionType = sessionType;
        environment.currentDesktop = currentDesktop;
        return environment;
    };

    QTest::newRow("X11, no desktop named")
        << env(u"xcb"_s, {}, u"x11"_s, {}) << SessionKind::X11 << Desktop::Unknown;
    QTest::newRow("X11 under KDE")
        << env(u"xcb"_s, {}, u"x11"_s, u"KDE"_s) << SessionKind::X11 << Desktop::Kde;
    // A login over ssh or a bare X server sets no session type.
    QTest::newRow("X11 without session type")
        << env(u"xcb"_s, {}, {}, {}) << SessionKind::X11 << Desktop::Unknown;
    QTest::newRow("native Wayland, GNOME")
        << env(u"wayland"_s, u"wayland-0"_s, u"wayland"_s, u"GNOME"_s) << SessionKind::Wayland
        << Desktop::Gnome;
    QTest::newRow("native Wayland through the EGL plug-in")
        << env(u"wayland-egl"_s, u"wayland-0"_s, u"wayland"_s, u"KDE"_s) << SessionKind::Wayland
        << Desktop::Kde;
    // The toolkit found the compositor's default socket although WAYLAND_DISPLAY is unset.
    QTest::newRow("native Wayland, no socket named")
        << env(u"wayland"_s, {}, {}, u"Hyprland"_s) << SessionKind::Wayland << Desktop::Hyprland;
    // xcb with WAYLAND_DISPLAY set means the X server runs inside a compositor, even without a
    // session type.
    QTest::newRow("XWayland by the socket")
        << env(u"xcb"_s, u"wayland-1"_s, {}, u"sway"_s) << SessionKind::XWayland << Desktop::Sway;
    // Here the session type alone shows XWayland. The desktop list "ubuntu:GNOME" is separated by
    // colons, and GNOME is recognised in it.
    QTest::newRow("XWayland by the session type")
        << env(u"xcb"_s, {}, u"wayland"_s, u"ubuntu:GNOME"_s) << SessionKind::XWayland
        << Desktop::Gnome;
    QTest::newRow("a desktop the program does not know")
        << env(u"wayland"_s, u"wayland-0"_s, u"wayland"_s, u"XFCE"_s) << SessionKind::Wayland
        << Desktop::Unknown;
    // The list is read left to right: Unity is skipped as unknown, and sway is matched before
    // GNOME.
    QTest::newRow("the first desktop known in the list wins")
        << env(u"wayland"_s, u"wayland-0"_s, u"wayland"_s, u"Unity:sway:GNOME"_s)
        << SessionKind::Wayland << Desktop::Sway;
    // The offscreen platform yields no session at all, whatever the Wayland variables say.
    QTest::newRow("offscreen has no desktop")
        << env(u"offscreen"_s, u"wayland-0"_s, u"wayland"_s, u"GNOME"_s) << SessionKind::None
        << Desktop::Unknown;

    // With no session type or desktop named, the sway socket alone names the desktop.
    SessionEnvironment swayByHand = env(u"wayland"_s, u"wayland-1"_s, {}, {});
    swayByHand.swaySocket = u"/run/user/1000/sway-ipc.1000.42.sock"_s;
    QTest::newRow("sway started by hand") << swayByHand << SessionKind::Wayland << Desktop::Sway;
    // Likewise, a Hyprland signature alone names Hyprland.
    SessionEnvironment hyprlandByHand = env(u"wayland"_s, u"wayland-1"_s, {}, {});
    hyprlandByHand.hyprlandSignature = u"abc_123"_s;
    QTest::newRow("Hyprland started by hand")
        << hyprlandByHand << SessionKind::Wayland << Desktop::Hyprland;
    // XDG_CURRENT_DESKTOP is what the user's session says; a nested sway does not override it.
    SessionEnvironment nested = env(u"wayland"_s, u"wayland-1"_s, u"wayland"_s, u"KDE"_s);
    nested.swaySocket = u"/tmp/sway-ipc.sock"_s;
    QTest::newRow("named desktop before the compositor's mark")
        << nested << SessionKind::Wayland << Desktop::Kde;

    // HANAPOT_SESSION lets a test on the offscreen platform see the program as a desktop would.
    SessionEnvironment forcedWayland = env(u"offscreen"_s, {}, {}, u"GNOME"_s);
    // The forced kind overrides the platform. Both "Wayland" and "x11" are accepted, so case does
    // not matter, while the desktop still comes from the list.
    forcedWayland.forcedKind = u"Wayland"_s;
    QTest::newRow("forced Wayland") << forcedWayland << SessionKind::Wayland << Desktop::Gnome;
    SessionEnvironment forcedX11 = env(u"wayland"_s, u"wayland-0"_s, u"wayland"_s, u"sway"_s);
    forcedX11.forcedKind = u"x11"_s;
    QTest::newRow("forced X11") << forcedX11 << SessionKind::X11 << Desktop::Sway;
    // An unrecognised forced kind such as "mir" leaves the ordinary classification in place.
    SessionEnvironment forcedNonsense = env(u"xcb"_s, {}, u"x11"_s, {});
    forcedNonsense.forcedKind = u"mir"_s;
    QTest::newRow("an unknown forced session is ignored")
        << forcedNonsense << SessionKind::X11 << Desktop::Unknown;
}

void TestSession::classifiesTheSession()
{
    QFETCH(SessionEnvironment, environment);
    QFETCH(SessionKind, kind);
    QFETCH(Desktop, desktop);

    // The result depends only on the given SessionEnvironment, so the rows need no real
    // environment variables.
    const Session session = classifySession(environment);
    QCOMPARE(session.kind, kind);
    QCOMPARE(session.desktop, desktop);
}

// The kind is followed by the desktop in parentheses; an unknown desktop leaves the kind alone.
void TestSession::describesTheSession()
{
    QCOMPARE(describeSession({SessionKind::Wayland, Desktop::Sway}), u"Wayland (sway)"_s);
    QCOMPARE(describeSession({SessionKind::XWayland, Desktop::Gnome}), u"XWayland (GNOME)"_s);
    QCOMPARE(describeSession({SessionKind::X11, Desktop::Unknown}), u"X11"_s);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
