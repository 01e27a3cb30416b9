// The think: the book first, otherwise the search deepened two plies at a time until the
// maximum depth, a mate or a stop; then the optional random choice. Runs on the engine thread.
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <algorithm>

namespace qlsChess {

bool clsEngineZirvane::Start()
{
    // A think still running keeps whatever stop it was given.
    if (!IsRunning()) stop_ = 0;
    return clsEngineInterface::Start();
}

// Start clears stop_ before this body runs, so nothing here clears it again. ThinkResult returns
// the stored value, which belongs to this think once the thread has ended.
void clsEngineZirvane::Run()
{
    thinkResult_ = ThinkUntilStopped();
}

bool clsEngineZirvane::Think()
{
    stop_ = 0;
    return ThinkUntilStopped();
}

bool clsEngineZirvane::ThinkUntilStopped()
{
    if (verbose) Output(" engine's running");
    if (resultMutex.Lock()) {
        // Marks the mailbox empty before any work, so that the move of an earlier think is not
        // taken for a result of this one.
        bestMove_.flags = kFlagIllegal;
        bestMove_.score = -15000;
        resultMutex.Unlock();
    }
    ClearCounters();
    thinkTimer_.Restart();

    const clsString random("-random"), timed("-timed"), proportional("-proportional");
    const bool isRandom = switches.Find(&random) >= 0;
    const bool isTimed = switches.Find(&timed) >= 0;
    const bool isProportional = switches.Find(&proportional) >= 0;
    int proportion = 60;
    if (isProportional && !switches.Value(proportional).IsEmpty())
        proportion = static_cast<int>(switches.Value(proportional).ToInt64(60));
    // A fixed depth wins over the switches, and "-random" alone needs no more than depth 2. The
    // limit of 127 is cut by the next line to kMaxDepth, 126, which keeps the search inside the
    // node array.
    int maxDepth = fixedDepth ? fixedDepth : (isRandom && !isTimed && !isProportional ? 2 : 127);
    maxDepth = std::min(maxDepth, kMaxDepth);

    ResetNodes();
    if (singleIteration || !PlayBookMove()) {
        // The balance must be in the board before the copy to the root, because moves are undone
        // by copying the node's position back.
        CountMaterial(board);
        top_ = root_;
        root_->position = board;
        root_->legal = 0;
        SetRootPosition();
        // Without a legal move the result depends on check alone: true for mate, false for
        // stalemate. The random choice is skipped as well.
        if (GenerateAll() == 0 || FilterLegal() == 0) return IsAttacked(board.kings & board.us, false);
        SortByValue();
        if (verbose) Output(clsString(" ") + root_->count + " moves to analyze");
        // A fixed depth gets exactly one pass: 5 starts at 5, and the step to 7 passes maxDepth.
        // Otherwise the depths are 2, 4, 6 and so on.
        iterationDepth_ = fixedDepth ? std::min(fixedDepth, kMaxDepth) : 2;
        while (iterationDepth_ <= maxDepth && !stop_) {
            SearchRoot();
            SortByScore();
            // Depth counts single moves of either side: depth 6 gives 6 / 2 - 1 = 2. Fixed depth 1
            // gives -1, which is raised to 0 for the unsigned mateDistance.
            const int moves = iterationDepth_ / 2 - 1;
            int score = -15000;
            if (resultMutex.Lock()) {
                bestMove_.mateDistance = static_cast<uint8_t>(std::max(moves, 0));
                score = (bestMove_.flags & kFlagIllegal) ? -15000 : bestMove_.score;
                if (score > 4999) bestMove_.flags |= kFlagMates;
                else if (score < -4999) bestMove_.flags |= kFlagMated;
                resultMutex.Unlock();
            }
            if (score > 4999) {
                int unused = 0;
                if (verbose)
                    Output(clsString("I'll win in ") + moves + " moves playing " + BestMoveText(false, unused));
                break;
            }
            if (score < -4999) {
                if (verbose) Output(clsString("I'll lose in ") + moves + " moves");
                break;
            }
            if (singleIteration) break;
            iterationDepth_ += 2;
        }
    }
    thinkTimer_.Stop();

    if (isRandom) {
        top_ = root_;
        FilterLegal();
        clsSimpleNode& root = *root_;
        if (!isProportional) {
            if (root.count > 0) SetBestMove(root.begin + quilbase::SharedRandom.Next(root.count));
        } else {
            // A later move is reached only when all before it were passed over. With proportion 60
            // a draw of 75 passes a move over, and so does a score of -940 or less, a queen's
            // value. If none is taken, the earlier best move stays.
            for (clsMove* m = root.begin; m != root.begin + root.count; ++m) {
                if (quilbase::SharedRandom.Next(100) <= proportion && m->score > -940) {
                    SetBestMove(m);
                    break;
                }
            }
        }
    }
    if (verbose) Output(" engine stopped");
    return true;
}

// The request must come before Join, which would otherwise wait for the search to end by itself.
bool clsEngineZirvane::StopThinking()
{
    stop_ = 1;
    Join();
    return true;
}

clsString clsEngineZirvane::SearchStatistics(int64_t ms)
{
    clsString text;
    if (ms != 0) {
        clsString rate;
        // Nodes per millisecond are thousands per second: 3,000,000 nodes in 2000 ms give 1500
        // Knps. The test for 0 above prevents a division by zero.
        rate.SetNumber(nodeCounter_ / static_cast<uint64_t>(ms < 0 ? -ms : ms), false);
        text = clsString() + static_cast<int>(ms) + " ms " + rate + " Knps";
    }
    if (nodeCounter_ != 0) {
        clsString hits, percent, repeats;
        hits.SetNumber(tableHits_, false);
        percent.SetDouble(static_cast<double>(tableHits_) * 100.0 / static_cast<double>(nodeCounter_), 2);
        repeats.SetNumber(repetitionHits_, false);
        text += clsString(", TT hits: ") + hits + " " + percent + "%, Rept.Hits: " + repeats;
    }
    return text;
}

} // namespace qlsChess
