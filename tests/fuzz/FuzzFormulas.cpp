// Formula evaluation by a user of a small archive. An evaluation ends with a result or a
// numbered error, and closes every cursor it opened.
//
// Each input may take 1 MiB of texts and lists (the engine asks for them with nothrow new[]);
// past that every such request fails, as on a machine out of memory, and the engine goes on with
// empty texts. A few nested FSUBST calls otherwise rebuild ten-megabyte texts for minutes: the
// bound keeps every input within the fuzzer's time limit without touching what a formula means.
#include "FuzzInput.h"
#include "clsParser.h"

#include <cstdlib>
#include <new>

using namespace fuzzing;

namespace {

constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);
std::size_t budget = kUnbounded;

// The budget of one evaluation; the archive around it is made and destroyed without one.
class TextBudget {
public:
    explicit TextBudget(std::size_t bytes) { budget = bytes; }
    ~TextBudget() { budget = kUnbounded; }
    TextBudget(const TextBudget&) = delete;
    TextBudget& operator=(const TextBudget&) = delete;
};

} // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (budget != kUnbounded) {
        if (size > budget) {
            budget = 0;
            return nullptr;
        }
        budget -= size;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    if (size > 4096) return 0;
    clsArchivio archive;
    FillSmallArchive(archive);
    const int rowSets = archive.GetRowSetCount();
    ortanis::clsParser parser(&archive);
    const clsString formula = Bytes(data, size);
    clsString result;
    int code = 0;
    {
        const TextBudget bounded(1 << 20);
        code = parser.Compute(formula, result);
    }
    if (code < 0 || code > 25) std::abort();
    clsString message;
    parser.GetError(message);
    if (archive.GetRowSetCount() != rowSets) std::abort();
    return 0;
}
