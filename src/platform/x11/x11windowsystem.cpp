/*
 * Finds the window a paste should go to on an X display and brings it forward. The constructor
 * widens the root window's event mask to property changes and installs a native event filter, so
 * each change of _NET_ACTIVE_WINDOW that Qt's event loop sees runs followActiveWindow(), which
 * keeps the last active window not belonging to this program in m_lastForeignActive.
 * currentWindow() and previousWindow() read the live state and let acceptsAsPasteTarget() judge
 * each candidate through factsOf(); previousWindow() tries the remembered window, then the
 * stacking list, then the root's children. activate() asks the window manager or sets the focus
 * itself, then polls activeNow() until the focus lies in the window or the time runs out.
 */
#include "x11windowsystem.h"

#include "core/eventloopwait.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

namespace hanapot::platform::x11 {

namespace {

// The program's top-level windows, as far as Qt made them.
QSet<xcb_window_t> qtWindows()
{
    QSet<xcb_window_t> windows;
    const QWindowList all = QGuiApplication::allWindows();
    for (const QWindow *window : all) {
        // winId() would create a native window for one that has none yet.
        if (window->handle() != nullptr)
            windows.insert(static_cast<xcb_window_t>(window->winId()));
    }
    return windows;
}

// Widens the id to the type that the %llx format of the warnings expects.
unsigned long long number(xcb_window_t window)
{
    return window;
}

} // namespace

X11WindowSystem::X11WindowSystem(xcb_connection_t *connection) : m_x(connection)
{
    // With no usable connection nothing is set up: no mask, no filter, and m_lastForeignActive
    // stays none.
    if (!m_x.isUsable())
        return;
    // The root window tells of the active window's changes by property notifications. The event
    // mask is our connection's one for the root window, shared with the toolkit: it is widened,
    // never replaced.
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_get_window_attributes_reply_t> root(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_x.root()), nullptr));
    // If the root's attributes cannot be read, the mask set is property change alone.
    const std::uint32_t mask =
        (root ? root->your_event_mask : 0U) | std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, m_x.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    // Installed once the mask is set, so the first notifications already reach
    // nativeEventFilter(); the destructor removes it again.
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The window active when the program starts is the one it was started from.
    followActiveWindow();
}

X11WindowSystem::~X11WindowSystem()
{
    // The application may already be gone when this object is destroyed; then there is no filter
    // to remove.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool X11WindowSystem::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit of response_type marks an event sent by another client; masking it lets sent
    // property notifications through as well.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    // The widened mask brings notifications for every root property; only _NET_ACTIVE_WINDOW is
    // followed.
    if (notify->window == m_x.root() && notify->atom == m_x.atom(Atom::NetActiveWindow))
        followActiveWindow();
    // The toolkit may want it too.
    return false;
}

