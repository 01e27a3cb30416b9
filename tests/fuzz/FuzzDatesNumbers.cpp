// Date and number texts: a date either parses to a valid value or leaves the null value, and
// its texts parse again; number readers take any text.
#include "FuzzInput.h"
#include "clsCurrency.h"
#include "clsDateTime.h"

#include <cstdlib>

using namespace fuzzing;
using namespace quilbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256) return 0;
    const clsString text = Bytes(data, size);
    clsDateTime date;
    const bool valid = date.Parse(text);
    if (valid != date.IsValid()) std::abort();
    if (!valid && date.ToInt64() != 0) std::abort();
    if (valid) {
        clsDateTime back;
        back.Parse(date.ToString());
        back.Parse(date.ToIso());
        date.ToDouble();
    }
    int asInt = 0;
    text.ToValue(asInt);
    float asFloat = 0;
    text.ToValue(asFloat);
    const double number = text.ToDouble(0, size > 0 && (data[0] & 1));
    text.ToUInt64Radix(2 + static_cast<int>(size % 35), size > 0 && (data[0] & 2));
    clsDateTime fromNumber;
    fromNumber.FromDouble(number);
    if (!fromNumber.IsValid() && fromNumber.ToInt64() != 0) std::abort();
    clsCurrency amount;
    amount = text;
    amount.ToString(true, true);
    return 0;
}
