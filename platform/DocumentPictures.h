// The pictures of the editor's documents. Each is an image resource of the document under a name
// of its own ("picture1", ...); a picture that came as JPEG bytes keeps those bytes beside the
// image, under "jpeg:" and its name, so that the stored document and the RTF written from it
// carry the same JPEG on rather than a copy made again from the pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <set>

class QTextDocument;
class QTextImageFormat;

// Larger pictures are refused before they are decoded: no document picture needs more.
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

bool IsJpegData(const QByteArray& bytes);
bool IsPngData(const QByteArray& bytes);
// PNG or JPEG bytes as an image; a null image for anything else, for damaged data and for a
// picture over the limits above.
QImage DecodePictureData(const QByteArray& bytes);

// The picture of that name, null when the document has none.
QImage DocumentPicture(const QTextDocument& document, const QString& name);
// The JPEG bytes the picture came with, empty when it came otherwise.
QByteArray DocumentPictureJpeg(const QTextDocument& document, const QString& name);
// The picture's bytes to store: its own JPEG bytes, else PNG; empty when there is no picture.
QByteArray DocumentPictureData(const QTextDocument& document, const QString& name);
// The size a picture is shown at, in layout pixels: the format's width and height where set
// (one of them keeps the picture's proportions), else the image's own.
QSizeF DocumentPictureSize(const QImage& image, const QTextImageFormat& format);
// The names of the pictures the document shows.
std::set<QString> DocumentPictureNames(const QTextDocument& document);
// Hands out names that neither a picture nor a resource of the document has yet, from
// "picture1" on; the document's pictures are looked up once, so a reader adding many pictures
// names each in constant time.
class PictureNamer {
public:
    explicit PictureNamer(const QTextDocument& document);
    QString Next();

private:
    const QTextDocument& document_;
    std::set<QString> shown_;
    int next_ = 1;
};

// Registers the picture under a name from PictureNamer and returns the name. jpeg, when given,
// is the bytes the image was decoded from.
QString AddDocumentPicture(QTextDocument& document, const QImage& image, const QByteArray& jpeg = {});
// Registers the picture under the name given (a stored document's own names).
void PutDocumentPicture(QTextDocument& document, const QString& name, const QImage& image,
                        const QByteArray& jpeg = {});
