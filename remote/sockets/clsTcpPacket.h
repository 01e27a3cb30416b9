// clsTcpPacket: the unit of the remote archive protocol, a string of tagged values. Every value
// is one tag byte and a payload; integers are unsigned LEB128 (7 bits a byte, lowest group
// first, bit 7 set on every byte but the last), a 32-bit int as its unsigned pattern. Compound
// values nest complete tagged values. A packet begins with a header: the int 97 and the
// date-time of its Reset (02 61 13 04 02 08 and the eight packed bytes).
//
// Readers take the tag they expect and raise "clsTcpPacket::CheckCode failed!" on any other
// (a bool on anything but 14/15 raises "UnPack_bool failed!"); nothing read is rolled back.
// Every reader looks only at the bytes really there: a LEB128 longer than 5 bytes (10 for a
// 64-bit value) fails like a wrong tag, and no count is trusted before its items are read.
#pragma once

#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsMaster.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsTableInfo.h"

#include <cstdint>

namespace qsockets {

using quilbase::clsString;

// A list of key/value lists, as the protocol carries it (the outer keys do not travel).
using clsStringsList = quilbase::clsCollection<quilbase::clsStrings, clsString>;

class clsTcpPacket : public clsString {
public:
    // The value kinds; 0, 5, 6, 13 and everything above 21 are not used.
    enum Tag {
        tagChar = 1,
        tagInt = 2,
        tagUnsigned = 3,
        tagString = 4,
        tagStrings = 7,
        tagCStrings = 8,
        tagMaster = 9,
        tagTableInfo = 10,
        tagIntegers = 11,
        tagCInts = 12,
        tagFalse = 14,
        tagTrue = 15,
        tagCurrency = 16,
        tagCompare = 17,
        tagDouble = 18,
        tagDateTime = 19,
        tagStringsList = 20,
        tagInt64 = 21,
    };
    static constexpr int kHeaderCode = 97;
    static constexpr int kReservedBytes = 1048576;

    clsTcpPacket();
    clsTcpPacket(const clsTcpPacket&) = delete;
    clsTcpPacket& operator=(const clsTcpPacket&) = delete;
    ~clsTcpPacket() override;

    virtual void Release();
    // A copy of the bytes, rewound past their header when they have one.
    virtual void SetBytes(const clsString& bytes);
    using clsString::SetBytes;

    void Reset();
    void Rewind();
    int ReadPosition() const { return position_; }
    int UserId() const { return userId_; }
    void SetUserId(int id) { userId_ = id; }
    // The connection's own state, kept like the user id: never sent, kept by Reset and by a new
    // packet's arrival. The peer text is set by the connection that received the packet.
    const clsString& Peer() const { return peer_; }
    void SetPeer(const clsString& peer) { peer_ = peer; }
    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

    char NextByte();
    bool CheckCode(int tag);
    void PackCode(int tag);

    void Pack_char(const char& value);
    void Pack_int(const int& value);
    void Pack_unsigned(const unsigned& value);
    void Pack_string(const clsString& value);
    void Pack_strings(const quilbase::clsStrings& value);
    void Pack_cstrings(const quilbase::clsCStrings& value);
    void Pack_master(const ortanis::clsMaster& value);
    void Pack_tableinfo(const ortanis::clsTableInfo& value);
    void Pack_integers(const quilbase::clsIntegers& value);
    void Pack_cints(const quilbase::clsCInts& value);
    void Pack_bool(const bool& value);
    void Pack_currency(const quilbase::clsCurrency& value);
    void Pack_compare(const quilbase::tagStringCompare& value);
    void Pack_double(const double& value);
    void Pack_datetime(const quilbase::clsDateTime& value);
    void Pack_stringslist(const clsStringsList& value);
    void Pack_int64(const int64_t& value);

    void UnPack_char(char& value);
    char UnPack_char();
    void UnPack_int(int& value);
    int UnPack_int();
    void UnPack_unsigned(unsigned& value);
    void UnPack_string(clsString& value);
    // Empty the target first.
    void UnPack_strings(quilbase::clsStrings& value);
    void UnPack_cstrings(quilbase::clsCStrings& value);
    void UnPack_master(ortanis::clsMaster& value);
    // Appends the widths to the description's list.
    void UnPack_tableinfo(ortanis::clsTableInfo& value);
    // Append to the target without emptying it.
    void UnPack_integers(quilbase::clsIntegers& value);
    void UnPack_cints(quilbase::clsCInts& value);
    void UnPack_bool(bool& value);
    void UnPack_currency(quilbase::clsCurrency& value);
    void UnPack_compare(quilbase::tagStringCompare& value);
    void UnPack_double(double& value);
    double UnPack_double();
    void UnPack_datetime(quilbase::clsDateTime& value);
    // Empties the target, then appends one new list per element.
    void UnPack_stringslist(clsStringsList& value);
    void UnPack_int64(int64_t& value);
    int64_t UnPack_int64();

private:
    void PackVar(uint64_t value);
    // LEB128 at the read position; 0 without moving at the end. Raises the check's error for a
    // value longer than maxBytes.
    uint64_t ReadVar(int maxBytes);
    // A string value's bytes read without its tag check.
    clsString ReadStringPayload();
    // A complete string value whose text is a list's text form.
    clsString UnPackText();

    int position_ = 0;
    int userId_ = 0;
    clsString peer_;
    bool loggedIn_ = false;
};

} // namespace qsockets
