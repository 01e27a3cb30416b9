/*
 * Supplies the two non-template comparisons of the pointer lists: texts order without regard to
 * letter case, ints by value with empty slots first.
 */
#include "clsPCollection.h"

#include "clsString.h"

namespace quilbase {

template <>
int ItemOrder<clsString>(const clsString& a, const clsString& b)
{
    return a.CompareNoCase(b);
}

int CompareIntSlots(const int* const* a, const int* const* b)
{
    const int* x = a ? *a : nullptr;
    const int* y = b ? *b : nullptr;
    if (!x) return y ? -1 : 0;
    if (!y) return 1;
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

} // namespace quilbase
