// Starts a resident program that opens a menu at the global key Shift+Ctrl+B, and times from
// outside how long the menu takes to come up after a real key press: the key is pressed through
// XTest, and the time ends when the X server maps the menu's window (MapNotify, seen through
// SubstructureNotify on the root window) and when it sends the window its first Expose. Escape
// closes the menu before the next press.
//
//   bench_popupprobe [--runs N] [--warmup N] [--settle SECONDS] -- COMMAND [ARGS...]
//
// The program is left SECONDS (2 unless told) to start, and the first press is repeated until a
// menu comes up (the program may not have grabbed the key yet; the probe never grabs it itself
// meanwhile, which could take it from the program). It prints one line, each press after the
// warm-up ones (1 unless told, at least 1) in milliseconds: "map_ms=a,b,... expose_ms=a,b,...", an
// Expose the probe missed as -1 (a window made and mapped at once may be exposed before the probe
// asked for its Expose events). The program is then sent SIGTERM and waited for. The exit code is 0
// when every press brought the menu up.
//
// It talks to the X server through xcb only and sleeps in poll() while the program works.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

constexpr auto HotKeyModifiers = static_cast<uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
    int runs = 7;
    int warmup = 1;
    double settle = 2;
    std::vector<char *> command;
};

std::optional<Options> parse(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        if (arg == "--runs")
            options.runs = std::atoi(argv[++i]);
        else if (arg == "--warmup")
            options.warmup = std::atoi(argv[++i]);
        else if (arg == "--settle")
            options.settle = std::atof(argv[++i]);
        else
            return std::nullopt;
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty() || options.runs < 1 || options.warmup < 1)
        return std::nullopt;
    options.command.push_back(nullptr);
    return options;
}

class Probe {
public:
    explicit Probe(xcb_connection_t *c)
        : m_c(c), m_root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        const std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t *)> symbols(
            xcb_key_symbols_alloc(m_c), xcb_key_symbols_free);
        const auto code = [&](xcb_keysym_t sym) -> xcb_keycode_t {
            const std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(
                xcb_key_symbols_get_keycode(symbols.get(), sym));
            return codes ? *codes : 0;
        };
        m_shift = code(0xffe1);
        m_control = code(0xffe3);
        m_b = code('b');
        m_escape = code(0xff1b);
        xcb_flush(m_c);
    }

    bool keysKnown() const { return m_shift && m_control && m_b && m_escape; }

    // Whether another client holds Shift+Ctrl+B: our own grab of it is refused then.
    bool keyTaken()
    {
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(m_c, xcb_grab_key_checked(m_c, 1, m_root, HotKeyModifiers, m_b,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        if (error)
            return true;
        xcb_ungrab_key(m_c, m_b, m_root, HotKeyModifiers);
        xcb_flush(m_c);
        return false;
    }

    // Handles the events that come within `ms`, or until `done` says so.
    template <typename Done> bool pump(double ms, Done done)
    {
        const Clock::time_point end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double, std::milli>(ms));
        for (;;) {
            while (xcb_generic_event_t *raw = xcb_poll_for_event(m_c)) {
                const std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
                handle(*event, Clock::now());
            }
            if (done())
                return true;
            const double left = msBetween(Clock::now(), end);
            if (left <= 0 || xcb_connection_has_error(m_c))
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left) + 1);
        }
    }

    // Presses the key and waits up to `waitMs` for the menu. Returns the times to the map and to
    // the Expose (-1 when the probe missed it).
    std::optional<std::pair<double, double>> press(double waitMs)
    {
        pump(0, [] { return false; });
        m_menu = XCB_WINDOW_NONE;
        m_mapped = m_exposed = Clock::time_point{};
        m_unmapped = false;
        const Clock::time_point start = Clock::now();
        for (const xcb_keycode_t key : {m_shift, m_control, m_b})
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (const xcb_keycode_t key : {m_b, m_control, m_shift})
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
        std::optional<std::pair<double, double>> result;
        if (pump(waitMs, [this] { return seen(m_mapped); })) {
            pump(500, [this] { return seen(m_exposed); });
            result = std::pair(msBetween(start, m_mapped),
                               seen(m_exposed) ? msBetween(start, m_exposed) : -1.0);
        }
        if (m_menu != XCB_WINDOW_NONE) {
            // The menu takes the keyboard only once it is on screen: an Escape sent before that
            // goes elsewhere, and is sent again.
            bool closed = false;
            for (int tries = 0; tries < 50 && !closed; ++tries) {
                xcb_test_fake_input(m_c, XCB_KEY_PRESS, m_escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                    0);
                xcb_test_fake_input(m_c, XCB_KEY_RELEASE, m_escape, XCB_CURRENT_TIME, XCB_NONE, 0,
                                    0, 0);
                xcb_flush(m_c);
                closed = pump(100, [this] { return m_unmapped; });
            }
            if (!closed)
                std::fputs("popupprobe: Escape did not close the menu\n", stderr);
        }
        return result;
    }

