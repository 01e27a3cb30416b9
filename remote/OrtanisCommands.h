// The remote command table, made from the archive component's operation table: the operations
// from Reload to CreateTables take the codes 3 to 37, CreateTablesFromStrings and StoreMail have
// none, and every later operation keeps its position as its code (38 to 208). A request is the
// packet header, the code and every parameter (out-parameters too) in declaration order; a reply
// is the header, the error code and, when it is 0, the result and then every out-parameter.
// Each value travels by the packet's kind for its type (PackValue / UnPackValue below).
#pragma once

#include "OrtanisArchive.h"
#include "clsTcpPacket.h"
#include "Baseutils.h"

#include <array>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ortaniscommands {

#define TORTANIS_COMMAND_NAME(name, result, params, args, qualifier) std::string_view(#name),
// By position in the operation table, from 1.
inline constexpr std::array kNames{std::string_view(), TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_COMMAND_NAME)};
#undef TORTANIS_COMMAND_NAME

constexpr int PositionOf(std::string_view name)
{
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return 0;
}

inline constexpr int kOperationCount = static_cast<int>(kNames.size()) - 1;
// The two operations that stay local in both modes and break the numbering.
inline constexpr int kUncodedFirst = PositionOf("CreateTablesFromStrings");
inline constexpr int kUncodedLast = PositionOf("StoreMail");
static_assert(kUncodedLast == kUncodedFirst + 1);

inline constexpr int kExtensionCode = 2;
inline constexpr int kFirstCode = 3;
inline constexpr int kDebugLogCode = 3 + PositionOf("EnableDebugLog") - 1;
// The operations right after Reload need a local file and are refused in TCP mode.
inline constexpr int kFirstLocalOnly = 4;
inline constexpr int kLastLocalOnly = 11;

// The code of the operation at a position, 0 for an operation without one.
constexpr int CodeOf(int position)
{
    if (position < 1 || position > kOperationCount) return 0;
    if (position < kUncodedFirst) return position + kFirstCode - 1;
    if (position > kUncodedLast) return position;
    return 0;
}

inline constexpr int kLastCode = CodeOf(kOperationCount);
static_assert(kLastCode == 208 && kDebugLogCode == 24);
static_assert(CodeOf(kUncodedFirst - 1) == 37 && CodeOf(kUncodedLast + 1) == 38);

// The position of the operation of a code, 0 for a code without one.
constexpr int PositionOfCode(int code)
{
    if (code < kFirstCode) return 0;
    for (int position = 1; position <= kOperationCount; ++position)
        if (CodeOf(position) == code) return position;
    return 0;
}

constexpr bool IsLocalOnly(int code) { return code >= kFirstLocalOnly && code <= kLastLocalOnly; }
// The codes a client sends.
constexpr bool IsSent(int code)
{
    return PositionOfCode(code) != 0 && !IsLocalOnly(code) && code != kDebugLogCode;
}

using Archive = TOrtanisArchive;
// The type names of the operation table.
using clsString = Archive::clsString;
using clsStrings = Archive::clsStrings;
using clsCStrings = Archive::clsCStrings;
using clsCInts = Archive::clsCInts;
using clsCurrency = Archive::clsCurrency;
using clsDateTime = Archive::clsDateTime;
using tagStringCompare = Archive::tagStringCompare;
using clsRecords = Archive::clsRecords;
using clsRowSet = Archive::clsRowSet;
using clsTableInfo = Archive::clsTableInfo;
using clsMaster = Archive::clsMaster;

// ---- values by kind ----

