// Times a program from its start to its first painted window and reads its idle resident
// memory. For each run: a fresh XDG_RUNTIME_DIR (so a single-instance lock never carries
// over), fork and exec, then on the X display: the MapNotify of the window with the given
// title (a top-level window of a display without a window manager, such as Xvfb), and the
// first moment the window's centre pixel is no longer the marker colour of a screen-sized
// window of ours lying under it: the program has painted. After the idle time, VmRSS from /proc,
// then the program is ended. Prints each run and the medians.
//
// usage: telvo-launch-probe [--runs N] [--idle-ms MS] --title TITLE -- PROGRAM [ARGS...]

#include "procstatus.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A colour no window here paints at its centre (a 24-bit TrueColor pixel).
constexpr unsigned long kMarker = 0x123456;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string windowTitle(Display* display, Window window) {
    // _NET_WM_NAME (UTF-8) first, as toolkits set it; WM_NAME otherwise.
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

unsigned long pixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double mappedMs = -1;
    double paintedMs = -1;
    long rssKb = -1;
};

bool runOnce(Display* display, const std::string& title, int idleMs, char** command, Run& run) {
    char runtime[] = "/tmp/launch-probe-XXXXXX";
    if (!mkdtemp(runtime)) {
        std::perror("mkdtemp");
        return false;
    }
    setenv("XDG_RUNTIME_DIR", runtime, 1);

    const Window root = DefaultRootWindow(display);
    // A screen-sized window of a marker colour under everything the program maps: until the
    // program paints, its window shows the marker.
    const int screen = DefaultScreen(display);
    XSetWindowAttributes marker;
    marker.override_redirect = True;
    marker.background_pixel = kMarker;
    const Window canvas = XCreateWindow(
        display, root, 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &marker);
    XMapWindow(display, canvas);
    XSync(display, False);
    while (pixelAt(display, root, 0, 0) != kMarker)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }

    Window window = 0;
    int width = 0, height = 0;
    const auto deadline = start + std::chrono::seconds(30);
    while (!window && Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowTitle(display, event.xmap.window) == title) {
                window = event.xmap.window;
                run.mappedMs = msSince(start);
            }
        }
        if (!window)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    XSelectInput(display, root, NoEventMask);
    if (window) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        width = attributes.width;
        height = attributes.height;
        while (Clock::now() < deadline) {
            if (pixelAt(display, window, width / 2, height / 2) != kMarker) {
                run.paintedMs = msSince(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        XDestroyWindow(display, canvas);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        run.rssKb = procStatusKb(std::to_string(pid), "VmRSS");
    }

    if (!window)
        XDestroyWindow(display, canvas);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return window && run.paintedMs >= 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 10;
    int idleMs = 2000;
    std::string title;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--idle-ms" && i + 1 < argc)
            idleMs = std::atoi(argv[++i]);
        else if (arg == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (arg == "--") {
            ++i;
            break;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (title.empty() || i >= argc || runs < 1) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--idle-ms MS] --title TITLE -- PROGRAM "
                     "[ARGS...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display (DISPLAY=%s)\n",
                     getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 1;
    }

    std::vector<double> mapped, painted, rss;
    for (int r = 1; r <= runs; ++r) {
        Run run;
        if (!runOnce(display, title, idleMs, argv + i, run)) {
            std::fprintf(stderr, "run %d: no window titled \"%s\" was painted\n", r, title.c_str());
            return 1;
        }
        std::printf("run %2d: mapped %7.1f ms, painted %7.1f ms, idle VmRSS %6.1f MB\n", r,
                    run.mappedMs, run.paintedMs, run.rssKb / 1024.0);
        std::fflush(stdout);
        mapped.push_back(run.mappedMs);
        painted.push_back(run.paintedMs);
        rss.push_back(run.rssKb / 1024.0);
    }
    std::printf("median of %d: mapped %.1f ms, first paint %.1f ms, idle VmRSS %.1f MB  (%s)\n",
                runs, median(mapped), median(painted), median(rss), title.c_str());
    XCloseDisplay(display);
    return 0;
}
