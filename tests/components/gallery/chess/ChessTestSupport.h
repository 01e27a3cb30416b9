// Shared pieces of the chess tests: a log that keeps what the engine writes, and square sets
// written as square names.
#pragma once

#include "clsBoard.h"
#include "clsTSafeOutput.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace chesstest {

// Tests that do not measure the transposition table give the engine a small one.
constexpr uint64_t kSmallTable = 4096;

// A write-through log into a temporary file whose text the test reads back.
class CapturedLog {
public:
    CapturedLog() : file_(std::tmpfile()), log_(true, file_) {}
    ~CapturedLog() { std::fclose(file_); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    quilbase::clsTSafeOutput* operator&() { return &log_; }
    std::string Text()
    {
        std::fflush(file_);
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* file_;
    quilbase::clsTSafeOutput log_;
};

// "e4 f5" -> the set of those squares.
inline qlsChess::Bitboard Squares(const std::string& names)
{
    qlsChess::Bitboard set = 0;
    std::istringstream in(names);
    for (std::string s; in >> s;) set |= qlsChess::Bitboard(1) << (8 * (s[1] - '1') + (7 - (s[0] - 'a')));
    return set;
}

} // namespace chesstest
