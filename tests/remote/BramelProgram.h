// The bramel program as the tests run it: started on a settings file of a scratch folder, its
// output kept in a file when one is named, stopped and waited for when the test ends.
#pragma once

#include "ServerSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace servertest {

class Program {
public:
    // With a file-size limit (bytes, 0: none of its own), any file the program writes past it
    // fails as on a full disk. The stop signals start with their default action, but the one
    // named ignored (as nohup leaves SIGHUP).
    explicit Program(const clsString& settings, const clsString& output = clsString(), rlim_t fileSizeLimit = 0,
                     int ignoredSignal = 0)
    {
        const std::string file = S(settings);
        char* const argv[] = {const_cast<char*>(BRAMEL_PROGRAM), const_cast<char*>("--config"),
                              const_cast<char*>(file.c_str()), const_cast<char*>("--section"),
                              const_cast<char*>("prova"), nullptr};
        const int out =
            output.IsEmpty() ? -1 : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileSizeLimit > 0 ? fileSizeLimit : limit.rlim_cur;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only what is safe in the child of a threaded process, up to exec.
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            // A test process that dies leaves no server behind.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A write past the limit then fails with EFBIG instead of ending the program.
            ::signal(SIGXFSZ, SIG_IGN);
            for (const int stop : {SIGHUP, SIGINT, SIGTERM}) ::signal(stop, stop == ignoredSignal ? SIG_IGN : SIG_DFL);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::execv(BRAMEL_PROGRAM, argv);
            ::_exit(127);
        }
        if (out >= 0) ::close(out);
    }
    ~Program()
    {
        if (pid_ > 0 && Wait(0) < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) { ::kill(pid_, signal); }
    // The running program's file-size limit from now on; 0 lifts it.
    bool SetFileSizeLimit(rlim_t bytes)
    {
        rlimit limit{};
        if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0) return false;
        limit.rlim_cur = bytes > 0 ? bytes : limit.rlim_max;
        return ::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
    // The exit status within the patience, 128 after a signal, -1 while it still runs.
    int Wait(int patienceMs)
    {
        int status = 0;
        int result = -1;
        loopback::Eventually(
            [&] {
                if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                pid_ = -1;
                return true;
            },
            patienceMs);
        return result;
    }

private:
    pid_t pid_ = -1;
};

// The settings file "bramel.ini" of section "prova" in the folder, serving the archive file with
// the log "bramel.log" and more lines.
inline clsString ProgramSettings(const TempDir& dir, const clsString& archive, const std::string& more = "")
{
    {
        std::ofstream settings(dir.File("bramel.ini").c_str());
        settings << ":prova\nIP=127.0.0.1\nPort=0\nArchive=" << S(archive) << "\nLogFile=" << S(dir.File("bramel.log"))
                 << "\n" << more;
    }
    ::chmod(dir.File("bramel.ini").c_str(), 0600);
    return dir.File("bramel.ini");
}

// The port the program logged it listens on, 0 when it does not within the patience.
inline int ListeningPort(const clsString& log)
{
    int port = 0;
    loopback::Eventually([&] {
        const std::string text = ReadAll(log);
        const size_t at = text.find("listening\t127.0.0.1:");
        if (at == std::string::npos) return false;
        port = std::atoi(text.c_str() + at + std::strlen("listening\t127.0.0.1:"));
        return port > 0;
    });
    return port;
}

// The rows of table T with that name in the archive file, -1 when it does not load.
inline int RowsNamed(const clsString& file, const char* name)
{
    TOrtanisArchive archive(nullptr);
    archive.SetArchive(file);
    archive.SetConnected(true);
    return archive.GetConnected() ? archive.SqlExecuteCount(clsString("select * from T where Nome='") + name + "'")
                                  : -1;
}

} // namespace servertest
