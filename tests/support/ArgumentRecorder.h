// A stand-in program for tests of what is started: an executable script that writes its
// arguments, each ended by a NUL, to a record file, and the reader of that record.
#pragma once

#include "Patience.h"
#include "TempDir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

inline void MakeRecorder(const std::filesystem::path& script, const std::filesystem::path& record)
{
    // Written aside and renamed, so a reader never sees half a record.
    WriteAll(script.c_str(), "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record.string() + ".part' && /bin/mv '" +
                                 record.string() + ".part' '" + record.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

// The recorded arguments, once the detached program has written them.
inline std::vector<std::string> Recorded(const std::filesystem::path& record)
{
    for (int i = 0; i < kEventPatienceMs / 10 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> arguments;
    std::string current;
    for (const char c : ReadAll(record.c_str())) {
        if (c) current += c;
        else arguments.push_back(std::exchange(current, {}));
    }
    return arguments;
}
