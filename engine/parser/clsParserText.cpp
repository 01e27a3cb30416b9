// The functions that transform one text: trimming, length, letter case, a file's content, one
// character, the MD5 digest, the hexadecimal and binary digits of a 64-bit value, block reversal
// and the collapsing of repeated parts. Texts are bytes; an error operand reads as the empty text.
#include "clsParser.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ortanis {

namespace {

// The content of a regular file, at most kMaxStringLength bytes; false when the path names no
// regular file that can be opened. Opening does not block on a FIFO or a device.
bool ReadRegularFile(const clsString& path, clsString& content)
{
    content.Clear();
    if (path.IsEmpty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const size_t limit = static_cast<size_t>(quilbase::kMaxStringLength);
    std::string bytes;
    bool ok = true;
    char chunk[65536];
    while (bytes.size() < limit) {
        const size_t want = limit - bytes.size() < sizeof(chunk) ? limit - bytes.size() : sizeof(chunk);
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) return false;
    content.Assign(static_cast<int>(bytes.size()), bytes.data(), 0);
    return true;
}

clsString Digits(uint64_t value, int radix, int minDigits)
{
    clsString r;
    r.SetNumber(value, false, radix, minDigits);
    return r;
}

} // namespace

int clsParser::FnTrim(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString character = Arg(1).ToString();
    if (character.Length() != 1 || character[0] == 0) return SetError(peParameter2, entry.position);
    clsString text = Arg(0).ToString();
    switch (entry.code) {
    case 286: text.TrimLeft(character[0]); break;
    case 287: text.TrimRight(character[0]); break;
    default: text.Trim(character[0]); break;
    }
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnLen(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    Arg(0).SetUInt64(static_cast<uint64_t>(Arg(0).Length()));
    return 0;
}

int clsParser::FnCase(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    const clsString text = Arg(0).ToString();
    switch (Arg(1).AsInt()) {
    case 0: Arg(0).SetText(text.ToUpper()); break;
    case 1: Arg(0).SetText(text.ToLower()); break;
    case 2: Arg(0).SetText(text.UpperFirst()); break;
    case 3: Arg(0).SetText(text.Capitalize()); break;
    default: break; // the first argument stays as it is, kind included
    }
    return 0;
}

int clsParser::FnText(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    // A remote client never reads the files of the machine that evaluates for it.
    if (remoteEvaluation_) return SetError(peFileNotFound, entry.position);
    clsString content;
    if (!ReadRegularFile(Arg(0).ToString(), content)) return SetError(peFileNotFound, entry.position);
    // The content counts up to its first zero byte.
    const void* zero = content.IsEmpty() ? nullptr : std::memchr(content.Buffer(), 0, static_cast<size_t>(content.Length()));
    if (zero) content.Truncate(static_cast<int>(static_cast<const char*>(zero) - content.Buffer()));
    Arg(0).SetText(content);
    return 0;
}

int clsParser::FnChar(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const char code = static_cast<char>(static_cast<unsigned int>(Arg(0).AsInt()) & 0xFFu);
    clsString text;
    if (code != 0) text += code;
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnMd5(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    Arg(0).SetText(Arg(0).ToString().MD5(false));
    return 0;
}

int clsParser::FnDigits(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 1) return SetError(peParameterCount, entry.position);
    const uint64_t value = Arg(0).AsUInt64();
    if (entry.code == 301) {
        Arg(0).SetText(Digits(value, 16, 16));
    } else if (entry.code == 302) {
        Arg(0).SetText(Digits(value, 2, 0));
    } else {
        // An 8 by 8 grid, most significant byte first, every line ending with a line feed.
        const clsString bits = Digits(value, 2, 64);
        clsString grid;
        for (int line = 0; line < 8; ++line) {
            grid += bits.SubString(line * 8, 8);
            grid += '\n';
        }
        Arg(0).SetText(grid);
    }
    return 0;
}

int clsParser::FnReverse(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    clsString text = Arg(0).ToString();
    const int size = Arg(1).AsInt();
    // Too short for two blocks (or no block at all): unchanged.
    if (size > 0 && text.Length() / 2 >= size) text.ReverseBlocks(size);
    Arg(0).SetText(text);
    return 0;
}

int clsParser::FnOnlyOne(clsStack&, const clsOperatorEntry& entry, int argc, bool)
{
    if (argc != 2) return SetError(peParameterCount, entry.position);
    clsString text = Arg(0).ToString();
    const clsString part = Arg(1).ToString();
    if (!part.IsEmpty()) {
        const clsString twice = part + part;
        // Each pass halves the runs; it ends when a pass finds no doubled part.
        for (int before = -1; before != text.Length();) {
            before = text.Length();
            text.Replace(twice, part);
        }
    }
    Arg(0).SetText(text);
    return 0;
}

} // namespace ortanis
