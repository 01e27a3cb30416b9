// Book moves: the candidates of the root position, a weighted and pruned random choice among
// them, and the listing of every legal move's book statistics.
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace qlsChess {

namespace {

using Candidates = quilbase::clsPCollection<clsBookEntryExt>;

// The list hands over pointers to pointers of the derived type, which do not convert to the base
// form, so each is copied into a base pointer first. A null argument is passed on as a null entry.
int CompareCandidates(const clsBookEntryExt* const* a, const clsBookEntryExt* const* b)
{
    const clsBookEntry* x = a ? *a : nullptr;
    const clsBookEntry* y = b ? *b : nullptr;
    return CompareEntries(&x, &y);
}

// An entry without games weighs nothing.
double Weight(const clsBookEntryExt& e)
{
    const int games = e.Games();
    return games > 0 ? std::sqrt(static_cast<double>(games)) : 0.0;
}

} // namespace

uint64_t clsEngineZirvane::BookKey()
{
    // The qualification is needed: inside the class the plain name would find this method itself.
    return qlsChess::BookKey(board);
}

bool clsEngineZirvane::LoadBook(const clsString& fileName)
{
    Output(clsString("loading book ") + fileName);
    if (book.LoadFromFile(fileName)) return true;
    Output(clsString("no book ") + fileName);
    return false;
}

// Tries every move of the root node on the board and looks up the position it leads to. Without
// prepare the root must already hold its generated moves. The board is back at the root position
// on return.
int clsEngineZirvane::CollectBookMoves(Candidates& list, bool prepare)
{
    clsSimpleNode& root = *root_;
    root.position = board;
    list.Clear(true, false);
    if (prepare) {
        top_ = root_;
        SetRootPosition();
        GenerateAll();
    }
    for (clsMove* m = root.begin; m != root.begin + root.count; ++m) {
        MakeMove(*m);
        // The generated moves may leave the own king attacked. MakeMove does not swap sides, so
        // board.us is still the mover here.
        if (!IsAttacked(board.kings & board.us, false)) {
            // This has to precede SwapSides, because it reads the mover's colour from board.side.
            SetEnPassant(*m);
            board.SwapSides();
            if (const clsBookEntry* entry = book.Find(qlsChess::BookKey(board))) {
                auto candidate = std::make_unique<clsBookEntryExt>(*entry, MoveText(m, true));
                // The list owns the candidate only once Add has accepted it; otherwise the
                // unique_ptr frees it.
                if (list.Add(candidate.get()) >= 0) candidate.release();
            }
        }
        board = root.position;
    }
    list.Sort(CompareCandidates);
    return list.Count();
}

// The weights decide only which candidates survive; the draw among the survivors does not look at
// them. With 10000, 400 and 1 games the weights are 100, 20 and 1 of 121, so the last falls below
// 2% and is dropped.
bool clsEngineZirvane::PlayBookMove()
{
    clsSimpleNode& root = *root_;
    root.position = board;
    Candidates list(1);
    if (CollectBookMoves(list, true) == 0) return false;
    double total = 0;
    for (int i = 0; i < list.Count(); ++i) total += Weight(*list.Get(i));
    if (total <= 0) return false; // every candidate without games
    // Walking from the back keeps the remaining indices valid. The total is not recomputed as
    // entries go.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (Weight(*list.Get(i)) / total < 0.02) list.RemoveAt(i, true);
    // Pruning can empty the list: 51 equal candidates hold 1.96% each.
    if (list.Count() == 0) return false;
    const clsBookEntryExt& chosen = *list.Get(quilbase::SharedRandom.Next(list.Count()));
    bool played = false;
    for (clsMove* m = root.begin; m != root.begin + root.count; ++m) {
        // Candidates carry the move's text and no pointer to it, so the chosen move is found again
        // by its text.
        if (MoveText(m, true).CompareNoCase(chosen.moveText) != 0) continue;
        SetBestMove(m);
        if (verbose) Output(clsString(" book move ") + chosen.moveText);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        played = true;
        break;
    }
    board = root.position;
    return played;
}

int clsEngineZirvane::ListBookMoves()
{
    // The loop below reads the root's moves and position, so it depends on this call having filled
    // them.
    Perft(1, 0);
    clsSimpleNode& root = *root_;
    double bestPercent = 0;
    clsString bestLine;
    for (clsMove* m = root.begin; m != root.begin + root.count; ++m) {
        MakeMove(*m);
        if (!IsAttacked(board.kings & board.us, false)) {
            SetEnPassant(*m);
            board.SwapSides();
            const uint64_t key = qlsChess::BookKey(board);
            clsString line;
            line.SetNumber(key, false, 16, 16);
            line += clsString(" ") + MoveText(m, true);
            if (const clsBookEntry* e = book.Find(key)) {
                const double percent = BookScore(*e) * 0.1;
                clsString shown;
                shown.SetDouble(percent, 2);
                line += clsString(" ") + e->wins + " " + e->draws + " " + e->losses + " " + shown + "%";
                // The comparison is strict: the first of equal moves stays best, and a move at 0
                // percent is never picked.
                if (percent > bestPercent) {
                    bestPercent = percent;
                    bestLine = line;
                }
            } else {
                line += " ???";
            }
            Output(line);
        }
        board = root.position;
    }
    Output(bestLine + " <--- best entry");
    return 1;
}

} // namespace qlsChess
