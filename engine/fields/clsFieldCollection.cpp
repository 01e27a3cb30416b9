#include "clsFieldCollection.h"

namespace ortanis {

int64_t RemainingFileBytes(quilbase::clsFile& file)
{
    const int here = file.Tell();
    if (here < 0 || !file.SeekEnd()) return 0;
    const int end = file.Tell();
    if (!file.Seek(here) || end < here) return 0;
    return end - here;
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
