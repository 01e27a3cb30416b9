// What poppler's tools read in a PDF file (pdfinfo, pdftotext), and little-endian numbers of
// binary page files, for the tests of the print output.
#pragma once

#include "clsString.h"

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

struct PdfInfo {
    int pages = -1;
    // "W x H pts ..." of each page read, in order.
    QStringList sizes;
    // The first page is A4 within a point: 595.28 x 841.89 points.
    bool IsA4() const
    {
        const QStringList parts = sizes.value(0).split(' ', Qt::SkipEmptyParts);
        return parts.size() >= 3 && std::abs(parts[0].toDouble() - 595.28) < 1 &&
               std::abs(parts[2].toDouble() - 841.89) < 1;
    }
};

// The page count and the sizes of pages 1 to lastPage.
inline PdfInfo ReadPdfInfo(const quilbase::clsString& file, int lastPage = 1)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QString::number(lastPage), QString::fromUtf8(file.c_str())});
    process.waitForFinished(30000);
    PdfInfo info;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page")) && line.contains(QLatin1String(" size:")))
            info.sizes << line.section(':', 1).simplified();
    }
    return info;
}

inline QString PdfText(const quilbase::clsString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QString::fromUtf8(file.c_str()), QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// 0 past the end.
inline int32_t Int32At(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
