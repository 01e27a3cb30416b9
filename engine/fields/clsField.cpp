/*
 * Turns a column's type letter into a field object or into that object's size. Both go through
 * ForLetter, the one switch from letter to class, so the size reported and the object built cannot
 * disagree. A caller placing fields itself asks for the size first, then constructs the field in
 * memory of that size.
 */
#include "clsField.h"

#include "clsFieldCollection.h"
#include "clsTField.h"

#include <array>
#include <new>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace ortanis {

namespace {

// An empty tag that carries a class as a type, so visit learns the class without a field being
// built.
template <typename F>
struct FieldKind {
    static_assert(alignof(F) <= 8, "fields are placed at multiples of 8 bytes");
    using Type = F;
};

// Calls visit with the field class of the letter; formula columns have none.
template <typename Visit>
auto ForLetter(char letter, Visit&& visit)
{
    // The return type is deduced from every case, so visit must return one type for all classes;
    // this is why the lambda in NewFieldForLetter spells out clsField*.
    switch (letter) {
    case 'B': return visit(FieldKind<clsTField<bool>>());
    case 'C': return visit(FieldKind<clsTField<clsCurrency>>());
    case 'D': return visit(FieldKind<clsTField<clsDateTime>>());
    case 'F': return visit(FieldKind<clsTField<double>>());
    case 'H': return visit(FieldKind<clsTField<char>>());
    case 'I': return visit(FieldKind<clsTField<short>>());
    case 'L': return visit(FieldKind<clsTField<int>>());
    case 'S': return visit(FieldKind<clsTField<float>>());
    case 'U': return visit(FieldKind<clsTField<uint64_t>>());
    case 'b': return visit(FieldKind<clsFieldCollection<bool>>());
    case 'c': return visit(FieldKind<clsFieldCollection<clsCurrency>>());
    case 'd': return visit(FieldKind<clsFieldCollection<clsDateTime>>());
    case 'f': return visit(FieldKind<clsFieldCollection<double>>());
    case 'h': return visit(FieldKind<clsFieldCollection<char>>());
    case 'i': return visit(FieldKind<clsFieldCollection<short>>());
    case 'l': return visit(FieldKind<clsFieldCollection<int>>());
    case 's': return visit(FieldKind<clsFieldCollection<float>>());
    case 't': return visit(FieldKind<clsFieldCollection<clsString>>());
    case 'u': return visit(FieldKind<clsFieldCollection<uint64_t>>());
    // Text takes 'T' and any unlisted letter. '=' would end here too, so callers turn it away
    // first.
    default: return visit(FieldKind<clsTField<clsString>>());
    }
}

} // namespace

clsField* NewFieldForLetter(char letter) { return NewFieldForLetter(letter, nullptr); }

clsField* NewFieldForLetter(char letter, void* at)
{
    if (letter == ftFormula) return nullptr;
    return ForLetter(letter, [at](auto kind) -> clsField* {
        using F = typename decltype(kind)::Type;
        return at ? static_cast<clsField*>(new (at) F) : new F;
    });
}

std::size_t FieldSizeForLetter(char letter)
{
    // Asked for every column of every row made: looked up rather than switched on.
    static const std::array<std::size_t, 256> sizes = [] {
        // Filled once, on the first call; the slot of '=' keeps its 0.
        std::array<std::size_t, 256> bytes{};
        for (int c = 0; c < 256; ++c) {
            const char each = static_cast<char>(c);
            if (each != ftFormula)
                bytes[c] = ForLetter(each, [](auto kind) -> std::size_t { return sizeof(typename decltype(kind)::Type); });
        }
        return bytes;
    }();
    // char may be signed: byte 0xE9 would then index at -23, while the cast gives 233, the slot
    // filled for it above.
    return sizes[static_cast<unsigned char>(letter)];
}

} // namespace ortanis
