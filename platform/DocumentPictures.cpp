/*
 * Keeps, finds, names and sizes the pictures of a QTextDocument. A picture lives in the document's
 * resources as an image, and its JPEG bytes, if it came with some, as a second resource whose key
 * JpegUrl derives from the same name. Adding goes from PictureNamer, which finds a free name, to
 * PutDocumentPicture, which writes the resources; saving goes through DocumentPictureData, which
 * prefers the JPEG bytes over a fresh encoding.
 */
#include "DocumentPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFragment>
#include <QUrl>

namespace {

QUrl JpegUrl(const QString& name) { return QUrl(QStringLiteral("jpeg:") + name); }

} // namespace

bool IsJpegData(const QByteArray& bytes) { return bytes.startsWith("\xFF\xD8\xFF"); }

bool IsPngData(const QByteArray& bytes) { return bytes.startsWith("\x89PNG\r\n\x1A\n"); }

QImage DecodePictureData(const QByteArray& bytes)
{
    const char* format = IsJpegData(bytes) ? "jpeg" : IsPngData(bytes) ? "png" : nullptr;
    if (!format) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size comes from the header: a damaged or hostile one is refused before any pixel is made.
    const QSize size = reader.size();
    // Both limits are inclusive: 16384 by 4096 is exactly 67108864 pixels and passes, 16384 by
    // 4097 does not. The product is taken in 64 bits so that it doesn't depend on the range of
    // int.
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        qint64(size.width()) * size.height() > kMaxPicturePixels)
        return {};
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

QImage DocumentPicture(const QTextDocument& document, const QString& name)
{
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QPixmap) return resource.value<QPixmap>().toImage();
    return resource.value<QImage>();
}

QByteArray DocumentPictureJpeg(const QTextDocument& document, const QString& name)
{
    const QVariant resource = document.resource(QTextDocument::UserResource, JpegUrl(name));
    return resource.typeId() == QMetaType::QByteArray ? resource.toByteArray() : QByteArray();
}

QByteArray DocumentPictureData(const QTextDocument& document, const QString& name)
{
    const QByteArray jpeg = DocumentPictureJpeg(document, name);
    if (!jpeg.isEmpty()) return jpeg;
    const QImage image = DocumentPicture(document, name);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) return {};
    return png;
}

QSizeF DocumentPictureSize(const QImage& image, const QTextImageFormat& format)
{
    // A null image counts as 16 by 16, so the divisions below have no zero divisor. With a 200 by
    // 100 image and a format width of 50 alone, the height is 100 * 50 / 200 = 25.
    const QSizeF size = image.isNull() ? QSizeF(16, 16) : QSizeF(image.size());
    const bool width = format.hasProperty(QTextFormat::ImageWidth) && format.width() > 0;
    const bool height = format.hasProperty(QTextFormat::ImageHeight) && format.height() > 0;
    if (width && height) return {format.width(), format.height()};
    if (width) return {format.width(), size.height() * format.width() / size.width()};
    if (height) return {size.width() * format.height() / size.height(), format.height()};
    return size;
}

std::set<QString> DocumentPictureNames(const QTextDocument& document)
{
    std::set<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) names.insert(format.toImageFormat().name());
        }
    return names;
}

PictureNamer::PictureNamer(const QTextDocument& document)
    : document_(document), shown_(DocumentPictureNames(document))
{
}

QString PictureNamer::Next()
{
    for (;; ++next_) {
        const QString name = QStringLiteral("picture%1").arg(next_);
        // A name can be shown in the text without a resource, or be a resource that the text
        // doesn't show, so both are checked. next_ moves past the name before it is returned, so
        // the next call gives another one even if this one was not registered.
        if (!shown_.count(name) && !document_.resource(QTextDocument::ImageResource, QUrl(name)).isValid()) {
            ++next_;
            return name;
        }
    }
}

QString AddDocumentPicture(QTextDocument& document, const QImage& image, const QByteArray& jpeg)
{
    const QString name = PictureNamer(document).Next();
    PutDocumentPicture(document, name, image, jpeg);
    return name;
}

void PutDocumentPicture(QTextDocument& document, const QString& name, const QImage& image, const QByteArray& jpeg)
{
    document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    // Putting a picture without JPEG bytes over one that had them stores an empty array over the
    // old bytes; otherwise DocumentPictureData would go on returning the old JPEG for the new
    // image.
    if (!jpeg.isEmpty())
        document.addResource(QTextDocument::UserResource, JpegUrl(name), jpeg);
    else if (!DocumentPictureJpeg(document, name).isEmpty())
        document.addResource(QTextDocument::UserResource, JpegUrl(name), QByteArray());
}
