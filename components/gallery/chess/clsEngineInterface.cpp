/*
 * Gives an engine its default behaviour and the services that need no knowledge of the search:
 * text output, square and move parsing, the board diagram and the perft run. Most defaults only
 * answer 0, false or an empty text, for a derived engine to override. The services reach the
 * position through virtual calls such as GetFEN, SetPosition, PlayMove and Perft. Text for the
 * host passes through Output, which adds the protocol's prefix, while lines of a match are
 * collected in the clsMatch.
 */
#include "clsEngineInterface.h"

#include "clsTimer.h"

#include <algorithm>
#include <cstdio>

namespace qlsChess {

using quilbase::clsCStrings;

clsEngineInterface::clsEngineInterface(quilbase::clsTSafeOutput* log_, const clsString& name_)
    : clsThread(name_), log(log_), name(name_)
{
}

clsEngineInterface::~clsEngineInterface() = default;

bool clsEngineInterface::Pause()
{
    paused = 1;
    return true;
}

bool clsEngineInterface::IsPaused()
{
    return paused != 0;
}

bool clsEngineInterface::Resume()
{
    // The mark is cleared before the start, so the new thread never finds the engine still paused.
    paused = 0;
    return Start();
}

// This default only sets the mark and returns at once. It does not wait for the thread, so an
// engine with a real search has to override it.
bool clsEngineInterface::StopThinking()
{
    Pause();
    return true;
}

int clsEngineInterface::ListBookMoves()
{
    return 0;
}

bool clsEngineInterface::PlayBookMove()
{
    return false;
}

clsString clsEngineInterface::SearchStatistics(int64_t)
{
    return clsString();
}

int clsEngineInterface::CollectBookMoves(quilbase::clsPCollection<clsBookEntryExt>&, bool)
{
    return 0;
}

void clsEngineInterface::StoreFlag(uint8_t flag)
{
    storedFlag = flag;
}

bool clsEngineInterface::SetOption(const clsString& optionName, const clsString& value)
{
    // No name is refused: the pair is stored and the result is true, so a caller cannot learn from
    // it whether the option has any effect.
    options.Put(optionName, value, true, false);
    return true;
}

int clsEngineInterface::SearchPosition(int, uint64_t& nodeCount)
{
    nodeCount = 0;
    return 0;
}

void clsEngineInterface::LogLine(const clsString& text)
{
    if (match) WriteMatchLog(*match, seat, text);
    else Output(clsString(" =====>\t") + name + ":\t" + text);
}

void clsEngineInterface::WriteMatchLog(clsMatch& m, int seat_, const clsString& text)
{
    const char seats[] = "WB-";
    clsString line;
    // Seat 2 and any number outside 0 to 2 give '-', which keeps the index inside the array.
    line += seat_ >= 0 && seat_ <= 2 ? seats[seat_] : '-';
    line += "\t";
    line += text;
    // Each line is kept in the match, but it reaches the match's log only with logAll set or when
    // it mentions a forfeit in any letter case.
    m.lines.AddValue(line);
    if ((m.logAll || text.ToLower().Contains("forfeit")) && m.log)
        m.log->Write(clsString("#\tG") + m.gameNumber + "\t" + line, true);
}

// Without a log the text is dropped, and a protocol other than 0 or 1 silences the engine.
void clsEngineInterface::Output(const clsString& text)
{
    if (!log) return;
    if (protocol == 0) log->Write(clsString("# ") + text, true);
    else if (protocol == 1) log->Write(clsString("info string ") + text, true);
}

void clsEngineInterface::OutputLines(const clsCStrings& lines)
{
    for (int i = 0; i < lines.Count(); ++i) {
        clsString line = lines.ValueAt(i);
        // BoardDiagram ends its rows with "\r\n" and PrintPosition splits at '\n', so a '\r' is
        // left at the end of the rows.
        line.TrimRight('\r');
        Output(line);
    }
}

void clsEngineInterface::PrintPosition()
{
    OutputLines(clsCStrings(BoardDiagram(), '\n'));
    Output(clsString(IsWhiteToMove() ? "white" : "black") + " [" + GetFEN() + "]");
    Output(clsString());
}

clsString clsEngineInterface::BoardDiagram()
{
    const clsString fen = GetFEN();
    clsString diagram;
    for (int i = 0; i < fen.Length() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        // A digit stands for that many empty squares: "4P3" becomes "----P---". The loop ends at
        // the first space, before the side to move.
        if (c >= '1' && c <= '8') diagram += clsString::Fill('-', c - '0');
        else if (c == '/') diagram += "\r\n";
        else diagram += c;
    }
    return diagram;
}

bool clsEngineInterface::IsWhiteToMove()
{
    return true;
}

void clsEngineInterface::SetMaxDepth(int depth)
{
    searchDepth = depth;
}

void clsEngineInterface::LogMoves(int) {}

Bitboard clsEngineInterface::ParseSquare(const clsString& text)
{
    const char f = text[0];
    const char r = text[1];
    if (f < 'a' || f > 'h' || r < '1' || r > '8') return 0;
    // For "e4" the bit is 8 * 3 + (7 - 4) = 27.
    return Bitboard(1) << (8 * (r - '1') + (7 - (f - 'a')));
}

// Writes two characters and no terminator; SquareText supplies the zero itself.
void clsEngineInterface::SquareChars(Bitboard square, char* buffer)
{
    buffer[0] = static_cast<char>('a' + FileOf(square));
    buffer[1] = static_cast<char>('1' + RankOf(square));
}

clsString clsEngineInterface::SquareText(Bitboard square)
{
    char text[3] = {0, 0, 0};
    SquareChars(square, text);
    return clsString(text);
}

// Squares are read at positions 0 and 2, the promotion at 4, or at 5 after a '='. A bad square is
// not caught here but goes on to PlayMove as 0.
bool clsEngineInterface::PlayMoveText(const clsString& text)
{
    const Bitboard from = ParseSquare(text);
    const Bitboard to = ParseSquare(text.Mid(2));
    char promotion = text[4];
    if (promotion == '=') promotion = text[5];
    return PlayMove(from, to, promotion);
}

namespace {

// The unsigned number at the start of text; 0 when it does not start with a digit.
uint64_t LeadingNumber(const clsString& text)
{
    uint64_t n = 0;
    for (int i = 0; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tested before the multiplication, so a number too large for 64 bits gives UINT64_MAX
        // instead of wrapping round.
        if (n > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        n = n * 10 + digit;
    }
    return n;
}

clsString Number(uint64_t n)
{
    clsString s;
    s.SetNumber(n, false);
    return s;
}

} // namespace

int clsEngineInterface::RunPerft(const clsString& fileName, int depth, bool verbose)
{
    clsCStrings lines;
    clsString outName;
    int first = 0;
    if (fileName.IsEmpty()) {
        lines.AddValue(GetFEN());
    } else {
        lines.LoadLines(fileName);
        outName = fileName;
        outName.SetExtension(".out.txt");
        clsString done;
        const int size = done.LoadFromFile(outName);
        // Every finished position leaves exactly one line in the result file, so its line count is
        // the index of the next position to do.
        first = static_cast<int>(std::count(done.c_str(), done.c_str() + size, '\n'));
        Output(clsString("starting perft from perft line ") + first);
    }

    quilbase::clsTimer watch(clsString(), true);
    for (int i = first; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        const int comma = line.IndexOf(',');
        const clsString position = comma >= 0 ? line.Left(comma) : line;
        const uint64_t expected = LeadingNumber(comma >= 0 ? line.AfterLast(',') : line);
        Output(clsString() + (i + 1) + "/" + lines.Count() + "\t" + line);

        // A position the engine refuses is not counted: the count would be the previous one's.
        const bool accepted = SetPosition(position);
        // Restarted after SetPosition, so that only the count itself is timed.
        watch.Restart();
        const uint64_t count = accepted ? Perft(depth, verbose ? 1 : 0) : 0;
        // At least 1 ms, since the rate below divides by it.
        const uint64_t ms = static_cast<uint64_t>(std::max<int64_t>(watch.Elapsed(), 1));

        clsString result = position;
        if (count > 0) {
            // Dividing first avoids the overflow of count * 1000. For 5,000,500 nodes in 2000 ms
            // the parts are 2500 * 1000 and 500 * 1000 / 2000 = 250, together 2,500,250.
            const uint64_t nps = count / ms * 1000 + count % ms * 1000 / ms;
            result += clsString("\t[TIME_MS=") + Number(ms) + "]\t[NPS=" + Number(nps) + "]\t[STATUS=" +
                      (expected == 0 || expected == count ? "OK" : "ERROR") + "]";
        }
        // Also written for a position that was refused or counted 0; without its line a resumed
        // run would start at the wrong place.
        result += "\r\n";
        if (!outName.IsEmpty()) {
            // Opened and closed for every position, so an interrupted run keeps its finished
            // lines. Binary mode leaves "\r\n" as it is.
            if (std::FILE* out = std::fopen(outName.c_str(), "ab")) {
                std::fwrite(result.c_str(), 1, static_cast<size_t>(result.Length()), out);
                std::fclose(out);
            }
        }
    }
    return 0;
}

} // namespace qlsChess
