// A display of its own for a test program: an Xvfb server on a free display number (the server
// picks it and writes it to a pipe: -displayfd) with openbox managing its windows. Each is a
// child process that lives as long as its object; a missing program or one that does not come
// up is an error that says which.
#pragma once

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace managed {

// What kept the test program's display from coming up, for each test to fail with; empty while
// the display is up.
inline std::string& DisplayFailure()
{
    static std::string failure;
    return failure;
}

// A started program, ended with SIGTERM and reaped when the object goes.
class ChildProcess {
public:
    // fd, when not -1, is handed to the program as its descriptor 3. Output goes to /dev/null.
    ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment, int fd = -1)
    {
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> variables(extraEnvironment);
        for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        // The child reports a failed exec through a pipe that a successful one closes.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + command[0]);
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test program killed on its time-out takes its display down with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // dup2 onto itself would keep the descriptor's close-on-exec.
            if (fd == 3) ::fcntl(3, F_SETFD, 0);
            else if (fd != -1) ::dup2(fd, 3);
            ::execvpe(argv[0], argv.data(), envp.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::close(report[1]);
        int error = 0;
        if (pid_ < 0) error = errno;
        else if (::read(report[0], &error, sizeof error) == sizeof error) ::waitpid(pid_, nullptr, 0);
        else error = 0;
        ::close(report[0]);
        if (error)
            throw std::runtime_error(command[0] + " could not be started (" + std::strerror(error) +
                                     "); make deps installs it");
    }
    ~ChildProcess()
    {
        if (Running()) ::kill(pid_, SIGTERM);
        if (!reaped_) ::waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running()
    {
        if (!reaped_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
        return !reaped_;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// How long a server or a window manager may take to come up on a busy machine.
inline constexpr std::chrono::seconds kStartPatience(30);

class XvfbDisplay {
public:
    // width x height pixels at 24 bits.
    XvfbDisplay(int width, int height)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
        const int readEnd = ends[0];
        try {
            server_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                                         "tcp"},
                std::vector<std::string>{}, ends[1]);
        } catch (...) {
            ::close(ends[0]);
            ::close(ends[1]);
            throw;
        }
        ::close(ends[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
        while (number.empty() || number.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{readEnd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[16];
            const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<size_t>(got));
        }
        ::close(readEnd);
        if (number.empty() || number.back() != '\n') throw std::runtime_error("Xvfb did not say its display");
        name_ = ":" + number.substr(0, number.size() - 1);
    }

    const std::string& Name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

// A folder of its own under the temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mibo-display-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder in " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// openbox on the display, up once it names itself on the root window as the window manager. Its
// log goes to a folder of its own rather than the user's cache.
class Openbox {
public:
    explicit Openbox(const std::string& display)
        : manager_({"openbox", "--sm-disable"}, {"DISPLAY=" + display, "XDG_CACHE_HOME=" + cache_.Path()})
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(display.c_str(), nullptr),
                                                                                 &xcb_disconnect);
        if (xcb_connection_has_error(connection.get())) throw std::runtime_error("no connection to " + display);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 0, sizeof name - 1, name), nullptr),
            &std::free);
        if (!atom) throw std::runtime_error("no atoms on " + display);
        const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
        while (manager_.Running() && std::chrono::steady_clock::now() < deadline) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> check(
                xcb_get_property_reply(connection.get(),
                                       xcb_get_property(connection.get(), 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                                       nullptr),
                &std::free);
            if (check && xcb_get_property_value_length(check.get()) == 4) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("openbox did not take the display " + display);
    }

private:
    ScratchFolder cache_;
    ChildProcess manager_;
};

} // namespace managed
