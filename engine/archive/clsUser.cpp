/*
 * Ties open cursor handles to the user's lifetime: those still listed at destruction are closed
 * through the owner, newest first.
 */
#include "clsUser.h"

#include "clsArchivio.h"

namespace ortanis {

clsUser::clsUser(clsArchivio* owner, int index)
    : clsParser(owner), owner_(owner), index_(index), tables_(false, true)
{
}

clsUser::~clsUser()
{
    if (!owner_) return;
    while (handles_.Count() > 0) {
        const int handle = handles_.LastValue();
        // Removed before the close, so the loop ends whatever SqlClose does to the list.
        handles_.RemoveAt(handles_.Count() - 1, true);
        owner_->SqlClose(handle);
    }
}

bool clsUser::RemoveHandle(int handle)
{
    const int at = handles_.IndexOfValue(handle);
    if (at < 0) return false;
    handles_.RemoveAt(at, true);
    return true;
}

} // namespace ortanis