inline void PackValue(qsockets::clsTcpPacket& p, bool v) { p.Pack_bool(v); }
inline void PackValue(qsockets::clsTcpPacket& p, int v) { p.Pack_int(v); }
inline void PackValue(qsockets::clsTcpPacket& p, unsigned v) { p.Pack_unsigned(v); }
inline void PackValue(qsockets::clsTcpPacket& p, char v) { p.Pack_char(v); }
inline void PackValue(qsockets::clsTcpPacket& p, double v) { p.Pack_double(v); }
inline void PackValue(qsockets::clsTcpPacket& p, uint64_t v) { p.Pack_int64(static_cast<int64_t>(v)); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsString& v) { p.Pack_string(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsStrings& v) { p.Pack_strings(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsCStrings& v) { p.Pack_cstrings(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsCInts& v) { p.Pack_cints(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsMaster& v) { p.Pack_master(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsTableInfo& v) { p.Pack_tableinfo(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsCurrency& v) { p.Pack_currency(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsDateTime& v) { p.Pack_datetime(v); }
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::tagStringCompare& v) { p.Pack_compare(v); }
// The outer keys of the list of lists do not travel.
inline void PackValue(qsockets::clsTcpPacket& p, const Archive::clsRecords& v)
{
    qsockets::clsStringsList list;
    for (int i = 0; i < v.Count(); ++i) list.Add(new Archive::clsStrings(*v.Get(i)));
    p.Pack_stringslist(list);
}

// Each replaces the target with the value read: lists are emptied before their items go in.
inline void UnPackValue(qsockets::clsTcpPacket& p, bool& v) { p.UnPack_bool(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, int& v) { p.UnPack_int(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, unsigned& v) { p.UnPack_unsigned(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, char& v) { p.UnPack_char(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, double& v) { p.UnPack_double(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, uint64_t& v) { v = static_cast<uint64_t>(p.UnPack_int64()); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsString& v) { p.UnPack_string(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsStrings& v) { p.UnPack_strings(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsCStrings& v)
{
    v.Clear();
    p.UnPack_cstrings(v);
}
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsCInts& v)
{
    v.Clear();
    p.UnPack_cints(v);
}
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsMaster& v) { p.UnPack_master(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsTableInfo& v)
{
    Archive::clsTableInfo read;
    p.UnPack_tableinfo(read);
    v = read;
}
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsCurrency& v) { p.UnPack_currency(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsDateTime& v) { p.UnPack_datetime(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::tagStringCompare& v) { p.UnPack_compare(v); }
inline void UnPackValue(qsockets::clsTcpPacket& p, Archive::clsRecords& v)
{
    qsockets::clsStringsList list;
    p.UnPack_stringslist(list);
    v.Clear(true);
    for (int i = 0; i < list.Count(); ++i) v.Add(new Archive::clsStrings(*list.Item(i)));
}

// A parameter that the reply carries back: a non-const reference.
template <typename T>
inline constexpr bool kIsOut = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;

// An operation's result and declared parameter types, as a tag.
template <typename R, typename... P>
struct Signature {};
template <typename R, typename... P>
constexpr Signature<R, P...> SignatureOf(R (Archive::*)(P...))
{
    return {};
}
template <typename R, typename... P>
constexpr Signature<R, P...> SignatureOf(R (Archive::*)(P...) const)
{
    return {};
}

// Reads the reply's out-parameters into the caller's, in declaration order.
template <typename... Params, typename... Args>
void UnPackOuts(qsockets::clsTcpPacket& p, Args&... args)
{
    (
        [&] {
            if constexpr (kIsOut<Params>) UnPackValue(p, args);
        }(),
        ...);
}

// The error code of a reply that carries no values.
enum ReplyError {
    reNone = 0,
    reMalformed = 1,   // unknown code, local-only operation, value of the wrong kind, packet too short
    reNotLoggedIn = 2, // any request but a login before a successful login
    reRefused = 3,     // refused by the server's rules on sessions and on what a peer may reach
    reFailed = 4,      // the operation itself failed
};
// Ends the evaluation of a request with the code's reply.
struct RequestError {
    int code;
};

// Looks at each argument of a request once it is read and before the operation runs: it may
// change the argument or refuse the request by throwing RequestError{reRefused}. Only the types
// that name something outside the archive or a session, size a sheet, number a folder, or ask
// for a write, have a hook.
class RequestRules {
public:
    virtual ~RequestRules() = default;
    virtual void Check(int /*code*/, int /*index*/, int& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, bool& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, clsString& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, clsStrings& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, clsCStrings& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, clsCInts& /*value*/) {}
    virtual void Check(int /*code*/, int /*index*/, clsTableInfo& /*value*/) {}
};

template <typename T>
void CheckValue(RequestRules& /*rules*/, int /*code*/, int /*index*/, T& /*value*/)
{
}
inline void CheckValue(RequestRules& rules, int code, int index, int& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, bool& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, clsString& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, clsStrings& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, clsCStrings& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, clsCInts& value) { rules.Check(code, index, value); }
inline void CheckValue(RequestRules& rules, int code, int index, clsTableInfo& value)
{
    rules.Check(code, index, value);
}

// Runs a step, turning whatever it throws into the reply's error code.
template <typename Step>
auto Guarded(int error, Step step)
{
    try {
        return step();
    } catch (const RequestError&) {
        throw;
    } catch (quilbase::clsThrowString* thrown) {
        delete thrown; // the catcher owns it
    } catch (...) {
    }
    throw RequestError{error};
}

// Evaluates one request on an archive, the read position past the code: reads the parameters,
// lets the rules look at them, runs the operation and leaves the reply (error code 0, result,
// out-parameters) in the packet. A value that cannot be read throws RequestError{reMalformed},
// an operation that throws RequestError{reFailed}.
template <typename Result, typename... Params, typename Method>
void Evaluate(Archive& archive, Method method, qsockets::clsTcpPacket& p, int code, RequestRules* rules)
{
    std::tuple<std::remove_cvref_t<Params>...> values;
    Guarded(reMalformed, [&] { std::apply([&](auto&... v) { (UnPackValue(p, v), ...); }, values); });
    if (rules) {
        int index = 0;
        std::apply([&](auto&... v) { (CheckValue(*rules, code, index++, v), ...); }, values);
    }
    auto outs = [&] {
        std::apply(
            [&](auto&... v) {
                (
                    [&] {
                        if constexpr (kIsOut<Params>) PackValue(p, v);
                    }(),
                    ...);
            },
            values);
    };
    if constexpr (std::is_void_v<Result>) {
        Guarded(reFailed, [&] { std::apply([&](auto&... v) { (archive.*method)(v...); }, values); });
        p.Reset();
        p.Pack_int(0);
    } else {
        const Result result =
            Guarded(reFailed, [&] { return std::apply([&](auto&... v) { return (archive.*method)(v...); }, values); });
        p.Reset();
        p.Pack_int(0);
        PackValue(p, result);
    }
    outs();
}

template <typename R, typename... P>
void EvaluateMethod(Archive& archive, R (Archive::*method)(P...), qsockets::clsTcpPacket& p, int code,
                    RequestRules* rules)
{
    Evaluate<R, P...>(archive, method, p, code, rules);
}
template <typename R, typename... P>
void EvaluateMethod(Archive& archive, R (Archive::*method)(P...) const, qsockets::clsTcpPacket& p, int code,
                    RequestRules* rules)
{
    Evaluate<R, P...>(archive, method, p, code, rules);
}

// Runs the request in the packet on the archive and leaves its reply in the packet; false, the
// packet untouched, for a code without an operation or of a local-only one. The packet's read
// position stands past the code. Code 3 answers the archive's connected state and reads nothing
// more. Failures throw RequestError (above).
bool EvaluateRequest(Archive& archive, int code, qsockets::clsTcpPacket& packet, RequestRules* rules = nullptr);

} // namespace ortaniscommands
