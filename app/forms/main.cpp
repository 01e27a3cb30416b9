// The program: `mibo [key=value ...]` opens the last or the default archive in the main window;
// `mibo --set-password NAME` reads a password from standard input and stores its hash.
#include "MiboStartup.h"
#include "Mainmibo.h"
#include "clsCredentials.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <cstring>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

// Keeps the typed password off the screen while it is read from a terminal.
class EchoOff {
public:
    EchoOff()
    {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool Active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

int SetPassword(int argc, char** argv)
{
    if (argc != 3 || argv[2][0] == '\0') {
        std::cerr << "usage: mibo --set-password NAME (the password is read from standard input)\n";
        return 2;
    }
    EchoOff echo;
    if (echo.Active()) std::cerr << "Password: " << std::flush;
    const int result = SetPasswordCommand(argv[2], std::cin, std::cerr, clsCredentials::DefaultPath());
    if (echo.Active()) std::cerr << '\n';
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--set-password") == 0) return SetPassword(argc, argv);
    // The one program object and the one calculation object, alive for the whole run.
    clsMibo program(argc, argv);
    clsFunzioni calculation;
    TMiboApplication application(argc, argv);
    return RunApplication(application,
                          [&program, &calculation] { return std::make_unique<TfrmMainMibo>(program, calculation); });
}
