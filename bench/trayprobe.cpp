// Starts a tray program and measures it the way a desktop sees it: the time from exec until its
// icon is docked in the notification area, and its memory a few seconds later. The same criterion
// holds for every program: the icon is docked once one of its windows has been taken into a
// window of the tray host (the owner of the _NET_SYSTEM_TRAY_S<n> selection) and is viewable.
//
//   bench_trayprobe [--settle SECONDS] [--timeout SECONDS] [--then SHELL-COMMAND] -- COMMAND
//                   [ARGS...]
//
// It prints one line: "startup_ms=... rss_kib=... pss_kib=... processes=...", the memory summed
// over the program and every process it started. With --then, the shell command is run once
// that memory has been read (the program's process id in TRAYPROBE_PID), and the memory is read
// again the same settling time after it ended: "used_rss_kib=... used_pss_kib=..." are added to
// the line, or "used_failed=<exit code>" when the command failed. The program is then sent SIGTERM
// (it saves and ends as at the end of a session) and waited for. The exit code is 0 when the icon
// docked.
//
// The program finds the moment it was started at, on the steady clock (CLOCK_MONOTONIC), in
// nanoseconds in TRAYPROBE_START_NS.
//
// It talks to the X server through xcb only, so that nothing of its own competes with the
// program it measures: while the program starts, the probe sleeps in poll().
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct Connection {
    xcb_connection_t *c = nullptr;
    explicit Connection(xcb_connection_t *connection) : c(connection) {}
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection() { xcb_disconnect(c); }
};

xcb_atom_t atom(xcb_connection_t *c, const std::string &name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The parent of every process, read from /proc.
std::vector<std::pair<pid_t, pid_t>> processParents()
{
    std::vector<std::pair<pid_t, pid_t>> result;
    const std::unique_ptr<DIR, int (*)(DIR *)> proc(opendir("/proc"), closedir);
    if (!proc)
        return result;
    while (const dirent *entry = readdir(proc.get())) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid ...": the command name may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid)
            result.emplace_back(static_cast<pid_t>(pid), static_cast<pid_t>(ppid));
    }
    return result;
}

// `root` and every process below it.
std::vector<pid_t> processTree(pid_t root)
{
    const auto parents = processParents();
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto &[pid, ppid] : parents)
            if (ppid == tree[i] && std::find(tree.begin(), tree.end(), pid) == tree.end())
                tree.push_back(pid);
    return tree;
}

// The value of a "Key:   1234 kB" line of a /proc file, in KiB.
long procValueKiB(const std::string &path, const std::string &key)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

// VmRSS and PSS summed over `root` and every process below it.
struct Memory {
    long rss = 0;
    long pss = 0;
    std::size_t processes = 0;
};
Memory memoryOf(pid_t root)
{
    Memory memory;
    const std::vector<pid_t> tree = processTree(root);
    for (const pid_t p : tree) {
        const std::string dir = "/proc/" + std::to_string(p);
        memory.rss += procValueKiB(dir + "/status", "VmRSS");
        memory.pss += procValueKiB(dir + "/smaps_rollup", "Pss");
    }
    memory.processes = tree.size();
    return memory;
}

// Runs `command` through /bin/sh with the program's process id in TRAYPROBE_PID and waits for it;
// its output goes to the probe's standard error. Returns its exit code (128 + the signal that
// ended it, 127 when it could not run).
int runShell(const std::string &command, pid_t program)
{
    const pid_t shell = fork();
    if (shell < 0)
        return 127;
    if (shell == 0) {
        setenv("TRAYPROBE_PID", std::to_string(program).c_str(), 1);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(shell, &status, 0) != shell)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Options {
    double settleSeconds = 3;
    double timeoutSeconds = 20;
    std::string then;
    std::vector<char *> command;
};

std::optional<Options> parseArguments(int argc, char *argv[])
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if ((arg == "--settle" || arg == "--timeout") && i + 1 < argc) {
            (arg == "--settle" ? options.settleSeconds : options.timeoutSeconds) =
                std::strtod(argv[++i], nullptr);
            continue;
        }
        if (arg == "--then" && i + 1 < argc) {
            options.then = argv[++i];
            continue;
        }
        return std::nullopt;
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty())
        return std::nullopt;
    options.command.push_back(nullptr);
    return options;
}

