// Archive file loading, strict and with recovery. A file that loads, whole or damaged, must save
// and load again whole to the same archive: the second save writes the same bytes as the first,
// but for the incremental release.
#include "FuzzInput.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>

using namespace fuzzing;

namespace {

std::string FileBytes(const clsString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the file loaded (whole, or damaged when damage is taken); raised load errors are the
// loader's way of refusing.
bool Load(clsArchivio& archive, const clsString& path, bool recover, bool damageTaken)
{
    clsArchivio::clsLoadArchive options;
    options.Recover = recover;
    options.BlobFolder = ScratchFolder::Instance().File("blobs");
    try {
        return archive.LoadArchive(path, options) == 1 && (damageTaken || !archive.IsCorrupted());
    } catch (const std::exception&) {
        return false;
    }
}

// The file's bytes without its fourth header number, the incremental release that every save
// raises by one.
std::string WithoutRelease(const std::string& bytes)
{
    size_t at = 0;
    for (int n = 0; n < 3 && at < bytes.size(); ++n)
        while (at < bytes.size() && (static_cast<unsigned char>(bytes[at++]) & 0x80)) {}
    size_t end = at;
    while (end < bytes.size() && (static_cast<unsigned char>(bytes[end++]) & 0x80)) {}
    return bytes.substr(0, at) + bytes.substr(end);
}

bool Save(clsArchivio& archive, const clsString& path)
{
    return archive.SaveAs(path, 1, clsArchivio::kDefaultKey, false, false, false, clsString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScratchFolder& scratch = ScratchFolder::Instance();
    const clsString input = scratch.Write("input.qls", data, size);
    for (const bool recover : {false, true}) {
        clsArchivio archive;
        if (!Load(archive, input, recover, true)) continue;
        const clsString first = scratch.File("first.qls");
        const clsString second = scratch.File("second.qls");
        if (!Save(archive, first)) std::abort();
        clsArchivio again;
        if (!Load(again, first, false, false) || !Save(again, second)) std::abort();
        if (WithoutRelease(FileBytes(first)) != WithoutRelease(FileBytes(second))) std::abort();
    }
    return 0;
}