void X11WindowSystem::followActiveWindow()
{
    if (!m_x.isUsable())
        return;
    const std::vector<std::uint32_t> active =
        m_x.property32(m_x.root(), m_x.atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
    // An empty reply, None or one of our windows leaves the remembered window in place, so
    // activating our own window keeps pointing at the one the user came from.
    if (active.empty() || active.front() == XCB_WINDOW_NONE || isOurs(active.front()))
        return;
    m_lastForeignActive = active.front();
}

bool X11WindowSystem::isOurs(xcb_window_t window) const
{
    if (qtWindows().contains(window))
        return true;
    // A window Qt did not make still counts as ours when its _NET_WM_PID matches this process; a
    // window without the property never does.
    const std::vector<std::uint32_t> pid =
        m_x.property32(window, m_x.atom(Atom::NetWmPid), XCB_ATOM_CARDINAL);
    return !pid.empty() && pid.front() == QCoreApplication::applicationPid();
}

std::vector<xcb_window_t> X11WindowSystem::stackingTopDown() const
{
    // Empty when the window manager keeps no such list; previousWindow() then turns to the root's
    // children.
    std::vector<std::uint32_t> stacking =
        m_x.property32(m_x.root(), m_x.atom(Atom::NetClientListStacking), XCB_ATOM_WINDOW);
    // The list runs bottom to top.
    std::reverse(stacking.begin(), stacking.end());
    return stacking;
}

std::vector<xcb_window_t> X11WindowSystem::rootChildrenTopDown() const
{
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_window_t> topDown;
    // Children come bottom to top. A window manager that reparents puts a frame here, and the
    // client (the window with WM_STATE) inside it.
    for (int i = count - 1; i >= 0; --i) {
        const xcb_window_t child = children[i];
        const Malloced<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr));
        // Override-redirect windows, such as menus and tooltips, are outside the window manager's
        // control and are passed over, as are windows whose attributes cannot be read.
        if (!attributes || attributes->override_redirect != 0)
            continue;
        xcb_window_t client = child;
        // A child without WM_STATE is taken as a frame: the topmost grandchild that has WM_STATE
        // is used instead, and if none has it the frame itself stays.
        if (m_x.property32(child, m_x.atom(Atom::WmState), m_x.atom(Atom::WmState)).empty()) {
            const Malloced<xcb_query_tree_reply_t> inner(
                xcb_query_tree_reply(c, xcb_query_tree(c, child), nullptr));
            if (inner) {
                const xcb_window_t *grandChildren = xcb_query_tree_children(inner.get());
                const int n = xcb_query_tree_children_length(inner.get());
                for (int k = n - 1; k >= 0; --k) {
                    if (!m_x.property32(grandChildren[k], m_x.atom(Atom::WmState),
                                        m_x.atom(Atom::WmState))
                             .empty()) {
                        client = grandChildren[k];
                        break;
                    }
                }
            }
        }
        // The children are walked from the end, so the result runs topmost first.
        topDown.push_back(client);
    }
    return topDown;
}

WindowFacts X11WindowSystem::factsOf(xcb_window_t window,
                                     const QSet<xcb_window_t> &ownWindows) const
{
    WindowFacts facts;
    facts.window = window;
    xcb_connection_t *c = m_x.get();
    // One round trip for all four questions.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto pidCookie =
        m_x.requestProperty32(window, m_x.atom(Atom::NetWmPid), XCB_ATOM_CARDINAL);
    const auto typeCookie =
        m_x.requestProperty32(window, m_x.atom(Atom::NetWmWindowType), XCB_ATOM_ATOM);
    const auto stateCookie =
        m_x.requestProperty32(window, m_x.atom(Atom::NetWmState), XCB_ATOM_ATOM);
    const Malloced<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const std::vector<std::uint32_t> pid = m_x.property32(pidCookie);
    const std::vector<std::uint32_t> types = m_x.property32(typeCookie);
    const std::vector<std::uint32_t> states = m_x.property32(stateCookie);

    // `ownWindows` is passed in so that a scan over many candidates asks Qt for its window list
    // only once.
    facts.ours = ownWindows.contains(window) ||
                 (!pid.empty() && pid.front() == QCoreApplication::applicationPid());
    // Viewable means mapped with every ancestor mapped; an input-only window never counts as
    // viewable.
    facts.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                     attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
    const auto has = [](const std::vector<std::uint32_t> &atoms, xcb_atom_t atom) {
        return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    };
    facts.minimised = has(states, m_x.atom(Atom::NetWmStateHidden));
    // A window listing both the above and the below state is taken as above.
    facts.layer = has(states, m_x.atom(Atom::NetWmStateAbove))   ? WindowLayer::Above
                  : has(states, m_x.atom(Atom::NetWmStateBelow)) ? WindowLayer::Below
                                                                 : WindowLayer::Normal;
    // The first type the window names that we know; a window that names none is a normal one.
    facts.role = types.empty() ? WindowRole::Normal : WindowRole::Other;
    // E.g. types [X, DIALOG, NORMAL] with X unknown: X is skipped by continue, DIALOG sets Dialog
    // and the loop breaks, so NORMAL is never looked at; a list of unknown types only leaves
    // Other.
    for (const std::uint32_t type : types) {
        if (type == m_x.atom(Atom::NetWmWindowTypeNormal))
            facts.role = WindowRole::Normal;
        else if (type == m_x.atom(Atom::NetWmWindowTypeDialog))
            facts.role = WindowRole::Dialog;
        else if (type == m_x.atom(Atom::NetWmWindowTypeDock))
            facts.role = WindowRole::Dock;
        else if (type == m_x.atom(Atom::NetWmWindowTypeDesktop))
            facts.role = WindowRole::Desktop;
        else
            continue;
        break;
    }
    return facts;
}

