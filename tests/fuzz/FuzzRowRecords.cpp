// Row records of every field type: the file record, the buffer form and the offset record. The
// first byte picks the form (low two bits), the legacy state byte (bit 2) and the key (bit 3);
// the rest is the record. A row that reads (deleted rows included) writes a record that reads
// back to the same record.
#include "FuzzInput.h"
#include "clsFile.h"
#include "clsRowData.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace fuzzing;
using ortanis::clsRowData;
using quilbase::clsFile;

namespace {

constexpr uint64_t kKey = 0x2B5E1D47;

struct RowTable {
    RowTable() { table.ApplyTableInfo(Table("T", "B,C,D,F,H,I,L,S,T,U,l,t,d", "BCDFHILSTUltd")); }
    clsArchivio archive;
    clsRowSet table{&archive, clsRowSet::kTable};
};

std::string Record(const clsRowData& row, uint64_t key)
{
    const clsString path = ScratchFolder::Instance().File("row.out");
    {
        clsFile out;
        if (!out.Open(path, "wb") || !row.WriteToFile(key, out, true) || !out.Close()) std::abort();
    }
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ReadRecord(clsRowData& row, uint64_t key, const uint8_t* data, size_t size, bool stateByte)
{
    const clsString path = ScratchFolder::Instance().Write("row.in", data, size);
    clsFile in;
    if (!in.Open(path, "rb")) std::abort();
    try {
        return row.ReadFromFile(key, in, stateByte);
    } catch (const std::exception&) {
        return false; // an over-long text is raised to the loader
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static RowTable fixture;
    const int form = data[0] & 3;
    const bool stateByte = (data[0] & 4) != 0;
    const uint64_t key = (data[0] & 8) ? kKey : 0;
    // An exact copy, so a read past the record's end is caught.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const auto* record = reinterpret_cast<const char*>(bytes.data());
    const int length = static_cast<int>(bytes.size());

    clsRowData row(&fixture.table, true);
    bool read = false;
    try {
        if (form == 1) read = row.ReadFromBuffer(key, record, length);
        else if (form == 2) read = row.ReadFromOffsetRecord(record, length);
        else read = ReadRecord(row, key, bytes.data(), bytes.size(), stateByte);
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) return 0;
    const std::string first = Record(row, key);
    clsRowData back(&fixture.table, true);
    if (!ReadRecord(back, key, reinterpret_cast<const uint8_t*>(first.data()), first.size(), false)) std::abort();
    if (Record(back, key) != first) std::abort();
    return 0;
}
