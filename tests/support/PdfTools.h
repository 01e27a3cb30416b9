// What poppler's tools read in a PDF file (pdfinfo, pdftotext, pdffonts), and little-endian numbers of
// binary page files, for the tests of the print output.
#pragma once

#include "clsString.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// A page (from 1) of the file drawn at that resolution, through a PNG file beside it; a null
// image when it cannot be drawn.
inline QImage PdfPageImage(const quilbase::clsString& file, int page, int dpi)
{
    const QString pdf = QString::fromUtf8(file.c_str());
    const QString stem = pdf + QStringLiteral("-page") + QString::number(page);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), QStringLiteral("-r"), QString::number(dpi),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    if (!render.waitForFinished(30000)) return {};
    return QImage(stem + QStringLiteral(".png"));
}

// 0 past the end.
inline int32_t Int32At(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A word as pdftotext -bbox places it: page from 0, top-left corner and bottom-right corner in
// points.
struct PdfWord {
    int page = 0;
    double x = 0;
    double y = 0;
    QString text;
    double right = 0;
    double bottom = 0;
};

// The words of the file's pages; sheets, when given, receives each page's size in points.
inline std::vector<PdfWord> ReadPdfWords(const quilbase::clsString& file, std::vector<QSizeF>* sheets = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromUtf8(file.c_str()), QStringLiteral("-")});
    process.waitForFinished(30000);
    std::vector<PdfWord> words;
    int page = -1;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    static const QRegularExpression sheet(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.contains(QLatin1String("<page "))) {
            ++page;
            const QRegularExpressionMatch size = sheet.match(line);
            if (sheets) sheets->push_back(QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()));
        }
        const QRegularExpressionMatch match = word.match(line);
        if (!match.hasMatch()) continue;
        QString text = match.captured(5);
        text.replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         text.normalized(QString::NormalizationForm_KC), match.captured(3).toDouble(),
                         match.captured(4).toDouble()});
    }
    return words;
}

// The names of the fonts pdffonts lists, without the subset prefix ("ABCDEF+").
inline QStringList PdfFonts(const quilbase::clsString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdffonts"), {QString::fromUtf8(file.c_str())});
    process.waitForFinished(30000);
    QStringList fonts;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        const QString name = lines[i].section(' ', 0, 0);
        if (!name.isEmpty()) fonts << name.section('+', -1);
    }
    return fonts;
}
