/*
 * Tests the engine's opening book from the bytes of the file to the move that is played. Load
 * takes game counts by move, asks the engine for the key after each move, writes a sorted book to
 * a temporary file and has the engine read it. The tests then look up entries, draw book moves,
 * list them and run a think that may use the book. Both the engine's position and the log carry
 * over from step to step within a test, so the order of calls matters.
 */
#include "ChessTestSupport.h"
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace qlsChess;

namespace {

struct Counts {
    int32_t wins, losses, draws;
};

struct Record {
    uint64_t key;
    int32_t wins, losses, draws;
};

// Writes the lowest byte first, whatever the host's byte order: 0x1234 in 4 bytes becomes 34 12 00
// 00.
void PutLittle(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds an 8-byte header, a 4-byte record count and 20 bytes for each record. A countShift other
// than 0 makes the count disagree with the records that follow, for the tests of damaged files.
std::string BookBytes(const std::vector<Record>& records, int countShift = 0)
{
    // The explicit length keeps the four zero bytes, at which a plain C string would end.
    std::string out("ZBK1\0\0\0\0", 8);
    PutLittle(out, records.size() + countShift, 4);
    for (const Record& r : records) {
        PutLittle(out, r.key, 8);
        PutLittle(out, static_cast<uint32_t>(r.wins), 4);
        PutLittle(out, static_cast<uint32_t>(r.losses), 4);
        PutLittle(out, static_cast<uint32_t>(r.draws), 4);
    }
    return out;
}

class Book : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the file name, so different tests do not overwrite each
        // other's book.
        path = std::filesystem::temp_directory_path() /
               ("chess-book-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".zbk");
    }
    void TearDown() override { std::filesystem::remove(path); }

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // engine reads it.
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // The book key of the position after a move from the start position.
    uint64_t KeyAfter(const char* move)
    {
        // An empty text sets the start position. It is set again after the key is read, so callers
        // find the board there. The checks are EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(engine.SetPosition(""));
        EXPECT_TRUE(engine.PlayMoveText(move));
        const uint64_t key = engine.BookKey();
        EXPECT_TRUE(engine.SetPosition(""));
        return key;
    }
    // A book of the given game counts for the positions after the moves, loaded.
    void Load(const std::map<std::string, Counts>& byMove)
    {
        std::vector<Record> records;
        for (const auto& [move, r] : byMove) records.push_back({KeyAfter(move.c_str()), r.wins, r.losses, r.draws});
        // The map is ordered by move text, but the loader takes only ascending keys, compared as
        // unsigned numbers.
        std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
        Write(BookBytes(records));
        // A failure here leaves only Load; the calling test carries on.
        ASSERT_TRUE(engine.LoadBook(path.c_str()));
    }

    std::filesystem::path path;
    // Declared before the engine so that it outlives it. CapturedLog overloads the address
    // operator, so the engine receives the inner output object.
    chesstest::CapturedLog log;
    clsEngineZirvane engine{&log, "Zirvane", chesstest::kSmallTable};
};

} // namespace

TEST_F(Book, KeysOfThePartsPositions)
{
    const struct {
        const char* fen;
        uint64_t key;
    } cases[] = {
        {"", 0x9F1EB9923BA0402FULL},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x98A8776C1A9B3E65ULL},
        {"8/8/8/8/8/8/8/8 w - -", 0x61BE4B56217A5268ULL},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.SetPosition(c.fen));
        EXPECT_EQ(engine.BookKey(), c.key) << c.fen;
    }
    // The move played on the board gives the same key as the position read.
    EXPECT_EQ(KeyAfter("e2e4"), 0x98A8776C1A9B3E65ULL);
}

