// Start-up time to the first mapped window, peak memory and idle wake-ups of the game,
// each against a bare Qt window with a menu bar started the same way in the same run.
// Needs an X display (run it under xvfb-run); the game itself is not changed for it.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

struct Sample {
    double startupMs = 0;
    long peakKb = 0;
    long idleSwitches = 0;
};

long StatusField(const std::string& path, const std::string& field) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

// Context switches of every thread of a process: each one is a wake-up.
long ContextSwitches(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string status = tasks + "/" + entry->d_name + "/status";
            total += StatusField(status, "voluntary_ctxt_switches:") +
                     StatusField(status, "nonvoluntary_ctxt_switches:");
        }
        closedir(dir);
    }
    return total;
}

bool Measure(const std::string& program, Sample& sample) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto started = Clock::now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        xcb_disconnect(x);
        return false;
    }
    bool mapped = false;
    while (!mapped) {
        xcb_generic_event_t* event = xcb_wait_for_event(x);
        if (event == nullptr)
            break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            mapped = !map->override_redirect;
        }
        free(event);
    }
    sample.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    xcb_disconnect(x);

    // Let the start-up settle, then count wake-ups over two idle seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = ContextSwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    sample.idleSwitches = ContextSwitches(pid) - before;
    sample.peakKb = StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM:");
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return mapped;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[]) {
    const std::string game = argc > 1 ? argv[1] : "./pelmora";
    const std::string baseline = argc > 2 ? argv[2] : "./bench/single/baseline_bare_window";
    const int runs = argc > 3 ? std::atoi(argv[3]) : 9;
    // An X server resets itself whenever its last client goes, and a connection made during
    // the reset fails. This one stays open for the whole run, so the server never resets
    // between two measurements.
    xcb_connection_t* keepAlive = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(keepAlive)) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }

    std::vector<double> gameMs, baseMs, gameKb, baseKb, gameIdle, baseIdle;
    for (int i = 0; i < runs; ++i) {
        // Alternate the two so that a noisy moment hurts both alike.
        Sample g, b;
        if (!Measure(game, g) || !Measure(baseline, b)) {
            std::fprintf(stderr, "a program did not map a window\n");
            return 1;
        }
        gameMs.push_back(g.startupMs);
        baseMs.push_back(b.startupMs);
        gameKb.push_back(double(g.peakKb));
        baseKb.push_back(double(b.peakKb));
        gameIdle.push_back(double(g.idleSwitches));
        baseIdle.push_back(double(b.idleSwitches));
    }
    const double ms = Median(gameMs), msBase = Median(baseMs);
    const double kb = Median(gameKb), kbBase = Median(baseKb);
    std::printf("start-up to first window: game %.1f ms, bare window %.1f ms, ratio %.3f (target "
                "<= 1.15)\n",
                ms, msBase, ms / msBase);
    std::printf("peak memory: game %.0f KiB, bare window %.0f KiB, ratio %.3f (target <= 1.3)\n",
                kb, kbBase, kb / kbBase);
    std::printf("wake-ups in 2 s idle: game %.0f, bare window %.0f\n", Median(gameIdle),
                Median(baseIdle));
    xcb_disconnect(keepAlive);
    return 0;
}
