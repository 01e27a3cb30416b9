// Turns a manual's Markdown source into the PDF the help actions open: A4 pages with their
// numbers, pictures named relative to the source and shrunk to the text's width.
// Usage: ManualPdf SOURCE.md OUTPUT.pdf TITLE
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

// Widths of QTextDocument layout units, which are pixels at 96 dpi: the text width of an A4 page
// with the margins of QTextDocument::print.
constexpr double kMaxPictureWidth = 600;

// Pictures keep their proportions; a missing one fails the build rather than a blank gap in print.
bool FitPictures(QTextDocument& document)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    for (Picture& picture : pictures) {
        // Printing lays out a copy of the document, which resolves no name against our base: the
        // picture goes by its whole path.
        const QUrl url = document.baseUrl().resolved(QUrl(picture.format.name()));
        const QImage image(url.toLocalFile());
        if (image.isNull()) {
            std::fprintf(stderr, "picture not found: %s\n", qPrintable(url.toString()));
            return false;
        }
        picture.format.setName(url.toString());
        const double width = std::min<double>(image.width(), kMaxPictureWidth);
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: ManualPdf SOURCE.md OUTPUT.pdf TITLE\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QLatin1Char('/')));
    document.setMarkdown(QString::fromUtf8(file.readAll()));
    if (!FitPictures(document)) return 1;

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QString::fromUtf8(argv[3]));
    writer.setCreator(QStringLiteral("Mibo"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    document.print(&writer);
    return 0;
}
