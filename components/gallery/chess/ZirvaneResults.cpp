// The engine's weights from named parameter sets, and the best-move mailbox with its texts.
#include "clsEngineZirvane.h"
#include "clsRandom.h"

#include <algorithm>

namespace qlsChess {

namespace {

// Each entry is a name, '=' and sixteen numbers matched to the weights by position, so their order
// matters.
const char* const kParameterSets[] = {
    "Simple5=7 20 20 5 5 8 8 10 10 20 5 1 5 15 5 10",
    "GEN_26_12_1=7 70 20 5 5 8 8 10 10 20 5 1 5 10 5 10",
    "GEN_26_12_2=7 70 20 46 46 8 8 10 10 20 5 1 5 64 5 10",
    "GEN_26_12_3=33 80 20 5 88 8 32 10 10 20 5 1 5 10 5 10",
    "GEN_28_18_1=7 70 20 5 5 8 8 15 87 99 5 1 5 10 5 10",
};

// Leading decimal digits; 0 when there are none.
int LeadingDigits(const clsString& text)
{
    int64_t n = 0;
    for (int i = 0; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<int>(n);
}

} // namespace

// An empty name falls back to the "soul" option, then the "-soul" switch, then "Simple5". Names
// compare without regard to case. A name found in no set leaves the weights unchanged.
void clsEngineZirvane::SelectParameters(const clsString& setName)
{
    parameterSetName = setName;
    if (parameterSetName.IsEmpty()) parameterSetName = options.Value("soul");
    if (parameterSetName.IsEmpty()) parameterSetName = switches.Value("-soul");
    if (parameterSetName.IsEmpty()) parameterSetName = "Simple5";
    for (const char* set : kParameterSets) {
        const clsString text(set);
        if (text.FirstToken('=').CompareNoCase(parameterSetName) == 0) LoadParameters(text);
    }
}

// Takes the name in the set's own spelling, so "simple5" ends up as "Simple5". Each weight is
// zeroed first, so weights beyond the last number given are 0.
void clsEngineZirvane::LoadParameters(const clsString& setText)
{
    const int equals = setText.IndexOf('=');
    parameterSetName = equals >= 0 ? setText.Left(equals) : setText;
    const clsString numbers = equals >= 0 ? setText.Mid(equals + 1) : clsString();
    int pos = 0;
    for (int& w : weights) {
        w = 0;
        while (pos < numbers.Length() && numbers[pos] == ' ') ++pos;
        const int start = pos;
        while (pos < numbers.Length() && numbers[pos] != ' ') ++pos;
        if (pos > start) w = LeadingDigits(numbers.SubString(start, pos - start));
    }
}

// Mixes the other engine's weights into this one's. With draws from 0 to 99, about 2 in 100
// weights become random, 8 the average of both (20 and 10 give 15), 60 the other's, and the
// remaining 30 stay.
void clsEngineZirvane::MutateParameters(clsEngineInterface& other)
{
    const quilbase::clsCStrings theirs(other.ParametersText(), '\t');
    for (int i = 0; i < 16; ++i) {
        const int o = LeadingDigits(theirs.ValueAt(i));
        const int r = quilbase::SharedRandom.Next(100);
        if (r <= 1) weights[i] = quilbase::SharedRandom.Next(105);
        else if (r <= 9) weights[i] = (o + weights[i]) / 2;
        else if (r <= 69) weights[i] = o;
    }
}

// A tab follows each number; MutateParameters splits the text at these tabs and relies on the
// order.
clsString clsEngineZirvane::ParametersText()
{
    clsString text;
    for (const int w : weights) {
        text += clsString() + w;
        text += '\t';
    }
    return text;
}

void clsEngineZirvane::SetDefaultParameters()
{
    // Passing a name bypasses the option and the switch that an empty one would consult.
    SelectParameters("simple5");
}

bool clsEngineZirvane::SetBestMove(const clsMove* move)
{
    if (!resultMutex.Lock()) return false;
    if (move) {
        bestMove_ = *move;
        // InfoText runs on the host's thread: it shows these copies, never the live counters.
        infoDepth_ = iterationDepth_;
        infoNodes_ = nodeCounter_;
        infoMs_ = thinkTimer_.Elapsed();
    } else {
        // Only the flag changes, so the old squares and score remain and SearchRoot can still
        // compare against them.
        bestMove_.flags = kFlagIllegal;
    }
    resultMutex.Unlock();
    return true;
}

clsMove clsEngineZirvane::BestMove()
{
    quilbase::clsCriticalSection lock(resultMutex);
    return bestMove_;
}

// With take set, the move is handed out once and later calls get empty text until a new one is
// stored. The score is left untouched when there is no move.
clsString clsEngineZirvane::BestMoveText(bool take, int& score)
{
    quilbase::clsCriticalSection lock(resultMutex);
    if (bestMove_.flags & kFlagIllegal) return clsString();
    score = bestMove_.score;
    const clsString text = MoveText(&bestMove_, false);
    if (take) bestMove_.flags = kFlagIllegal;
    return text;
}

clsString clsEngineZirvane::InfoText()
{
    quilbase::clsCriticalSection lock(resultMutex);
    if (bestMove_.flags & kFlagIllegal) return clsString();
    // 210 is shown as 200. Mates replace this value with 100000 plus the distance, or the distance
    // minus 100000 for the losing side.
    int shown = bestMove_.score * 100 / 105;
    if (bestMove_.flags & kFlagMates) shown = 100000 + bestMove_.mateDistance;
    else if (bestMove_.flags & kFlagMated) shown = bestMove_.mateDistance - 100000;
    clsString nodes;
    nodes.SetNumber(infoNodes_, false);
    // Starting from a clsString makes each '+' join text; a number plus a literal would move a
    // pointer.
    return clsString() + infoDepth_ + " " + shown + "  " + static_cast<int>(infoMs_ / 10) + " " +
           nodes + " " + MoveText(&bestMove_, true);
}

void clsEngineZirvane::SetMaxDepth(int depth)
{
    depthLimit_ = std::min(depth, kNodeCount);
    searchDepth = depthLimit_;
}

} // namespace qlsChess
