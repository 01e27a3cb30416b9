// clsOrtanisId: the identity of the engine's persistent objects, rows and row sets alike. The
// object id comes from the archive-wide counter (-1 for an object made without an archive); the
// record id keys the object's record in the record store (0 until it has one).
#pragma once

#include <cstdint>

namespace ortanis {

// RecordId first: a derived class places its first small member in the padding after ObjectId.
class clsOrtanisId {
public:
    uint64_t RecordId = 0;
    int32_t ObjectId = -1;
};

} // namespace ortanis