TEST_F(Book, EntriesCompareByUnsignedKey)
{
    // As a signed number the key of big would be negative and sort below 1. The entry same differs
    // from small only in its counts, which equality ignores.
    clsBookEntry small(1, 0, 0, 0), big(0x8000000000000000ULL, 0, 0, 0), same(1, 5, 5, 5);
    const clsBookEntry* a = &small;
    const clsBookEntry* b = &big;
    const clsBookEntry* none = nullptr;
    EXPECT_TRUE(big.Greater(small));
    EXPECT_TRUE(small.Less(big));
    EXPECT_TRUE(small.Equal(same));
    EXPECT_EQ(CompareEntries(&a, &a), 0);
    EXPECT_EQ(CompareEntries(&a, &b), -1);
    EXPECT_EQ(CompareEntries(&b, &a), 1);
    EXPECT_EQ(CompareEntries(&none, &a), -1);
    EXPECT_EQ(CompareEntries(&a, &none), 1);
    EXPECT_EQ(CompareEntries(&none, &none), 0);

    // Candidates compare by score; no games scores 0.
    clsBookEntryExt winning(clsBookEntry(9, 3, 1, 0), "x"), drawn(clsBookEntry(1, 0, 0, 4), "y"),
        empty(clsBookEntry(5, 0, 0, 0), "z");
    // The score is per mille, with a draw as half a win: 3 wins in 4 games give 750, and 4 draws
    // give 500.
    EXPECT_EQ(BookScore(winning), 750);
    EXPECT_EQ(BookScore(drawn), 500);
    EXPECT_EQ(BookScore(empty), 0);
    EXPECT_TRUE(winning.Greater(drawn));
    EXPECT_FALSE(drawn.Greater(winning));
}

TEST_F(Book, FileLoadsInKeyOrderOrNotAtAll)
{
    const std::vector<Record> records = {{1, 1, 2, 3}, {7, 0, 0, 1}, {7, 2, 0, 0}, {0x9000000000000000ULL, 4, 5, 6}};
    Write(BookBytes(records));
    ASSERT_TRUE(engine.LoadBook(path.c_str()));
    EXPECT_EQ(log.Text(), "# loading book " + path.string() + "\n");
    ASSERT_EQ(engine.book.Count(), 4);
    EXPECT_EQ(engine.book.Get(3)->key, 0x9000000000000000ULL);
    EXPECT_EQ(engine.book.Get(3)->draws, 6);
    const clsBookEntry* seven = engine.FindBookEntry(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->draws, 1); // the first of the key
    EXPECT_EQ(engine.FindBookEntry(0x9000000000000000ULL)->wins, 4);
    EXPECT_EQ(engine.FindBookEntry(2), nullptr);

    const std::string good = BookBytes(records);
    const std::vector<std::string> bad = {
        BookBytes({{7, 0, 0, 0}, {1, 0, 0, 0}}),     // keys not ascending
        BookBytes({{0x9000000000000000ULL, 0, 0, 0}, {1, 0, 0, 0}}),
        BookBytes(records, 1),                      // a count beyond the records
        BookBytes(records, -1),
        good.substr(0, good.size() - 1),            // truncated
        good + "x",
        "ZBK2" + good.substr(4),
        "",
    };
    for (const std::string& bytes : bad) {
        // A valid book is loaded before each damaged one, so the count of 0 shows that a failed
        // load also drops the old entries.
        Write(BookBytes(records));
        ASSERT_TRUE(engine.LoadBook(path.c_str()));
        Write(bytes);
        // The log keeps growing, so the search for the message starts where this attempt began.
        const size_t before = log.Text().size();
        EXPECT_FALSE(engine.LoadBook(path.c_str()));
        EXPECT_EQ(engine.book.Count(), 0);
        EXPECT_NE(log.Text().find("# no book ", before), std::string::npos);
    }
    EXPECT_FALSE(engine.LoadBook((path.string() + ".missing").c_str()));
}

