/*
 * Generates repeatable benchmark rows with their insert statements, and supplies the heap and file
 * helpers. DataFor builds a set through Make and keeps just the last one. ScratchPath and
 * RemoveScratch derive the same folder from the process id, so runs going on at the same time do
 * not share files.
 */
#include "BenchData.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace bench {

namespace {

// Linear congruential generator. The unsigned product wraps at 64 bits, and only the upper 31 bits
// are returned, because the low bits of such a generator repeat in short cycles.
class Lcg {
public:
    uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33);
    }

private:
    uint64_t state_ = 0x5EED;
};

std::unique_ptr<Data> Make(int count)
{
    auto data = std::make_unique<Data>();
    // Starting afresh for each set makes the first 10000 rows of a larger set equal to the set of
    // 10000. Each row takes 22 draws, so one more or one fewer would change all the rows after it.
    Lcg lcg;
    data->rows.resize(count);
    for (int i = 0; i < count; ++i) {
        Row& row = data->rows[i];
        row.id = i + 1;
        char name[21];
        for (int c = 0; c < 20; ++c) name[c] = static_cast<char>('a' + lcg.Next() % 26);
        name[20] = 0;
        row.name = name;
        row.value = static_cast<double>(lcg.Next() % 1000000) / 100.0;
        row.day = quilbase::clsDateTime(2000, 1, 1);
        row.day.AddDays(static_cast<int>(lcg.Next() % 9000));
        const quilbase::clsString iso = row.day.ToIso();
        row.isoDay.assign(iso.c_str(), 10);
        row.textDay = row.day.ToDateText().c_str();
        const std::string values = std::to_string(row.id) + ",'" + name + "'," + std::to_string(row.value) + ",'";
        data->engineInserts.push_back("insert into T(Id,Nome,Valore,Giorno) values(" + values + row.textDay + "')");
        data->sqliteInserts.push_back("insert into T(Id,Nome,Valore,Giorno) values(" + values + row.isoDay + "')");
    }
    // These operands need at least one row. With 10 rows the name comes from row index 5 and the
    // id, 4, from index 3.
    data->equalName = data->rows[count / 2].name.c_str();
    data->equalId = data->rows[count / 3].id;
    // Values run from 0 to 9999.99, so this range covers about a tenth of the rows.
    data->rangeLow = 1000;
    data->rangeHigh = 2000;
    data->pattern = "%ab%";
    return data;
}

} // namespace

const Data& DataFor(int rows)
{
    static std::unique_ptr<Data> current;
    if (!current || static_cast<int>(current->rows.size()) != rows) {
        // The old set is freed before the new one is built, so the two never share the heap.
        // References to the old set are invalid from here on.
        current.reset();
        current = Make(rows);
    }
    return *current;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    // The allocator counts large blocks mapped directly from the system apart from the rest, so
    // both figures are needed.
    return info.uordblks + info.hblkhd;
}

std::string ScratchPath(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() / ("mibo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

void RemoveScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("mibo-bench-" + std::to_string(::getpid())),
                                ignored);
}

FileBytes ReadFileBytes(const std::string& path)
{
    FileBytes bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // Sized once from the file, left unfilled, then read in one go: the floor a load of the
        // file can reach.
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size > 0) {
            bytes.data.reset(new char[size]);
            bytes.size = std::fread(bytes.data.get(), 1, size, f);
        }
        std::fclose(f);
    }
    return bytes;
}

bool WriteSynced(const std::string& path, const FileBytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The order matters: fflush hands the buffered bytes to the system and fsync then forces them
    // to disk. A failed step skips the ones after it and gives false.
    const bool written = f && std::fwrite(bytes.data.get(), 1, bytes.size, f) == bytes.size && std::fflush(f) == 0 &&
                         ::fsync(::fileno(f)) == 0;
    if (f) std::fclose(f);
    return written;
}

} // namespace bench
