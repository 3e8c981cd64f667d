// How long Kvadrel takes from its start to a window on the screen, against a
// bare Qt window of the same size with 20 labels and 20 line edits. Both run
// on an X server of their own (Xvfb), each program from a folder of its own
// with a scratch home, one after the other, alternating, the first run of
// each left out. A start ends when the X server maps the program's window:
// the benchmark watches the root window for that, so the programs need not
// say anything. It prints, for each program, the median time from the start
// to the mapped window and the median processor time spent by then (all its
// threads, which other work on the machine does not inflate), and each as a
// ratio to the bare window's.
//
//   bench_startup [--runs N] [program...]
//
// Without programs it times this build's kvadrel; with several (another
// build's kvadrel, say), they alternate with each other too, in one run.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(30);

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(1);
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// An X server of our own, on a display it picks itself; it tells the display
// number once it accepts clients.
class XServer {
public:
    XServer()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            Fail("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], 3);  // kept open across exec, unlike the pipe's own end
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (pid_ < 0 || number.empty())
            Fail("Xvfb did not start (is the package xvfb installed?)");
        display_ = ":" + number;
    }
    ~XServer()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Our connection to the server, told of every window mapped on the root.
class MapWatch {
public:
    explicit MapWatch(const std::string& display)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            Fail("cannot connect to " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            Fail("no _NET_WM_PID atom");
        pidAtom_ = atom->atom;
        std::free(atom);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Waits until a top-level window of `pid` is mapped; false after the
    // deadline.
    bool WaitForWindowOf(pid_t pid, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool ours = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                                  !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect &&
                                  WindowPid(reinterpret_cast<xcb_map_notify_event_t*>(event)->window) == pid;
                std::free(event);
                if (ours)
                    return true;
            }
            if (xcb_connection_has_error(connection_))
                Fail("lost the X server");
            pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&watched, 1, 50);
        }
        return false;
    }

private:
    std::optional<pid_t> WindowPid(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<pid_t> pid;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

// Processor time of all of a process's threads so far.
double CpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        if (FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r")) {
            unsigned long long nanoseconds = 0;
            if (std::fscanf(file, "%llu", &nanoseconds) == 1)
                total += static_cast<double>(nanoseconds) / 1e6;
            std::fclose(file);
        }
    }
    return total;
}

struct Program {
    std::string name;
    fs::path copy;  // in a folder of its own, with whatever it keeps beside itself
    std::vector<double> wall, cpu;
};

struct Sample {
    double wall, cpu;
};

Sample Start(Program& program, const std::string& display, const fs::path& home, MapWatch& watch)
{
    const std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "HOME=" + home.string(), "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
        "LANG=C.UTF-8", "XDG_RUNTIME_DIR=" + (home / "runtime").string()};
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const std::string path = program.copy.string();

    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(program.copy.parent_path().c_str()) != 0)
            _exit(126);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        Fail("cannot start " + path);
    const bool mapped = watch.WaitForWindowOf(pid, started + kStartTimeout);
    const auto shown = Clock::now();
    const double cpu = CpuMilliseconds(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!mapped)
        Fail(program.name + " showed no window within 30 s");
    return {Milliseconds(shown - started), cpu};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 21;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] == '-')
            Fail(std::string("unknown option ") + argv[i] + " (usage: bench_startup [--runs N] [program...])");
        else
            given.emplace_back(argv[i]);
    }
    if (given.empty())
        given.emplace_back(KVADREL_BINARY);

    char folderTemplate[] = "/tmp/kvadrel-startup-XXXXXX";
    if (!mkdtemp(folderTemplate))
        Fail("no scratch folder");
    const fs::path scratch = folderTemplate;
    const fs::path home = scratch / "home";
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);

    std::vector<Program> programs;
    const auto add = [&](const std::string& name, const fs::path& file) {
        const fs::path folder = scratch / std::to_string(programs.size());
        fs::create_directories(folder);
        fs::copy_file(file, folder / file.filename());
        programs.push_back({name, folder / file.filename(), {}, {}});
    };
    add("bare Qt window", BARE_WINDOW_BINARY);
    for (const std::string& program : given)
        add(program, program);

    {
        XServer server;
        MapWatch watch(server.Display());
        for (Program& program : programs)
            Start(program, server.Display(), home, watch);  // caches warm, settings written
        for (int round = 0; round < runs; ++round) {
            for (size_t i = 0; i < programs.size(); ++i) {
                Program& program = programs[(i + static_cast<size_t>(round)) % programs.size()];
                const Sample sample = Start(program, server.Display(), home, watch);
                program.wall.push_back(sample.wall);
                program.cpu.push_back(sample.cpu);
            }
        }
    }
    fs::remove_all(scratch);

    const double yardstickWall = Median(programs[0].wall);
    const double yardstickCpu = Median(programs[0].cpu);
    std::printf("%d runs each, alternating; medians to the mapped window\n", runs);
    std::printf("%-40s %9s %9s %9s %9s\n", "program", "wall ms", "ratio", "cpu ms", "ratio");
    for (const Program& program : programs) {
        const double wall = Median(program.wall);
        const double cpu = Median(program.cpu);
        std::printf("%-40s %9.1f %9.2f %9.1f %9.2f\n", program.name.c_str(), wall, wall / yardstickWall, cpu,
                    cpu / yardstickCpu);
    }
    return 0;
}
