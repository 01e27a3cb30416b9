// clsEngineInterface: the abstract chess engine. A thread object whose body thinks about the
// current position, plus the operations through which a host sets positions, plays moves and
// reads results. Every text line goes to one shared log, prefixed by the protocol setting:
// "# " (0) or "info string " (1). It also owns the position print-out and the perft driver.
#pragma once

#include "clsBoard.h"
#include "clsBook.h"
#include "clsCStrings.h"
#include "clsMutex.h"
#include "clsOutBuffer.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsTSafeOutput.h"
#include "clsThread.h"

#include <cstdint>

namespace qlsChess {

using quilbase::clsString;

// The match an engine plays in: every reported line is kept, and some go to the match's log.
struct clsMatch {
    quilbase::clsTSafeOutput* log = nullptr;
    int gameNumber = 0;
    quilbase::clsCStrings lines;
    uint8_t logAll = 0;
};

class clsEngineInterface : public quilbase::clsThread, public quilbase::clsOutBuffer {
public:
    // REQUIRES: log outlives the engine.
    clsEngineInterface(quilbase::clsTSafeOutput* log, const clsString& name);
    ~clsEngineInterface() override;

    bool Pause() override; // only marks the engine paused
    virtual bool IsPaused();
    // Clears the mark and starts the think; whether the thread runs.
    virtual bool Resume();
    virtual bool StopThinking();
    // Perft over a file of "FEN,count" lines; results go to the same name with ".out.txt",
    // resuming after the last finished line. An empty name counts the current position.
    virtual int RunPerft(const clsString& fileName, int depth, bool verbose);
    virtual int ListBookMoves();
    virtual bool PlayBookMove();
    virtual clsString SearchStatistics(int64_t ms);
    virtual void PrintPosition();
    virtual clsString BoardDiagram();
    virtual bool IsWhiteToMove();
    virtual void SetMaxDepth(int depth);
    virtual void EmptyHookA() {}
    virtual void EmptyHookB() {}
    virtual int CollectBookMoves(quilbase::clsPCollection<clsBookEntryExt>& list, bool prepare);
    virtual void LogMoves(int unused);
    virtual void StoreFlag(uint8_t flag);
    virtual bool SetOption(const clsString& optionName, const clsString& value);
    // The one-bit set of a square text ("e4"); 0 when it is not one.
    virtual Bitboard ParseSquare(const clsString& text);
    // REQUIRES: square has one bit; buffer has room for two bytes.
    virtual void SquareChars(Bitboard square, char* buffer);
    virtual clsString SquareText(Bitboard square);
    // "e2e4", "e7e8q" or "e7e8=q".
    virtual bool PlayMoveText(const clsString& text);
    virtual int SearchPosition(int depth, uint64_t& nodeCount);
    virtual bool SetPosition(const clsString& fen) = 0;
    virtual clsString InfoText() = 0;
    virtual clsString GetFEN() = 0;
    virtual clsString BestMoveText(bool take, int& score) = 0;
    virtual clsString EmptyTextA() = 0;
    virtual bool PlayMove(Bitboard from, Bitboard to, char promotion) = 0;
    virtual uint64_t BookKey() = 0;
    virtual clsString EmptyTextB() = 0;
    virtual int PawnValue() = 0;
    virtual void MutateParameters(clsEngineInterface& other) = 0;
    virtual clsString ParametersText() = 0;
    virtual void SetDefaultParameters() = 0;
    virtual uint64_t Perft(int depth, uint8_t verbose) = 0;
    virtual clsString SanToMove(const clsString& san, bool refresh) = 0;
    virtual void EmptyHookC() = 0;
    virtual void LogLine(const clsString& text);

    void Output(const clsString& text);
    void OutputLines(const quilbase::clsCStrings& lines);
    static void WriteMatchLog(clsMatch& match, int seat, const clsString& text);

    quilbase::clsTSafeOutput* log;
    clsMatch* match = nullptr;
    clsString name;
    uint8_t paused = 0;
    uint8_t storedFlag = 0;
    quilbase::clsStrings options;
    int seat = 2; // 0 white, 1 black, 2 none
    quilbase::clsMutex resultMutex;
    int protocol = 0;
    quilbase::clsStrings epdOperations; // opcode -> operand of the last position read
    quilbase::clsStrings switches;      // "-random", "-timed", "-proportional", "-soul"
    int fullMoveNumber = 1;
    int halfMoveClock = 0;
    int searchDepth = 0;
    uint8_t verbose = 0;
    clsBook book;
    clsString parameterSetName;
};

} // namespace qlsChess
