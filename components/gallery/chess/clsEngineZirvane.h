// clsEngineZirvane: the one concrete chess engine. It holds the position, the node array of the
// search and one move buffer in which the lists of all plies lie back to back; moves are
// generated in six stages (captures by kind of capturing piece, then quiet moves, castling last),
// played on the board with the sides left as they are, and undone by copying the node's
// position back.
#pragma once

#include "clsEngineInterface.h"
#include "clsSimpleNode.h"
#include "clsTT.h"
#include "clsTimer.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace qlsChess {

class clsEngineZirvane : public clsEngineInterface {
public:
    static constexpr int kNodeCount = 128;
    // Room for 256 records at every ply, and the synthetic previous move of the root in front.
    static constexpr int kMoveBufferSize = kNodeCount * 256 + 1;
    static constexpr int kMaxDepth = kNodeCount - 2;

    static constexpr uint64_t kTableEntries = 1 << 20;

    // REQUIRES: log outlives the engine.
    explicit clsEngineZirvane(quilbase::clsTSafeOutput* log, const clsString& name = "Zirvane",
                              uint64_t tableEntries = kTableEntries);
    ~clsEngineZirvane() override;

    // ---- think (on the engine's thread) ----
    // Clears the stop request here, on the host, before the thread exists: cleared by the
    // thread itself, a StopThinking that came first would be lost and its join would wait for
    // a search that runs on toward the maximum depth.
    bool Start() override;
    void Run() override;
    // One think on the calling thread, from a cleared stop request. True when it chose a move
    // or the side to move is mated, false when it is stalemated.
    bool Think();
    bool ThinkResult() const { return thinkResult_; }
    clsString SearchStatistics(int64_t ms) override;
    bool StopThinking() override;
    clsString EmptyTextA() override { return clsString(); }
    clsString EmptyTextB() override { return clsString(); }
    int PawnValue() override { return 105; }
    void EmptyHookC() override {}
    void LogLine(const clsString&) override {}

    // ---- parameters and results ----
    void SelectParameters(const clsString& setName);
    void LoadParameters(const clsString& setText);
    void MutateParameters(clsEngineInterface& other) override;
    clsString ParametersText() override;
    void SetDefaultParameters() override;
    bool SetBestMove(const clsMove* move);
    clsString BestMoveText(bool take, int& score) override;
    clsString InfoText() override;
    void SetMaxDepth(int depth) override;
    // A copy of the mailbox taken under the result mutex.
    clsMove BestMove();

    // ---- evaluation and search ----
    int Evaluate();
    int Search(int depth);
    int SearchRoot();
    int SearchPosition(int depth, uint64_t& nodeCount) override;
    void RequestStopSearch() { stop_ = 1; }

    // ---- book ----
    uint64_t BookKey() override;
    // Reads the book file; logs "loading book " or "no book " with the name.
    bool LoadBook(const clsString& fileName);
    const clsBookEntry* FindBookEntry(uint64_t key) const { return book.Find(key); }
    int CollectBookMoves(quilbase::clsPCollection<clsBookEntryExt>& list, bool prepare) override;
    bool PlayBookMove() override;
    int ListBookMoves() override;

    // ---- position ----
    // Lenient FEN with trailing EPD operations; refuses (false, nothing changed) two kings of
    // one side, castling rights without king and rook on their squares, and an en-passant
    // square off the side's third or sixth rank.
    bool SetPosition(const clsString& fen) override;
    clsString GetFEN() override;
    bool IsWhiteToMove() override;

    // ---- moves ----
    int GenerateStage(int stage);
    int GenerateAll() { return GenerateStage(-1); }
    int FilterLegal();
    void MakeMove(const clsMove& move);
    void SetEnPassant(const clsMove& move);
    bool IsAttacked(Bitboard square, bool byMover) const;
    void SortByValue();
    void SortByScore();

    // ---- notation and input ----
    clsString MoveText(const clsMove* move, bool longForm);
    static char PieceLetter(const clsMove& move);
    static char CapturedLetter(const clsMove& move);
    void SetRootPosition();
    clsString MovesText(bool longForm);
    static clsString SanPattern(const clsString& san);
    clsString MatchPattern(const clsString& san);
    clsString SanToMove(const clsString& san, bool refresh) override;
    bool PlayMove(Bitboard from, Bitboard to, char promotion) override;
    bool PlayMoveText(const clsString& text) override;
    void LogMoveLine(const clsMove* move);
    void LogMoves(int unused) override;

    // ---- perft ----
    void ResetNodes();
    uint64_t Perft(int depth, uint8_t verbose) override;
    uint64_t PerftCount(int depth);

    // The state the Parts' operations work on, open to the host and the tests.
    clsBoard board{};
    clsSimpleNode* Top() { return top_; }
    clsSimpleNode* Root() { return root_; }
    clsSimpleNode& Node(int ply) { return nodes_[ply]; }
    clsMove* MoveBuffer() { return moves_.data(); }
    uint64_t NodeCounter() const { return nodeCounter_; }
    uint64_t TableHits() const { return tableHits_; }
    clsTT& Table() { return *table_; }

    uint8_t singleIteration = 0;
    int fixedDepth = 0; // 0: automatic
    int weights[16] = {};

private:
    // Record writers: each checks the buffer's room, keeping one record for the end sentinel.
    void Write(Bitboard to);
    bool AddCapture(Bitboard target);
    bool AddQuiet(Bitboard target);
    void AddQuietSet(Bitboard targets);
    void Promotion(clsMove* record);
    void AddPawnCapture(Bitboard target);
    void AddPawnPush(Bitboard target);
    void AddEnPassant(Bitboard from, Bitboard to, Bitboard victim);

    void PrepareNode(clsSimpleNode& node);
    void PawnCaptures();
    void PawnPushes();
    void StepCaptures(int kind, Bitboard pieces, const Bitboard (&steps)[64]);
    void StepQuiets(int kind, Bitboard pieces, const Bitboard (&steps)[64]);
    void DiagonalCaptures(int kind);
    void DiagonalQuiets(int kind);
    void LineCaptures(int kind);
    void LineQuiets(int kind);
    void Castling();
    bool IsLegalAtRoot(const clsMove& move);
    int PawnTerm(clsSimpleNode& node);
    void ClearCounters();
    // The think itself; whoever starts it has cleared the stop request.
    bool ThinkUntilStopped();

    std::vector<clsMove> moves_;
    std::array<clsSimpleNode, kNodeCount> nodes_{};
    clsSimpleNode* top_ = nullptr;
    clsSimpleNode* root_ = nullptr;
    clsMove* write_ = nullptr;
    clsMove* limit_ = nullptr; // the last record of the buffer, kept for the sentinel
    clsMove template_{};
    uint64_t nodeCounter_ = 0;
    uint64_t tableHits_ = 0;
    uint64_t repetitionHits_ = 0;
    quilbase::clsTimer thinkTimer_;
    int depthLimit_ = 0;
    std::atomic<uint8_t> stop_{0};
    uint8_t verbose_ = 0; // of the perft
    int iterationDepth_ = 0;
    std::unique_ptr<clsTT> table_;
    // The mailbox and what InfoText shows of the think that wrote it, under resultMutex.
    clsMove bestMove_{};
    int infoDepth_ = 0;
    uint64_t infoNodes_ = 0;
    int64_t infoMs_ = 0;
    bool thinkResult_ = false;
};

} // namespace qlsChess
