// The hash of a saved archive file with the archive's id, drawn at random for each archive, read
// as zero: the same work must hash the same in any archive. FNV-1a of 64 bits, stable across
// compilers, unlike std::hash.
#pragma once

#include "TempDir.h"
#include "clsString.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string SavedFileHash(const quilbase::clsString& path, uint32_t archiveId)
{
    std::string bytes = ReadAll(path);
    // The id as the file writes it: seven bits a byte, low group first.
    std::string id;
    for (; archiveId >= 0x80; archiveId >>= 7) id += static_cast<char>((archiveId & 0x7F) | 0x80);
    id += static_cast<char>(archiveId);
    const size_t at = bytes.find(id);
    if (at == std::string::npos) return "no archive id";
    bytes.replace(at, id.size(), std::string(1, '\0'));
    uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}
