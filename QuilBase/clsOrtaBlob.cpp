/*
 * Fills a blob with bytes, either as a new reference or keeping its present id, type and flag;
 * fileName is left alone in both cases.
 */
#include "clsOrtaBlob.h"

namespace quilbase {

clsOrtaBlob::clsOrtaBlob(const clsString& bytes) { SetText(bytes, true); }

void clsOrtaBlob::SetText(const clsString& bytes, bool reset)
{
    if (reset) {
        id = -1;
        type = 0;
        flag = 1;
    }
    data = bytes;
}

} // namespace quilbase
