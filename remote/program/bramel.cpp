// bramel: the archive server program. It hosts one TOrtaBramel: reads the settings file, loads
// the archive, listens, ticks the save, backup and swap timers about once a second and purges
// closed connections; SIGTERM, SIGINT or SIGHUP (its terminal or session closed) stop it cleanly,
// saving the archive, but SIGHUP or SIGINT found ignored at start stays ignored (nohup, a script's
// background job). It ends with status 1 when it cannot serve, or when the last save failed.
#include "OrtaBramel.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kDefaultSection = "MAIN";

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: bramel [--config FILE] [--section NAME]\n"
                 "Serves the archive named in the settings file to remote clients.\n"
                 "  --config FILE   the settings file (default: bramel.ini beside the program)\n"
                 "  --section NAME  the section of the settings file to use (default: %s)\n"
                 "SIGTERM, SIGINT or SIGHUP save the archive and stop the server; SIGHUP or SIGINT\n"
                 "ignored when it starts (nohup, a script's background job) stays ignored.\n",
                 kDefaultSection);
}

// Whoever started the server with the signal ignored wants it to outlive what sends it.
bool IgnoredAtStart(int signal)
{
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

int main(int argc, char** argv)
{
    std::string config;
    std::string section = kDefaultSection;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--config" || argument == "--section") && i + 1 < argc) {
            (argument == "--config" ? config : section) = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }

    // Blocked before any thread starts, so every thread inherits the mask and the signals are
    // taken only by the wait below. An ignored signal is left unblocked: blocked, it would be
    // queued for the wait all the same.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    for (const int signal : {SIGINT, SIGHUP})
        if (!IgnoredAtStart(signal)) sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TOrtaBramel server(nullptr);
    if (!config.empty()) server.SetSettingsFile(config.c_str());
    server.SetIniSection(AnsiString::fromStdString(section));
    server.Start();
    TOrtanisArchive* archive = server.GetOrtanisArchive();
    // Start has said why on standard error.
    if (!archive || !archive->GetConnected()) return 1;
    server.SetConnected(true);
    if (!server.Connected()) {
        std::fprintf(stderr, "bramel: can't listen on %s:%d\n", server.Host().toStdString().c_str(), server.Port());
        archive->SetConnected(false);
        return 1;
    }
    // A mistyped name must not pass for the archive: the log alone is read too late.
    if (server.MadeNewArchive())
        std::fprintf(stderr, "bramel: warning: %s does not exist; a new, empty archive was made and is saved there\n",
                     archive->GetArchive().c_str());
    std::printf("bramel: serving %s on %s\n", archive->GetArchive().c_str(), server.Socket()->AddressText().c_str());
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(nextTick - Clock::now());
        timespec timeout{};
        if (wait.count() > 0) {
            timeout.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(wait.count() % 1000000000);
        }
        const int signal = sigtimedwait(&stopSignals, nullptr, &timeout);
        if (signal > 0) break;
        if (Clock::now() < nextTick) continue;
        nextTick += std::chrono::seconds(1);
        server.Tick();
        server.PopNewClients();
    }
    server.Stop();
    if (server.GetSaveFailed()) {
        std::fprintf(stderr, "bramel: stopped, but the last save failed: %s holds only what was saved before\n",
                     archive->GetArchive().c_str());
        return 1;
    }
    std::printf("bramel: stopped\n");
    return 0;
}