// Ends the program and whatever it started: SIGTERM, then SIGKILL for what is left after 10 s.
// The probe is the sub-reaper of them all, so every one of them is waited for here.
void endProgram(pid_t pid)
{
    for (const pid_t p : processTree(pid))
        kill(p, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (processTree(getpid()).size() <= 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fputs("trayprobe: the program did not end on SIGTERM; killed\n", stderr);
    for (const pid_t p : processTree(getpid()))
        if (p != getpid())
            kill(p, SIGKILL);
    while (waitpid(-1, nullptr, 0) > 0) {
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const auto options = parseArguments(argc, argv);
    if (!options) {
        std::fputs("usage: bench_trayprobe [--settle SECONDS] [--timeout SECONDS] [--then "
                   "SHELL-COMMAND] -- COMMAND [ARGS...]\n",
                   stderr);
        return 2;
    }
    int screenNumber = 0;
    const Connection x(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t *c = x.c;
    if (xcb_connection_has_error(c)) {
        std::fputs("trayprobe: cannot open the display\n", stderr);
        return 2;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    // Every window of one X client carries the same resource-id base.
    const uint32_t idMask = setup->resource_id_mask;
    const xcb_window_t trayOwner =
        selectionOwner(c, atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)));
    if (trayOwner == XCB_WINDOW_NONE) {
        std::fputs("trayprobe: no notification area on this display\n", stderr);
        return 2;
    }
    const uint32_t trayClient = trayOwner & ~idMask;

    // A window taken from the root into another is announced to the root's listeners.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(c);
    if (const Reply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        !sync) {
        std::fputs("trayprobe: the display does not answer\n", stderr);
        return 2;
    }

    // What the program starts is adopted by the probe when its parent ends, and reaped here.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("trayprobe: fork");
        return 2;
    }
    if (pid == 0) {
        // A program that logs its own steps can tell them apart from the time before its main().
        const auto startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        setenv("TRAYPROBE_START_NS", std::to_string(startNs).c_str(), 1);
        execvp(options->command[0], options->command.data());
        std::perror("trayprobe: exec");
        _exit(127);
    }

    std::set<xcb_window_t> candidates; // windows taken into the tray host, maybe not mapped yet
    std::optional<Clock::time_point> docked;
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options->timeoutSeconds));
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!docked && Clock::now() < deadline) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            const Reply<xcb_generic_event_t> event(raw);
            const auto type = event->response_type & 0x7f;
            if (type == XCB_REPARENT_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(raw);
                if ((e->parent & ~idMask) != trayClient)
                    continue;
                candidates.insert(e->window);
                // Its mapping is announced to the window itself from now on; it may have been
                // mapped already.
                const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &events);
            }
        }
        // Viewable once it and the tray host's windows around it are mapped; the host maps its
        // own windows without telling the probe, so a window taken in is looked at often.
        for (const xcb_window_t window : candidates) {
            if (viewable(c, window)) {
                docked = Clock::now();
                break;
            }
        }
        if (docked || xcb_connection_has_error(c))
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fputs("trayprobe: the program ended before its icon docked\n", stderr);
            return 1;
        }
        poll(&fd, 1, candidates.empty() ? 100 : 1);
    }

    if (!docked) {
        std::fputs("trayprobe: no icon docked in time\n", stderr);
        endProgram(pid);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options->settleSeconds));
    const Memory idle = memoryOf(pid);
    std::printf("startup_ms=%.1f rss_kib=%ld pss_kib=%ld processes=%zu", msBetween(start, *docked),
                idle.rss, idle.pss, idle.processes);
    if (!options->then.empty()) {
        std::fflush(stdout);
        const int status = runShell(options->then, pid);
        if (status == 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(options->settleSeconds));
            const Memory used = memoryOf(pid);
            std::printf(" used_rss_kib=%ld used_pss_kib=%ld", used.rss, used.pss);
        } else {
            std::printf(" used_failed=%d", status);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    endProgram(pid);
    return 0;
}
