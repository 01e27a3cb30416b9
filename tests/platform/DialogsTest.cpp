// The class library's filter text becomes Qt's list of name filters.
#include "Dialogs.h"

#include <gtest/gtest.h>

TEST(FileDialogs, FilterPairsBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"Archivio Mibo (*.dat)|*.dat|Altri files (*.*)|*.*", "Archivio Mibo (*.dat);;Altri files (*.*)"},
        {"Acrobat files (*.pdf)|*.pdf", "Acrobat files (*.pdf)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TOpenDialog::QtFilter(c.filter).toStdString(), c.expected) << c.filter;
}
