#include "clsField.h"

#include "clsFieldCollection.h"
#include "clsTField.h"

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace ortanis {

clsField* NewFieldForLetter(char letter)
{
    switch (letter) {
    case ftFormula: return nullptr;
    case 'B': return new clsTField<bool>;
    case 'C': return new clsTField<clsCurrency>;
    case 'D': return new clsTField<clsDateTime>;
    case 'F': return new clsTField<double>;
    case 'H': return new clsTField<char>;
    case 'I': return new clsTField<short>;
    case 'L': return new clsTField<int>;
    case 'S': return new clsTField<float>;
    case 'U': return new clsTField<uint64_t>;
    case 'b': return new clsFieldCollection<bool>;
    case 'c': return new clsFieldCollection<clsCurrency>;
    case 'd': return new clsFieldCollection<clsDateTime>;
    case 'f': return new clsFieldCollection<double>;
    case 'h': return new clsFieldCollection<char>;
    case 'i': return new clsFieldCollection<short>;
    case 'l': return new clsFieldCollection<int>;
    case 's': return new clsFieldCollection<float>;
    case 't': return new clsFieldCollection<clsString>;
    case 'u': return new clsFieldCollection<uint64_t>;
    default: return new clsTField<clsString>;
    }
}

} // namespace ortanis