std::optional<NativeWindow> X11WindowSystem::previousWindow()
{
    if (!m_x.isUsable()) {
        qWarning("Hanapot: the connection to the X server is not usable");
        return std::nullopt;
    }
    // Read once and shared by every factsOf() call of this search.
    const QSet<xcb_window_t> own = qtWindows();
    // The remembered window is judged afresh, since it may have been closed, minimised or retyped
    // since it was active.
    if (m_lastForeignActive != XCB_WINDOW_NONE &&
        acceptsAsPasteTarget(factsOf(m_lastForeignActive, own), TargetSource::LastActive))
        return m_lastForeignActive;

    std::vector<xcb_window_t> candidates;
    // The stacking list is used only when a running window manager supports _NET_ACTIVE_WINDOW;
    // otherwise, or when that list is empty, the root's children are scanned.
    if (m_x.windowManagerActivates())
        candidates = stackingTopDown();
    if (candidates.empty())
        candidates = rootChildrenTopDown();
    for (const xcb_window_t window : candidates) {
        if (acceptsAsPasteTarget(factsOf(window, own), TargetSource::StackingOrder))
            return window;
    }
    // No candidate passes the rule, so there is no window to paste into.
    return std::nullopt;
}

std::optional<NativeWindow> X11WindowSystem::currentWindow()
{
    if (!m_x.isUsable()) {
        qWarning("Hanapot: the connection to the X server is not usable");
        return std::nullopt;
    }
    // Read now, not taken from the last notification: the key may come before the event loop
    // has seen the latest change of the active window.
    xcb_window_t active = XCB_WINDOW_NONE;
    // Without such a window manager, the top-level window holding the input focus stands for the
    // active one.
    if (m_x.windowManagerActivates()) {
        const std::vector<std::uint32_t> property =
            m_x.property32(m_x.root(), m_x.atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
        if (!property.empty())
            active = property.front();
    } else {
        active = focusedTopLevel();
    }
    if (active != XCB_WINDOW_NONE &&
        acceptsAsPasteTarget(factsOf(active, qtWindows()), TargetSource::LastActive)) {
        // Remembered here as well, so a later previousWindow() finds it even when its notification
        // has not arrived yet.
        m_lastForeignActive = active;
        return active;
    }
    // One of ours is active (the main window, say), or nothing is: the window the user left.
    return previousWindow();
}

bool X11WindowSystem::canTakePaste(NativeWindow window)
{
    // Judged as a remembered active window would be, and false whenever the connection is
    // unusable.
    return m_x.isUsable() &&
           acceptsAsPasteTarget(factsOf(static_cast<xcb_window_t>(window), qtWindows()),
                                TargetSource::LastActive);
}

xcb_window_t X11WindowSystem::focusedTopLevel() const
{
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // None and PointerRoot (0 and 1) name no window.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == m_x.root())
        return XCB_WINDOW_NONE;
    // Climbs the parents up to the window whose parent is the root; a failed tree query, as for a
    // vanished window, gives none.
    for (xcb_window_t w = focus->focus;;) {
        const Malloced<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == m_x.root() || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
}

bool X11WindowSystem::exists(xcb_window_t window) const
{
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes != nullptr;
}

bool X11WindowSystem::activate(NativeWindow nativeWindow, int timeoutMs)
{
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    if (!m_x.isUsable())
        return false;
    // A window that is gone fails at once with a warning instead of waiting out the whole timeout.
    if (!exists(window)) {
        qWarning("Hanapot: window 0x%llx has gone; nothing is pasted", number(window));
        return false;
    }
    xcb_connection_t *c = m_x.get();
    // serverTime() falls back to XCB_CURRENT_TIME when it cannot get an event in time; both the
    // message and the focus request take that value as well.
    const xcb_timestamp_t time = m_x.serverTime();
    // Read once and passed to activeNow(), so the wait tests by the same rule the request was made
    // by.
    const bool managed = m_x.windowManagerActivates();
    if (managed) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_x.atom(Atom::NetActiveWindow);
        message.data.data32[0] = 2; // on the user's behalf, as a pager asks
        message.data.data32[1] = time;
        // The requester's currently active window; none is given.
        message.data.data32[2] = XCB_WINDOW_NONE;
        // The request is an event sent to the root window, 32 bytes exactly.
        static_assert(sizeof message == 32);
        xcb_send_event(c, 0, m_x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        // No window manager to ask: raise the window and give it the focus ourselves.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // Raised before the focus is set so the window is also on top; only the focus request is
        // checked for errors.
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // A checked request: xcb_request_check() waits for the server's answer, so a bad window or
        // an unaccepted time shows up here as an error.
        const Malloced<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, time)));
        if (error) {
            qWarning("Hanapot: could not give window 0x%llx the focus (X error %d)", number(window),
                     error->error_code);
            return false;
        }
    }
    xcb_flush(c);
    const auto active = [this, window, managed] { return activeNow(window, managed); };
    // activeNow() is polled while the event loop keeps running, until it holds or timeoutMs has
    // passed.
    if (pollRunningEventLoop(active, timeoutMs, 2) == WaitResult::Done)
        return true;
    qWarning("Hanapot: window 0x%llx did not become active within %d ms; nothing is pasted",
             number(window), timeoutMs);
    return false;
}

