/*
 * Compiles clsTField once for each of its ten element types, matching the extern declarations that
 * spare including files that work.
 */
#include "clsTField.h"

namespace ortanis {

template class clsTField<quilbase::clsString>;
template class clsTField<quilbase::clsDateTime>;
template class clsTField<quilbase::clsCurrency>;
template class clsTField<double>;
template class clsTField<float>;
template class clsTField<uint64_t>;
template class clsTField<int>;
template class clsTField<short>;
template class clsTField<bool>;
template class clsTField<char>;

} // namespace ortanis