TEST_F(Book, CandidatesArePrunedByTheirShareOfGames)
{
    Load({{"e2e4", {50, 30, 20}}, {"d2d4", {50, 30, 20}}, {"g1f3", {1, 0, 0}}});
    quilbase::clsPCollection<clsBookEntryExt> list(1);
    // 50 wins and 20 draws in 100 games score 600, and the single won game scores 1000.
    EXPECT_EQ(engine.CollectBookMoves(list, true), 3);
    // Lowest score first; the two of 600 per mille in either order, 1000 last.
    EXPECT_EQ(std::string(list.Get(0)->moveText.c_str()) + list.Get(1)->moveText.c_str() ==
                  "Pe2-e4Pd2-d4" ||
                  std::string(list.Get(0)->moveText.c_str()) + list.Get(1)->moveText.c_str() == "Pd2-d4Pe2-e4",
              true);
    EXPECT_STREQ(list.Get(2)->moveText.c_str(), "Ng1-f3");
    std::map<std::string, int> chosen;
    quilbase::SharedRandom.Seed(11);
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(engine.PlayBookMove());
        int score = 0;
        ++chosen[engine.BestMoveText(true, score).c_str()];
    }
    EXPECT_EQ(chosen.size(), 3u); // weights 10, 10 and 1: none is pruned
    // Choosing a book move only sets the best move; the board stays at the start position.
    EXPECT_STREQ(engine.GetFEN().c_str(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

    // The lone g1f3 game was 1 of 201 before and is 1 of 20001 here, a share too small to remain a
    // candidate.
    Load({{"e2e4", {5000, 3000, 2000}}, {"d2d4", {5000, 3000, 2000}}, {"g1f3", {1, 0, 0}}});
    chosen.clear();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(engine.PlayBookMove());
        int score = 0;
        ++chosen[engine.BestMoveText(true, score).c_str()];
    }
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen.count("g1f3"), 0u);
}

TEST_F(Book, EntriesWithoutGamesGiveNoMove)
{
    Load({{"e2e4", {0, 0, 0}}, {"d2d4", {0, 0, 0}}});
    EXPECT_FALSE(engine.PlayBookMove());
    int score = 0;
    EXPECT_STREQ(engine.BestMoveText(true, score).c_str(), "");

    // The think then searches; with the single-iteration flag the book is not asked at all.
    Load({{"e2e4", {10, 0, 0}}});
    engine.verbose = 1;
    engine.fixedDepth = 2;
    engine.singleIteration = 1;
    EXPECT_TRUE(engine.Think());
    // This has to come before the second think, because the log keeps its earlier text.
    EXPECT_EQ(log.Text().find(" book move "), std::string::npos);
    engine.singleIteration = 0;
    EXPECT_TRUE(engine.Think());
    EXPECT_NE(log.Text().find("#  book move Pe2-e4\n"), std::string::npos);
    EXPECT_STREQ(engine.BestMoveText(true, score).c_str(), "e2e4");
}

TEST_F(Book, ListingShowsEveryLegalMove)
{
    Load({{"e2e4", {6, 2, 2}}, {"g1f3", {1, 1, 0}}});
    const size_t before = log.Text().size();
    EXPECT_EQ(engine.ListBookMoves(), 1);
    const std::string text = log.Text().substr(before);
    char e4[32];
    std::snprintf(e4, sizeof e4, "%016llX", static_cast<unsigned long long>(KeyAfter("e2e4")));
    // The counts are listed as wins, draws, losses, unlike the order in Counts, as the 1 0 1 of
    // g1f3 below shows. The percentage is (6 + 2 / 2) / 10 = 70.
    const std::string e4Line = std::string(e4) + " Pe2-e4 6 2 2 70.00%";
    EXPECT_NE(text.find("# " + e4Line + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Ng1-f3 1 0 1 50.00%\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Pa2-a3 ???\n"), std::string::npos);
    EXPECT_NE(text.find("# " + e4Line + " <--- best entry\n"), std::string::npos);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // The start position has 20 legal moves, and the best entry is repeated on a line of its own.
    EXPECT_EQ(lines, 21u);

    // Illegal root moves get no line.
    ASSERT_TRUE(engine.SetPosition("4k3/4r3/8/8/8/8/4N3/4K3 w - -"));
    const size_t pinned = log.Text().size();
    engine.ListBookMoves();
    EXPECT_EQ(log.Text().find("N", pinned + 20), std::string::npos);
}
