#include "OrtanisCommands.h"

namespace ortaniscommands {

namespace {

template <int Position, typename Method>
bool EvaluateAt(Archive& archive, Method method, qsockets::clsTcpPacket& packet)
{
    if constexpr (IsSent(CodeOf(Position))) {
        EvaluateMethod(archive, method, packet);
        return true;
    } else {
        return false;
    }
}

constexpr int kCounterBase = __COUNTER__;

} // namespace

bool EvaluateRequest(Archive& archive, int code, qsockets::clsTcpPacket& packet)
{
    if (code == kFirstCode) {
        // Reload is answered with the archive's connected state; its flag is not looked at.
        bool ignored = false;
        packet.UnPack_bool(ignored);
        packet.Reset();
        packet.Pack_int(0);
        packet.Pack_bool(archive.GetConnected());
        return true;
    }
    const int position = PositionOfCode(code);
#define TORTANIS_EVALUATE(name, result, params, args, qualifier)                                                    \
    {                                                                                                               \
        constexpr int at = __COUNTER__ - kCounterBase;                                                              \
        static_assert(kNames[at] == #name);                                                                         \
        if (position == at)                                                                                         \
            return EvaluateAt<at>(archive, static_cast<result (Archive::*) params qualifier>(&Archive::name), packet); \
    }
    TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_EVALUATE)
#undef TORTANIS_EVALUATE
    return false;
}

} // namespace ortaniscommands
