/*
 * Counts the move sequences from a position to a given depth and compares them with known numbers,
 * which tests generation, making moves and legality together. The first tests call Perft directly,
 * with and without a line per root move. The fixture tests run RunPerft on a file in a temporary
 * directory: it reads positions with expected counts, writes a result line for each to an output
 * file next to the input, and uses the lines already there to decide where to go on. Timings
 * differ from run to run, so they are replaced before comparing.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace qlsChess;

namespace {

// Ends without move counters, as the engine writes a position: the run without a file is expected
// to log exactly this text.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Binary mode keeps the carriage returns, which are part of the expected result lines.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The result lines of a perft output file without their timings.
std::vector<std::string> Results(const std::filesystem::path& path)
{
    // Time and speed are cut down to a single T; the position, the tabs and the status stay and
    // are compared exactly.
    static const std::regex timing("\\[TIME_MS=[0-9]+\\]\t\\[NPS=[0-9]+\\]");
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(std::regex_replace(line, timing, "T"));
    return lines;
}

class PerftFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in the path keeps the tests of this fixture out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("chess-perft-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};
};

} // namespace

TEST(Perft, StandardPositionsGiveThePublishedCounts)
{
    // The two rows with 9467 are the same position with colours and ranks swapped, so a rule that
    // works for one colour alone shows as a difference.
    struct Case {
        const char* fen;
        int depth;
        uint64_t count;
    } cases[] = {
        {"", 1, 20},
        {"", 2, 400},
        {"", 3, 8902},
        {"", 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1, 48},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2, 2039},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    };
    chesstest::CapturedLog log;
    clsEngineZirvane engine(&log, "Zirvane", chesstest::kSmallTable);
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.SetPosition(c.fen)) << c.fen;
        EXPECT_EQ(engine.Perft(c.depth, 0), c.count) << c.fen << " depth " << c.depth;
        // The counter holds the positions at full depth, not those on the way: depth 2 from the
        // start gives 400, not 420.
        EXPECT_EQ(engine.NodeCounter(), c.count);
        EXPECT_EQ(engine.searchDepth, c.depth);
    }
    // A depth of zero or less counts nothing.
    EXPECT_EQ(engine.Perft(0, 0), 0u);
    EXPECT_EQ(engine.Perft(-3, 0), 0u);
    EXPECT_EQ(log.Text(), "");
}

TEST(Perft, TakingTheKingMeansAnIllegalPosition)
{
    chesstest::CapturedLog log;
    clsEngineZirvane engine(&log, "Zirvane", chesstest::kSmallTable);
    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/4R3/4K3 w - -"));
    // White to move could take the king on e8 with the rook, so the position counts as illegal and
    // gives 0 at either depth.
    EXPECT_EQ(engine.Perft(1, 0), 0u);
    EXPECT_EQ(engine.Perft(3, 0), 0u);
    ASSERT_TRUE(engine.SetPosition("4k3/8/8/8/8/8/4R3/4K3 b - -"));
    // With Black to move the same placement is a plain check: the king can go to d7, d8, f7 or f8.
    EXPECT_EQ(engine.Perft(1, 0), 4u);
}

TEST(Perft, VerboseGivesOneLinePerRootMove)
{
    chesstest::CapturedLog log;
    clsEngineZirvane engine(&log, "Zirvane", chesstest::kSmallTable);
    ASSERT_TRUE(engine.SetPosition(""));
    EXPECT_EQ(engine.Perft(3, 1), 8902u);
    std::istringstream in(log.Text());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 20u);
    // The number is the count below that root move, here two plies deep; over the twenty lines
    // they add up to the 8902 returned.
    EXPECT_EQ(lines[0], "# Ng1-h3 400");
    EXPECT_EQ(lines[15], "# Pe2-e4 600");
    // The lines are also queued in the engine, without the "# " of the log, and Pop hands out the
    // oldest first.
    EXPECT_EQ(engine.Count(), 20);
    EXPECT_STREQ(engine.Pop().c_str(), "Ng1-h3 400");
}

TEST_F(PerftFile, ResultLinesOkErrorAndResuming)
{
    const auto input = dir / "suite.epd";
    {
        // The inner block closes the stream, so the file is completely written before RunPerft
        // reads it.
        std::ofstream out(input, std::ios::binary);
        out << kStart << ",20\n"
            << kStart << ",19\n"
            << "k7/8/8/8/8/8/8/7K w - -\n"            // no comma: any count is fine
            << "4k3/8/8/8/8/8/8/4K3 w - -\n"          // ... unless the text starts with a number
            << "8/8/8/8/8/8/8/8 w - -,0\n"            // nothing to count
            << "4k3/8/8/8/8/8/8/3KK3 w - -,7\r\n";   // refused: not counted
    }
    // The return value stays 0 although two lines end in ERROR; a wrong count is reported in the
    // output file alone.
    ASSERT_EQ(engine.RunPerft(input.c_str(), 1, false), 0);
    const auto output = dir / "suite.out.txt";
    // Positions that were not counted still get a line, without timing or status. That keeps
    // output lines in step with input lines, which resuming relies on. The fourth line fails
    // because its leading 4 is taken as the expected count, while the king on e1 has five moves.
    const std::vector<std::string> expected = {
        std::string(kStart) + "\tT\t[STATUS=OK]\r",
        std::string(kStart) + "\tT\t[STATUS=ERROR]\r",
        "k7/8/8/8/8/8/8/7K w - -\tT\t[STATUS=OK]\r",
        "4k3/8/8/8/8/8/8/4K3 w - -\tT\t[STATUS=ERROR]\r",
        "8/8/8/8/8/8/8/8 w - -\r",
        "4k3/8/8/8/8/8/8/3KK3 w - -\r",
    };
    EXPECT_EQ(Results(output), expected);
    EXPECT_NE(ReadFile(output).find("\t[TIME_MS="), std::string::npos);
    const std::string first = log.Text();
    EXPECT_EQ(first.rfind("# starting perft from perft line 0\n# 1/6\t" + std::string(kStart) + ",20\n", 0), 0u);

    // A finished file processes nothing again; a lost last line is counted again.
    ASSERT_EQ(engine.RunPerft(input.c_str(), 1, false), 0);
    EXPECT_EQ(Results(output), expected);
    EXPECT_EQ(log.Text().substr(first.size()), "# starting perft from perft line 6\n");

    std::string kept = ReadFile(output);
    // The search starts before the final newline, finds the end of the line before it and cuts
    // everything behind that, leaving five complete lines.
    kept.erase(kept.rfind('\n', kept.size() - 2) + 1);
    // The unnamed stream is closed at the end of this statement, so the shortened file is in place
    // for the next run.
    std::ofstream(output, std::ios::binary) << kept;
    ASSERT_EQ(engine.RunPerft(input.c_str(), 1, false), 0);
    EXPECT_EQ(Results(output), expected);
}

TEST_F(PerftFile, WithoutAFileTheCurrentPositionIsCountedOnce)
{
    ASSERT_TRUE(engine.SetPosition(kStart));
    ASSERT_EQ(engine.RunPerft("", 2, false), 0);
    EXPECT_EQ(log.Text(), "# 1/1\t" + std::string(kStart) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // Two plies from the start position, 20 x 20, show that the position set on the board was the
    // one counted.
    EXPECT_EQ(engine.NodeCounter(), 400u);

    // A file that cannot be read counts nothing.
    ASSERT_EQ(engine.RunPerft((dir / "missing.epd").c_str(), 1, false), 0);
    // An unreadable input must not leave an empty result file behind, though the call itself still
    // returns 0.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.out.txt"));
}
