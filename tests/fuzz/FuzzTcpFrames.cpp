// The packet readers and a frame arriving on a socket. The first byte picks the reader order;
// the rest is either a packet's bytes or the bytes a peer writes on a loopback connection. No
// input may crash, read out of bounds or make a reader reserve memory the input does not hold.
#include "FuzzInput.h"
#include "clsSocket.h"
#include "clsTcpPacket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

using namespace fuzzing;
using qsockets::clsSocket;
using qsockets::clsTcpPacket;

namespace {

void ReadEveryKind(clsTcpPacket& packet, int order)
{
    quilbase::clsStrings strings;
    quilbase::clsCStrings cstrings;
    quilbase::clsIntegers integers;
    quilbase::clsCInts cints;
    quilbase::clsCurrency amount;
    quilbase::clsDateTime when;
    quilbase::tagStringCompare compare = quilbase::scOrder;
    qsockets::clsStringsList lists;
    ortanis::clsMaster master;
    ortanis::clsTableInfo info;
    clsString text;
    bool flag = false;
    unsigned u = 0;
    for (int step = 0; step < 64 && packet.ReadPosition() < packet.Length(); ++step) {
        try {
            switch ((order + step) % 17) {
            case 0: packet.UnPack_char(); break;
            case 1: packet.UnPack_int(); break;
            case 2: packet.UnPack_unsigned(u); break;
            case 3: packet.UnPack_string(text); break;
            case 4: packet.UnPack_strings(strings); break;
            case 5: packet.UnPack_cstrings(cstrings); break;
            case 6: packet.UnPack_master(master); break;
            case 7: packet.UnPack_tableinfo(info); break;
            case 8: packet.UnPack_integers(integers); break;
            case 9: packet.UnPack_cints(cints); break;
            case 10: packet.UnPack_bool(flag); break;
            case 11: packet.UnPack_currency(amount); break;
            case 12: packet.UnPack_compare(compare); break;
            case 13: packet.UnPack_double(); break;
            case 14: packet.UnPack_datetime(when); break;
            case 15: packet.UnPack_stringslist(lists); break;
            default: packet.UnPack_int64(); break;
            }
        } catch (const std::runtime_error&) {
            // a refused value is the reader's answer
        }
    }
}

void ReceiveFrame(const uint8_t* data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    // Everything the peer sends is there before the read starts, and the stream then ends.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(ends[1], data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::shutdown(ends[1], SHUT_WR);
    clsSocket socket(nullptr, ends[0]);
    socket.SetMaxFrame(1 << 20);
    qsockets::clsSocketFilterContext::Default().CreateFilter(&socket, false);
    clsTcpPacket packet;
    for (int i = 0; i < 8 && socket.ReceivePacket(&packet); ++i) ReadEveryKind(packet, i);
    ::close(ends[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    if (size == 0) return 0;
    const int mode = data[0];
    if (mode & 0x80) {
        ReceiveFrame(data + 1, size - 1);
        return 0;
    }
    clsTcpPacket packet;
    packet.SetBytes(Bytes(data + 1, size - 1));
    ReadEveryKind(packet, mode);
    return 0;
}
