#include "clsFieldCollection.h"

#include <cstdint>

namespace ortanis {

int64_t RemainingFileBytes(quilbase::clsFile& file, int64_t wanted)
{
    // Asked of every array of every row: no seeking, which would drop the stream's buffer.
    const int64_t left = file.BytesLeft(wanted);
    return left < 0 ? INT64_MAX : left;
}

template class clsFieldCollection<quilbase::clsString>;
template class clsFieldCollection<quilbase::clsDateTime>;
template class clsFieldCollection<quilbase::clsCurrency>;
template class clsFieldCollection<double>;
template class clsFieldCollection<float>;
template class clsFieldCollection<uint64_t>;
template class clsFieldCollection<int>;
template class clsFieldCollection<short>;
template class clsFieldCollection<bool>;
template class clsFieldCollection<char>;

} // namespace ortanis
