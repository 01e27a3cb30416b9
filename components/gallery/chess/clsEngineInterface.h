// clsEngineInterface: the abstract chess engine. A thread object whose body thinks about the
// current position, plus the operations through which a host sets positions, plays moves and
// reads results. Every text line goes to one shared log, prefixed by the protocol setting:
// "# " (0) or "info string " (1). It also owns the position print-out and the perft driver.
#pragma once

#include "clsBoard.h"
#include "clsCStrings.h"
#include "clsOutBuffer.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsTSafeOutput.h"
#include "clsThread.h"

#include <cstdint>

namespace qlsChess {

using quilbase::clsString;

class clsEngineInterface : public quilbase::clsThread, public quilbase::clsOutBuffer {
public:
    // REQUIRES: log outlives the engine.
    clsEngineInterface(quilbase::clsTSafeOutput* log, const clsString& name);
    ~clsEngineInterface() override;

    // Perft over a file of "FEN,count" lines; results go to the same name with ".out.txt",
    // resuming after the last finished line. An empty name counts the current position.
    virtual int RunPerft(const clsString& fileName, int depth, bool verbose);
    virtual void PrintPosition();
    virtual clsString BoardDiagram();
    virtual bool IsWhiteToMove();
    virtual void SetMaxDepth(int depth);
    virtual void LogMoves(int unused);
    // The one-bit set of a square text ("e4"); 0 when it is not one.
    virtual Bitboard ParseSquare(const clsString& text);
    // REQUIRES: square has one bit; buffer has room for two bytes.
    virtual void SquareChars(Bitboard square, char* buffer);
    virtual clsString SquareText(Bitboard square);
    // "e2e4", "e7e8q" or "e7e8=q".
    virtual bool PlayMoveText(const clsString& text);
    virtual bool SetPosition(const clsString& fen) = 0;
    virtual clsString GetFEN() = 0;
    virtual bool PlayMove(Bitboard from, Bitboard to, char promotion) = 0;
    virtual uint64_t Perft(int depth, uint8_t verbose) = 0;
    virtual clsString SanToMove(const clsString& san, bool refresh) = 0;

    void Output(const clsString& text);
    void OutputLines(const quilbase::clsCStrings& lines);

    quilbase::clsTSafeOutput* log;
    clsString name;
    int protocol = 0;
    quilbase::clsStrings epdOperations; // opcode -> operand of the last position read
    int fullMoveNumber = 1;
    int halfMoveClock = 0;
    int searchDepth = 0;
};

} // namespace qlsChess
