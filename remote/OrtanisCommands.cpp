/*
 * Turns a request code known only at run time into a call of the matching archive operation: the
 * operation table expands into one position test per operation, and the match instantiates the
 * typed read, run and reply steps of the header.
 */
#include "OrtanisCommands.h"

namespace ortaniscommands {

namespace {

template <int Position, typename Method>
bool EvaluateAt(Archive& archive, Method method, qsockets::clsTcpPacket& packet, RequestRules* rules)
{
    constexpr int code = CodeOf(Position);
    // Decided at compile time, so no evaluation is instantiated for Reload, uncoded (0) or
    // local-only operations: positions 1 to 9 give codes 3 to 11 and yield false, position 10
    // gives 12 and runs.
    if constexpr (code > kFirstCode && !IsLocalOnly(code)) {
        EvaluateMethod(archive, method, packet, code, rules);
        return true;
    } else {
        return false;
    }
}

// Must stand before the expansion below: the first __COUNTER__ there is one higher, so positions
// start at 1 as in kNames.
constexpr int kCounterBase = __COUNTER__;

} // namespace

bool EvaluateRequest(Archive& archive, int code, qsockets::clsTcpPacket& packet, RequestRules* rules)
{
    if (code == kFirstCode) {
        // A remote Reload reloads nothing: it is answered with the archive's connected state, and
        // its flag is left unread.
        packet.Reset();
        packet.Pack_int(0);
        packet.Pack_bool(archive.GetConnected());
        return true;
    }
    // A code without an operation gives 0, which matches no position.
    const int position = PositionOfCode(code);
// The cast picks the overload with the declared signature, const included.
#define TORTANIS_EVALUATE(name, result, params, args, qualifier)                                                    \
    {                                                                                                               \
        constexpr int at = __COUNTER__ - kCounterBase;                                                              \
        static_assert(kNames[at] == #name);                                                                         \
        if (position == at)                                                                                         \
            return EvaluateAt<at>(archive, static_cast<result (Archive::*) params qualifier>(&Archive::name), packet, \
                                  rules);                                                                     \
    }
    TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_EVALUATE)
#undef TORTANIS_EVALUATE
    return false;
}

} // namespace ortaniscommands
