// A scratch folder for one test, removed with everything in it when the test ends, and the
// small file helpers the tests share.
#pragma once

#include "clsString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

struct TempDir {
    std::filesystem::path path;

    TempDir()
    {
        // Tests run as separate processes in parallel: the pid keeps their folders apart.
        path = std::filesystem::temp_directory_path() /
               (std::string("mibo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    quilbase::clsString File(const char* name) const { return quilbase::clsString((path / name).c_str()); }
};

inline std::string ReadAll(const quilbase::clsString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const quilbase::clsString& path, const std::string& bytes)
{
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}