bool X11WindowSystem::focusWithin(xcb_window_t window) const
{
    xcb_connection_t *c = m_x.get();
    const Malloced<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus)
        return false;
    // The focus may rest on a child of the top-level window.
    for (xcb_window_t w = focus->focus; w != XCB_WINDOW_NONE && w != m_x.root();) {
        if (w == window)
            return true;
        const Malloced<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return false;
        w = tree->parent;
    }
    return false;
}

bool X11WindowSystem::isActive(NativeWindow window)
{
    // The same test that activate() waits on.
    return m_x.isUsable() &&
           activeNow(static_cast<xcb_window_t>(window), m_x.windowManagerActivates());
}

bool X11WindowSystem::activeNow(xcb_window_t window, bool managed) const
{
    // The keys go wherever the input focus is, so that decides; a window manager's word that
    // the window is active comes first, since it may move the focus on its own until then.
    if (managed) {
        const std::vector<std::uint32_t> active =
            m_x.property32(m_x.root(), m_x.atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW);
        // With a window manager the window must be the one named active and hold the focus;
        // without one, holding the focus is enough.
        if (active.empty() || active.front() != window)
            return false;
    }
    return focusWithin(window);
}

std::optional<QPoint> X11WindowSystem::pointerPosition()
{
    if (!m_x.isUsable())
        return std::nullopt;
    xcb_connection_t *c = m_x.get();
    // Coordinates relative to the root window, that is on the screen of the connection's root.
    const Malloced<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.root()), nullptr));
    if (!pointer)
        return std::nullopt;
    return QPoint(pointer->root_x, pointer->root_y);
}

std::optional<WindowClass> X11WindowSystem::windowClass(NativeWindow window)
{
    if (!m_x.isUsable())
        return std::nullopt;
    xcb_connection_t *c = m_x.get();
    // Two names, each ending with a NUL, in Latin-1; a few hundred bytes are plenty.
    const Malloced<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window),
                                                XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                               nullptr));
    // Read as an 8-bit STRING of at most 256 words (1024 bytes); any other format, or an empty
    // value, gives no class.
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0)
        return std::nullopt;
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // Split at each NUL: "app\0App\0" gives "app", "App" and an empty tail; value() returns an
    // empty array for a missing part, so a single name gives an empty second name.
    const QList<QByteArray> names = value.split('\0');
    return WindowClass{QString::fromLatin1(names.value(0)), QString::fromLatin1(names.value(1))};
}

} // namespace hanapot::platform::x11