private:
    static bool seen(Clock::time_point at) { return at != Clock::time_point{}; }

    void handle(const xcb_generic_event_t &event, Clock::time_point at)
    {
        switch (event.response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // A menu's window: its Expose is wanted. It is asked for as soon as the window
            // exists, before the program maps it.
            const auto &create = reinterpret_cast<const xcb_create_notify_event_t &>(event);
            if (create.override_redirect) {
                const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
                xcb_change_window_attributes(m_c, create.window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(m_c);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto &map = reinterpret_cast<const xcb_map_notify_event_t &>(event);
            if (map.override_redirect && m_menu == XCB_WINDOW_NONE) {
                m_menu = map.window;
                m_mapped = at;
            }
            break;
        }
        case XCB_EXPOSE: {
            const auto &expose = reinterpret_cast<const xcb_expose_event_t &>(event);
            if (expose.window == m_menu && seen(m_mapped) && !seen(m_exposed))
                m_exposed = at;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto &unmap = reinterpret_cast<const xcb_unmap_notify_event_t &>(event);
            if (unmap.window == m_menu)
                m_unmapped = true;
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_keycode_t m_shift = 0, m_control = 0, m_b = 0, m_escape = 0;
    xcb_window_t m_menu = XCB_WINDOW_NONE;
    // Unset while they are the clock's epoch.
    Clock::time_point m_mapped{}, m_exposed{};
    bool m_unmapped = false;
};

std::string joined(const std::vector<double> &values)
{
    std::string text;
    char number[32];
    for (const double value : values) {
        std::snprintf(number, sizeof number, "%s%.2f", text.empty() ? "" : ",", value);
        text += number;
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fputs("usage: bench_popupprobe [--runs N] [--warmup N] [--settle SECONDS] -- "
                   "COMMAND [ARGS...]\n",
                   stderr);
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        std::fputs("popupprobe: no X display\n", stderr);
        return 1;
    }
    Probe probe(connection.get());
    if (!probe.keysKnown()) {
        std::fputs("popupprobe: the keyboard has no Shift, Control, B or Escape\n", stderr);
        return 1;
    }
    if (probe.keyTaken()) {
        std::fputs("popupprobe: Shift+Ctrl+B is taken before the program started\n", stderr);
        return 1;
    }

    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("popupprobe: fork");
        return 1;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvp(options->command[0], options->command.data());
        std::perror("popupprobe: exec");
        _exit(127);
    }

    int failures = 0;
    std::vector<double> mapped, exposed;
    probe.pump(options->settle * 1000, [] { return false; });
    bool up = false;
    for (int tries = 0; tries < 30 && !up; ++tries) {
        up = probe.press(1000).has_value();
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fputs("popupprobe: the program ended\n", stderr);
            return 1;
        }
    }
    if (!up) {
        std::fputs("popupprobe: no menu came up at the key\n", stderr);
        failures = 1;
    } else {
        probe.pump(300, [] { return false; });
        for (int run = 1; run < options->warmup + options->runs; ++run) {
            const auto times = probe.press(5000);
            if (!times)
                ++failures;
            else if (run >= options->warmup) {
                mapped.push_back(times->first);
                exposed.push_back(times->second);
            }
            // What the program does after its menu closed is not the next press's.
            probe.pump(300, [] { return false; });
        }
    }

    kill(pid, SIGTERM);
    for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (tries == 99) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::printf("map_ms=%s expose_ms=%s\n", joined(mapped).c_str(), joined(exposed).c_str());
    return failures == 0 ? 0 : 1;
}
