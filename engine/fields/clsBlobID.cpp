/*
 * Reads and writes the id byte by byte with shifts, so the file form does not depend on the
 * machine's byte order.
 */
#include "clsBlobID.h"

namespace ortanis {

bool clsBlobID::ReadFromFile(quilbase::clsFile& file)
{
    if (!file.IsOpen()) return false;
    unsigned char bytes[8];
    if (file.Read(bytes, 8) != 8) {
        // A short read leaves no blob rather than the old id; a closed file keeps it.
        id = 0;
        return false;
    }
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
    id = v;
    return true;
}

bool clsBlobID::WriteToFile(quilbase::clsFile& file) const
{
    if (!file.IsOpen()) return false;
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(id >> (8 * i));
    file.Write(bytes, 8);
    return file.IsGood();
}

} // namespace ortanis
