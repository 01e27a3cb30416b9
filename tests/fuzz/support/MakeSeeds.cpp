// Writes the binary seeds of the fuzz corpora (archive files, row records, compressed blocks,
// variant buffers, record-store files) into the corpus folder named on the command line. The
// text seeds are kept by hand; run this again when a stored format changes.
#include "EveryVariantKind.h"
#include "FuzzInput.h"
#include "clsCompress.h"
#include "clsFile.h"
#include "clsHolm.h"
#include "clsRowData.h"
#include "clsVariant.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace fuzzing;
using namespace quilbase;
using ortanis::clsRowData;

namespace {

// Set once by main before the first seed is written; Seed builds its paths from it.
std::filesystem::path corpus;

// Creates the target's folder on demand and replaces a seed of the same name, so a rerun refreshes
// the corpus in place. Files whose names are no longer written stay behind.
void Seed(const char* target, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FileBytes(const clsString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The three saves go to one scratch path, so each file has to be read back before the next SaveAs
// replaces it.
void ArchiveSeeds()
{
    const clsString path = ScratchFolder::Instance().File("seed.qls");
    {
        clsArchivio archive;
        archive.SaveAs(path, 1, clsArchivio::kDefaultKey, false, false, false, clsString());
        Seed("ArchiveLoad", "seed-empty", FileBytes(path));
    }
    clsArchivio archive;
    FillSmallArchive(archive);
    archive.SaveAs(path, 1, clsArchivio::kDefaultKey, false, false, false, clsString());
    Seed("ArchiveLoad", "seed-small", FileBytes(path));
    // The same tables as the seed before, saved with key 0 in place of the default key, so the two
    // files differ only in how they are keyed.
    archive.SaveAs(path, 1, 0, false, false, false, clsString());
    Seed("ArchiveLoad", "seed-small-unkeyed", FileBytes(path));
}

void RowSeeds()
{
    clsArchivio archive;
    clsRowSet table{&archive, clsRowSet::kTable};
    // Names and type letters pair up by position, thirteen of each, and the setters below address
    // the columns by that index: column 0 is B, column 12 is d. A change to either string has to
    // be followed in the setters.
    table.ApplyTableInfo(Table("T", "B,C,D,F,H,I,L,S,T,U,l,t,d", "BCDFHILSTUltd"));
    clsRowData row(&table, true);
    row.ObjectId = 77;
    row.SetBool(0, true, 0);
    row.SetText(1, "12.34", 0);
    row.SetDateTime(2, clsDateTime(2024, 2, 29, 13, 45), 0);
    row.SetDouble(3, -2.5, 0);
    row.SetChar(4, 'x', 0);
    row.SetInt(5, -12, 0);
    row.SetInt(6, 123456, 0);
    row.SetDouble(7, 0.5, 0);
    row.SetText(8, "Rossi\r\nsecondo", 0);
    row.SetUInt64(9, 1ULL << 40, 0);
    row.SetInt(10, 4, 2);
    row.SetText(11, "b", 1);
    row.SetDateTime(12, clsDateTime(1999, 12, 31, 0, 0), 1);
    row.SetRowHeight(300);
    const clsString path = ScratchFolder::Instance().File("row.seed");
    for (const uint64_t key : {uint64_t{0}, uint64_t{0x2B5E1D47}}) {
        {
            clsFile out;
            out.Open(path, "wb");
            row.WriteToFile(key, out, false);
            out.Close();
        }
        // A leading byte tells the forms apart: 0 or 8 for a file record without or with a key, 1
        // for the buffer form and 2 for the offset record. The file is closed before it is read
        // back here by its path.
        Seed("RowRecords", key ? "seed-file-keyed" : "seed-file", std::string(1, key ? 8 : 0) + FileBytes(path));
    }
    // The buffer form: the fields' forms between the record's id and its end byte.
    clsString buffer;
    // The height of 300 belongs to the file seeds only; it is put back to 0 before the buffer form
    // is made.
    row.SetRowHeight(0);
    row.AppendToBuffer(buffer, 0);
    // Skips two bytes in front and one at the end: a buffer of 50 bytes gives 47, from offset 2
    // on. The two go with the ObjectId set above, so check them if that id changes.
    Seed("RowRecords", "seed-buffer", std::string(1, 1) + std::string(buffer.c_str() + 2, buffer.Length() - 3));
    // An offset record of three fields: an int, a text and an empty int.
    const char offsets[] = {2, 10, 0, 13, 0, 13, 0, 7, 0, 0, 0, 2, 'o', 'k'};
    // The length is passed explicitly because the record contains zero bytes, at which a plain C
    // string would end.
    Seed("RowRecords", "seed-offsets", std::string(offsets, sizeof offsets));
}

void CompressedSeeds()
{
    clsString plain;
    // 400 times 7 characters gives 2800 bytes of pure repetition, which leaves the compressor long
    // matches to find.
    for (int i = 0; i < 400; ++i) plain += "abcab c";
    // CompressLZ replaces the string's own content, so it works on a copy; the plain text is
    // needed again for the next seed.
    clsString block(plain);
    block.CompressLZ(false);
    Seed("CompressedBlocks", "seed-lz", std::string(block.c_str(), block.Length()));
    clsCompress stored(9);
    stored.Compress(plain.c_str(), static_cast<uint32_t>(plain.Length()));
    Seed("CompressedBlocks", "seed-stored",
         std::string(reinterpret_cast<const char*>(stored.OutputData()), stored.OutputLength()));
    clsString tiny("x");
    tiny.CompressLZ(false);
    Seed("CompressedBlocks", "seed-tiny", std::string(tiny.c_str(), tiny.Length()));
}

void VariantSeeds()
{
    const char* texts[] = {"1", "-300", "-1099511627776", "18446744073709551615", "-2.5", "testo", "1234.56",
                           "29/02/2024 13:45"};
    const auto values = EveryVariantKind();
    // Texts and kinds pair by position, so the texts must follow the order of EveryVariantKind and
    // be at least as many as its values. The seed numbers follow that order too.
    for (size_t i = 0; i < values.size(); ++i) values[i]->SetText(texts[i]);
    int n = 0;
    for (const auto& v : values) {
        clsString bytes;
        v->Serialize(bytes);
        Seed("VariantBuffers", "seed-" + std::to_string(n++), std::string(bytes.c_str(), bytes.Length()));
    }
}

// A record as a writer would put it: compress, obfuscate, Base64, in that order.
std::string HolmRecord(uint8_t flags, uint64_t id, const std::string& plain, char state = ' ')
{
    clsString payload;
    payload.Append(plain.data(), static_cast<int>(plain.size()));
    uint64_t check = 0;
    if (flags & quilholm::hfCompressed) payload.CompressLZ(false);
    if (flags & quilholm::hfObfuscated) {
        uint64_t ignored = 0;
        // The payload stays transformed; the second pass runs on a copy, only to obtain the check
        // value that goes into the head. Without the flag the check stays 0.
        payload.KeyedTransform(quilholm::clsHolm::Key, ignored);
        clsString back(payload);
        back.KeyedTransform(quilholm::clsHolm::Key, check);
    }
    if (flags & quilholm::hfBase64) payload.Base64Encode();
    // Measured after the last payload step, since the head states the stored length. The extra 64
    // bytes must hold the state, the encoded head and the brackets: "hello" without flags has
    // length 5 and slot 69.
    const uint32_t slot = static_cast<uint32_t>(payload.Length()) + 64;
    clsString head;
    head += static_cast<char>(flags);
    head.AppendVarUInt(slot).AppendVarUInt(payload.Length()).AppendVarUInt64(id).AppendVarUInt64(check);
    head.AppendVarUInt(7).AppendVarUInt(quilholm::clsHolmRecord::kMagic);
    // The head is in Base64 whatever the flags say; hfBase64 concerns the payload alone.
    head.Base64Encode();
    std::string out =
        std::string("<") + state + head.c_str() + ">[" + std::string(payload.c_str(), payload.Length()) + "]";
    // Pads with dots to exactly the slot stated in the head, so that another record can follow
    // directly. A record longer than its slot would be cut here.
    out.resize(slot, '.');
    return out;
}

// Each store is a "#" followed by records laid end to end. The last record has an empty payload
// and the state "?" instead of a space.
void StoreSeeds()
{
    Seed("RecordStore", "seed-plain", "#" + HolmRecord(0, 300, "hello"));
    Seed("RecordStore", "seed-every-flag",
         "#" + HolmRecord(7, 1, "compressed, obfuscated and in Base64 compressed, obfuscated") +
             HolmRecord(1, 2, "base64 only") + HolmRecord(0, 3, "", '?'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // Has to come before the builders, which all write through Seed.
    corpus = argv[1];
    ArchiveSeeds();
    RowSeeds();
    CompressedSeeds();
    VariantSeeds();
    StoreSeeds();
    return 0;
}
