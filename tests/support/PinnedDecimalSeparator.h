// Pins the decimal separator of the class library's locale characters for one test and puts the
// old one back when it ends: what a control shows for a number follows it, whatever the locale of
// the session running the tests.
#pragma once

#include "FormatSettings.h"

class PinnedDecimalSeparator {
public:
    explicit PinnedDecimalSeparator(QChar separator) : old_(FormatSettings.DecimalSeparator)
    {
        FormatSettings.DecimalSeparator = separator;
    }
    ~PinnedDecimalSeparator() { FormatSettings.DecimalSeparator = old_; }
    PinnedDecimalSeparator(const PinnedDecimalSeparator&) = delete;
    PinnedDecimalSeparator& operator=(const PinnedDecimalSeparator&) = delete;

private:
    QChar old_;
};
