// Temporary files for the field tests: write through clsFile, look at the bytes, read back.
#pragma once

#include "clsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fieldtest {

class TempFile {
public:
    TempFile()
    {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("ortanis-fields-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    }
    ~TempFile() { std::filesystem::remove(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    quilbase::clsString Path() const { return quilbase::clsString(path_.c_str()); }

    std::string Bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void SetBytes(const std::string& bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The bytes that write puts into a fresh file.
    template <typename F>
    std::string Written(F write) const
    {
        {
            quilbase::clsFile f;
            EXPECT_TRUE(f.Open(Path(), "wb"));
            write(f);
            EXPECT_TRUE(f.Close());
        }
        return Bytes();
    }

    // Runs read on a file opened for reading at the start of the given bytes.
    template <typename F>
    void Read(const std::string& bytes, F read) const
    {
        SetBytes(bytes);
        quilbase::clsFile f;
        ASSERT_TRUE(f.Open(Path(), "rb"));
        read(f);
    }

private:
    std::filesystem::path path_;
};

inline std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string Hex(const quilbase::clsString& s)
{
    return Hex(std::string(s.c_str(), static_cast<size_t>(s.Length())));
}

// Sets clsFile::LegacyDates for the life of the guard.
class LegacyDatesGuard {
public:
    explicit LegacyDatesGuard(bool on) : saved_(quilbase::clsFile::LegacyDates) { quilbase::clsFile::LegacyDates = on; }
    ~LegacyDatesGuard() { quilbase::clsFile::LegacyDates = saved_; }

private:
    bool saved_;
};

} // namespace fieldtest
