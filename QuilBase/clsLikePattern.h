// clsLikePattern: a pattern of clsString::Compare's scLike test read once, so that many texts are
// tested against it in place, with neither a copy of theirs nor a new reading of the pattern.
#pragma once

#include "clsString.h"

namespace quilbase {

class clsLikePattern {
public:
    // flags: those given to Compare along with scLike (scIgnoreTrailingBlanks is the one read).
    clsLikePattern(const clsString& pattern, int flags);

    // What a text of these bytes answers to Compare(pattern, scLike | flags); null text stands
    // for an absent one, as a string without a buffer is.
    bool Matches(const char* text, int length) const;

private:
    clsString pattern_;
    bool absent_;
    bool ignoreTrailingBlanks_;
    int length_ = 0; // up to the first NUL, trailing blanks dropped as flags say
    int headLength_ = 0;
    int middleStart_ = 0, middleLength_ = 0;
    int tailStart_ = 0, tailLength_ = 0;
};

} // namespace quilbase
