// The quicksort of the pointer lists: bounded on both sides, so that a comparison that is not
// a strict order (callers pass their own; a NaN makes a numeric one lose that property) can
// neither run off the array nor keep the sort from ending, which std::sort does not promise.
// compare receives the addresses of two slots.
#pragma once

#include <utility>

namespace quilbase {

template <typename Slot, typename Compare>
void BoundedQuickSort(Slot* a, int lo, int hi, Compare compare)
{
    while (hi - lo > 10) {
        Slot pivot = a[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (i <= hi && compare(&a[i], &pivot) < 0) ++i;
            while (j >= lo && compare(&pivot, &a[j]) < 0) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        if (j >= hi || i <= lo) break; // no split: finish by insertion
        if (j - lo < hi - i) {
            BoundedQuickSort(a, lo, j, compare);
            lo = i;
        } else {
            BoundedQuickSort(a, i, hi, compare);
            hi = j;
        }
    }
    for (int k = lo + 1; k <= hi; ++k) {
        Slot x = a[k];
        int m = k;
        while (m > lo && compare(&x, &a[m - 1]) < 0) {
            a[m] = a[m - 1];
            --m;
        }
        a[m] = x;
    }
}

} // namespace quilbase
