// Whether a document printed on sheets holds what its own PDF holds: as many sheets as pages,
// each of the size expected, and every word of each page on the sheet of the same number, inside
// it, where the page scaled whole onto the sheet and centred puts it (as it is when the page is
// the sheet). Sizes and places in points, as pdftotext reads them.
#pragma once

#include "PdfTools.h"

#include <gtest/gtest.h>

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

inline void ExpectPagesOnSheets(const quilbase::clsString& own, const quilbase::clsString& printed, QSizeF sheet)
{
    std::vector<QSizeF> pages, sheets;
    const std::vector<PdfWord> ownWords = ReadPdfWords(own, &pages);
    const std::vector<PdfWord> printedWords = ReadPdfWords(printed, &sheets);
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(sheets.size(), pages.size());
    ASSERT_EQ(printedWords.size(), ownWords.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE("sheet " + std::to_string(i + 1));
        EXPECT_NEAR(sheets[i].width(), sheet.width(), 1);
        EXPECT_NEAR(sheets[i].height(), sheet.height(), 1);
    }
    // Text is placed at whole pixels of each device: a point and a half either way.
    constexpr double kNear = 1.5;
    for (const PdfWord& word : ownWords) {
        const QSizeF page = pages[static_cast<size_t>(word.page)];
        const QSizeF on = sheets[static_cast<size_t>(word.page)];
        const bool same = std::abs(on.width() - page.width()) < kNear && std::abs(on.height() - page.height()) < kNear;
        const double scale = same ? 1 : std::min(on.width() / page.width(), on.height() / page.height());
        const double left = same ? 0 : (on.width() - page.width() * scale) / 2;
        const double top = same ? 0 : (on.height() - page.height() * scale) / 2;
        const double x = left + word.x * scale, y = top + word.y * scale;
        const auto found = std::find_if(printedWords.begin(), printedWords.end(), [&](const PdfWord& candidate) {
            return candidate.page == word.page && candidate.text == word.text && std::abs(candidate.x - x) < kNear &&
                   std::abs(candidate.y - y) < kNear;
        });
        if (found == printedWords.end()) {
            ADD_FAILURE() << "\"" << word.text.toStdString() << "\" of page " << word.page + 1 << " is not at " << x
                          << ", " << y << " of its sheet";
            continue;
        }
        EXPECT_TRUE(found->x >= 0 && found->y >= 0 && found->right <= on.width() && found->bottom <= on.height())
            << "\"" << word.text.toStdString() << "\" of page " << word.page + 1 << " leaves its sheet";
    }
}
