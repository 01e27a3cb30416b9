// The ".it_IT" run of these tests stands for an Italian desktop session. It shows something only
// if the C library and Qt both really take the locale that the environment names.
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

namespace {

TEST(ItalianSession, TheCLibraryAndQtBothTakeTheLocaleAndItsDecimalComma)
{
    const char* wanted = std::getenv("LC_ALL");
    if (!wanted || !std::string_view(wanted).starts_with("it_IT")) GTEST_SKIP() << "not the Italian run";
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), wanted);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(QLocale().decimalPoint().toStdString(), ",");
}

} // namespace
