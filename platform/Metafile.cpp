/*
 * Turns Qt painting into an enhanced metafile. EmfSurface opens a libEMF context on a temporary
 * file and starts a QPainter on an EmfPaintDevice, whose engine translates painter calls into GDI
 * calls. Records that libEMF does not write are built by hand into a list shared by device and
 * engine, and a marker pixel carrying the list index goes into the file in their place. The
 * surface's destructor ends the painter, closes the context, reads the file back and lets
 * WithRecords swap markers for records. Only then does the TMetafile receive its bytes, so it must
 * outlive the canvas.
 */
#include "Metafile.h"

#include "SysUtils.h"

#include <libEMF/emf.h>

#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

COLORREF ToColorRef(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

int Round(double value) { return static_cast<int>(std::lround(value)); }

// a * b / c rounded; libEMF's headers declare a MulDiv of their own, without a body.
int Proportion(int a, int b, int c) { return c == 0 ? 0 : Round(static_cast<double>(a) * b / c); }

// The engine sets pixels only in Raw, so a pixel record with this y and this colour is one of its
// markers.
constexpr INT kMarkerY = -31973;
constexpr COLORREF kMarkerColour = RGB(1, 254, 3);
constexpr int32_t kSetPixelRecord = 15;

// Records libEMF does not write, by their GDI numbers.
constexpr int32_t kIntersectClipRect = 30;
constexpr int32_t kSaveDC = 33;
constexpr int32_t kRestoreDC = 34;
constexpr int32_t kSetWorldTransform = 35;
constexpr int32_t kSelectClipPath = 67;
constexpr int32_t kExtSelectClipRgn = 75;
constexpr int32_t kStretchDIBits = 81;
constexpr int32_t kRgnAnd = 1;
constexpr int32_t kRgnCopy = 5;

// One record: its type, its size in bytes, then the given 32-bit words.
class RecordBuilder {
public:
    explicit RecordBuilder(int32_t type) { Put(type).Put(0); }
    RecordBuilder& Put(int32_t value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    RecordBuilder& Put(float value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    RecordBuilder& Append(const char* bytes, size_t count)
    {
        bytes_.append(bytes, count);
        return *this;
    }
    // Writes the final length over the zero that the constructor put at byte 4, then moves the
    // buffer out, so a builder serves for one record. A record without further words, such as
    // kSaveDC, comes to 8 bytes.
    std::string Done()
    {
        const auto size = static_cast<int32_t>(bytes_.size());
        std::memcpy(bytes_.data() + 4, &size, 4);
        return std::move(bytes_);
    }

private:
    std::string bytes_;
};

// Copied rather than cast, since the offset need not be aligned; the caller makes sure that four
// bytes are there.
int32_t Int32At(const std::string& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The finished metafile with every marker replaced by the record it stands for and the
// header's byte count made good again.
std::string WithRecords(const std::string& emf, const std::vector<std::string>& records)
{
    if (records.empty() || emf.size() < 88) return emf;
    std::string out;
    out.reserve(emf.size());
    for (size_t at = 0; at + 8 <= emf.size();) {
        const int32_t type = Int32At(emf, at), size = Int32At(emf, at + 4);
        // A size below 8 would stall or derail the walk and one past the end would read outside
        // the string. In both cases the input is returned as it came, markers included.
        if (size < 8 || at + static_cast<size_t>(size) > emf.size()) return emf;
        // A marker is 20 bytes: type, size, x at 8, y at 12 and colour at 16. The x is the index
        // into records; one outside the list leaves the pixel record as it is.
        const bool marker = type == kSetPixelRecord && size == 20 && Int32At(emf, at + 12) == kMarkerY &&
                            static_cast<COLORREF>(Int32At(emf, at + 16)) == kMarkerColour;
        const int32_t index = marker ? Int32At(emf, at + 8) : -1;
        if (index >= 0 && static_cast<size_t>(index) < records.size()) out += records[index];
        else out.append(emf, at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
    }
    // Replacements differ in length from the 20-byte markers, so the byte count at offset 48 has
    // to be written again. The header's record count still holds, because one record takes the
    // place of one marker.
    const int32_t bytes = static_cast<int32_t>(out.size());
    std::memcpy(out.data() + 48, &bytes, 4);
    return out;
}

std::vector<POINT> ToPoints(const QPolygonF& polygon)
{
    std::vector<POINT> points;
    points.reserve(polygon.size());
    for (const QPointF& p : polygon) points.push_back(POINT{Round(p.x()), Round(p.y())});
    return points;
}

// Polygons as GDI's poly-polygon takes them: all points, then each polygon's count.
struct PolyPoints {
    // Two closed triangles, each repeating its first point, give eight points and the counts {4,
    // 4}.
    explicit PolyPoints(const QList<QPolygonF>& polygons)
    {
        for (const QPolygonF& polygon : polygons) {
            const std::vector<POINT> part = ToPoints(polygon);
            points.insert(points.end(), part.begin(), part.end());
            counts.push_back(static_cast<INT>(part.size()));
        }
    }
    std::vector<POINT> points;
    std::vector<INT> counts;
};

// The path as one upright rectangle, when it is one.
std::optional<QRect> AsRectangle(const QPainterPath& path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    if (polygons.size() != 1) return std::nullopt;
    const QRectF box = path.boundingRect();
    QPolygonF corners = polygons.front();
    // A closed subpath repeats its first corner at the end, so a rectangle usually comes with five
    // points.
    if (corners.size() == 5 && corners.front() == corners.back()) corners.removeLast();
    if (corners.size() != 4) return std::nullopt;
    // Every corner has to lie on a vertical and a horizontal side of the bounding box. A diamond
    // in a box from 0 to 10 fails at its top point (5, 0), since 5 is neither 0 nor 10.
    for (const QPointF& p : corners)
        if ((p.x() != box.left() && p.x() != box.right()) || (p.y() != box.top() && p.y() != box.bottom()))
            return std::nullopt;
    // Built from two corners so that right() and bottom() return the rounded edges themselves,
    // which Intersect writes; width() would be one more than the distance between them.
    return QRect(QPoint(Round(box.left()), Round(box.top())), QPoint(Round(box.right()), Round(box.bottom())));
}

// Qt's primitives as GDI records. Coordinates reach the metafile already transformed, so a
// turned or scaled page plays back the same in viewers that ignore world transforms; only a
// picture that is turned or mirrored is drawn through a world transform, since GDI bitmaps are
// upright. Clips are in those transformed coordinates as well: the GDI clip is reset and
// intersected again whenever Qt's clip changes.
class EmfPaintEngine : public QPaintEngine {
public:
    // With all features claimed, QPainter leaves transforms, clips and brushes to this engine
    // instead of emulating them. The record list is borrowed from the device.
    EmfPaintEngine(HDC dc, std::vector<std::string>* records)
        : QPaintEngine(QPaintEngine::AllFeatures), dc_(dc), records_(records)
    {
    }

    bool begin(QPaintDevice*) override
    {
        // Transparent mode keeps the background colour out of text cells and dash gaps; baseline
        // alignment matches the point that drawTextItem is given.
        SetBkMode(dc_, TRANSPARENT);
        SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        return true;
    }
    bool end() override
    {
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform) transform_ = state.transform();
        if (flags & DirtyPen) pen_ = state.pen();
        if (flags & DirtyBrush) brush_ = state.brush();
        // The transform comes first: a clip is in the coordinates of the transform sent with it.
        if (flags & (DirtyClipRegion | DirtyClipPath)) {
            QPainterPath clip;
            if (flags & DirtyClipRegion) clip.addRegion(state.clipRegion());
            else clip = state.clipPath();
            clip = transform_.map(clip);
            // The clip is the area common to all paths in clips_. They are stored already mapped,
            // so a later change of transform does not move them.
            switch (state.clipOperation()) {
            case Qt::NoClip: clips_.clear(); break;
            case Qt::ReplaceClip: clips_.assign(1, clip); break;
            case Qt::IntersectClip: clips_.push_back(clip); break;
            }
            clipEnabled_ = state.clipOperation() != Qt::NoClip;
        }
        // Switching clipping off this way leaves clips_ alone, so switching it on again brings the
        // same clip back.
        if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
        if (flags & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) ApplyClip();
    }

    void drawPath(const QPainterPath& path) override
    {
        // Mapping comes before flattening, so curves are split into lines at their final size.
        const QPainterPath mapped = transform_.map(path);
        const QList<QPolygonF> polygons = mapped.toSubpathPolygons();
        if (brush_.style() != Qt::NoBrush) {
            PolyPoints poly(polygons);
            if (!poly.counts.empty()) {
                SetPolyFillMode(dc_, path.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
                // All subpaths go into one call so that inner ones can cut holes under the fill
                // mode. The outline is left to Stroke, because PolyPolygon would also draw a
                // closing line on open subpaths.
                WithObjects(0, true, [&] {
                    PolyPolygon(dc_, poly.points.data(), poly.counts.data(), static_cast<UINT>(poly.counts.size()));
                });
            }
        }
        if (pen_.style() != Qt::NoPen)
            for (const QPolygonF& polygon : polygons) Stroke(polygon);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        const QPolygonF polygon = transform_.map(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode == PolylineMode) {
            if (pen_.style() != Qt::NoPen) Stroke(polygon);
            return;
        }
        SetPolyFillMode(dc_, mode == WindingMode ? WINDING : ALTERNATE);
        const std::vector<POINT> gdi = ToPoints(polygon);
        WithObjects(Pen(), true, [&] { Polygon(dc_, gdi.data(), static_cast<INT>(gdi.size())); });
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override
    {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        // At four bytes a pixel, rows end on a 32-bit boundary without padding, as a bitmap record
        // requires.
        const QImage part = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
        // A mirrored picture has a negative m11 or m22 and so takes the world transform route,
        // even though its transform is a mere scale.
        const bool upright =
            transform_.type() <= QTransform::TxScale && transform_.m11() > 0 && transform_.m22() > 0;
        // An upright picture lands on the transformed rectangle; any other is placed untransformed
        // and turned by the world transform around it.
        const QRectF target = upright ? transform_.mapRect(r) : r;
        if (part.isNull() || target.isEmpty()) return;
        if (!upright) {
            // The state is saved before the world transform and restored after the picture;
            // otherwise later records, whose coordinates are already mapped, would be transformed
            // twice.
            Raw(RecordBuilder(kSaveDC).Done());
            RecordBuilder world(kSetWorldTransform);
            for (double value : {transform_.m11(), transform_.m12(), transform_.m21(), transform_.m22(),
                                 transform_.dx(), transform_.dy()})
                world.Put(static_cast<float>(value));
            Raw(world.Done());
        }
        const QRect bounds = transform_.mapRect(r).toAlignedRect();
        const QImage flipped = part.mirrored(false, true); // bottom-up rows
        const int32_t left = Round(target.left()), top = Round(target.top());
        const int32_t width = Round(target.width()), height = Round(target.height());
        const int32_t columns = flipped.width(), rows = flipped.height();
        const int32_t bitsSize = columns * rows * 4;
        // Type and size plus the 18 words put first make 80 bytes, and the bitmap header's ten
        // words make 40. A picture of 10 by 5 pixels thus has its pixels at offset 120, 200 bytes
        // of them, and a record of 320 bytes.
        constexpr int32_t fixedSize = 80, headerSize = 40;
        RecordBuilder picture(kStretchDIBits);
        for (int32_t value : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom(), left, top, 0, 0, columns,
                              rows, fixedSize, headerSize, fixedSize + headerSize, bitsSize, 0 /* DIB_RGB_COLORS */,
                              0x00CC0020 /* SRCCOPY */, width, height})
            picture.Put(value);
        // A positive row count declares that the bottom row comes first, which is why the image
        // was flipped.
        for (int32_t value : {headerSize, columns, rows}) picture.Put(value);
        picture.Put(int32_t{1 | (32 << 16)}); // one plane, 32 bits a pixel
        for (int32_t value : {0 /* BI_RGB */, bitsSize, 0, 0, 0, 0}) picture.Put(value);
        for (int32_t row = 0; row < rows; ++row)
            picture.Append(reinterpret_cast<const char*>(flipped.constScanLine(row)), static_cast<size_t>(columns) * 4);
        Raw(picture.Done());
        if (!upright) Raw(RecordBuilder(kRestoreDC).Put(int32_t{-1}).Done());
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.isEmpty()) return;
        const QFont font = item.font();
        // pixelSize() is -1 for a font set in points; 12 points then become 16 pixels at 96 dpi.
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        // Text height follows the length of the transformed vertical unit, the direction the
        // transformed horizontal unit. GDI counts tenths of a degree anticlockwise while Qt turns
        // clockwise, so a quarter turn in Qt gives -900.
        const double scale = std::hypot(transform_.m21(), transform_.m22());
        const double angle = std::atan2(transform_.m12(), transform_.m11());
        const int escapement = Round(-angle * 1800.0 / M_PI);
        // A GDI face name has room for 31 characters and a NUL. The copy also keeps the name alive
        // after the temporary QString is gone.
        std::u16string face(reinterpret_cast<const char16_t*>(font.family().left(31).utf16()));
        // A negative height asks for the height of the characters, not of the whole line cell.
        HFONT gdiFont = CreateFontW(-Round(pixels * scale), 0, escapement, escapement, font.bold() ? FW_BOLD : FW_NORMAL,
                                    font.italic(), font.underline(), font.strikeOut(), DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                    reinterpret_cast<LPCWSTR>(face.c_str()));
        HGDIOBJ previous = SelectObject(dc_, gdiFont);
        SetTextColor(dc_, ToColorRef(pen_.color()));
        const QPointF at = transform_.map(p);
        ExtTextOutW(dc_, Round(at.x()), Round(at.y()), 0, nullptr, reinterpret_cast<LPCWSTR>(text.utf16()),
                    static_cast<UINT>(text.size()), nullptr);
        // The font must be out of the context before it is deleted.
        SelectObject(dc_, previous);
        DeleteObject(gdiFont);
    }

private:
    // Returns 0 for no pen; otherwise the caller owns the pen, and WithObjects deletes it.
    HPEN Pen() const
    {
        if (pen_.style() == Qt::NoPen) return 0;
        int style = PS_SOLID;
        switch (pen_.style()) {
        case Qt::DashLine: style = PS_DASH; break;
        case Qt::DotLine: style = PS_DOT; break;
        case Qt::DashDotLine: style = PS_DASHDOT; break;
        case Qt::DashDotDotLine: style = PS_DASHDOTDOT; break;
        default: break;
        }
        // The width grows by the square root of the area factor: scaling by 2 and 8 has
        // determinant 16, so a pen of 1.5 becomes 6. A cosmetic pen keeps its width.
        const double scale = pen_.isCosmetic() ? 1.0 : std::sqrt(std::fabs(transform_.determinant()));
        return CreatePen(style, Round(pen_.widthF() * scale), ToColorRef(pen_.color()));
    }

    // Selects the pen (none when null) and the brush (none unless fill), draws, deletes them.
    template <typename Draw>
    void WithObjects(HPEN pen, bool fill, Draw draw)
    {
        HBRUSH brush = fill && brush_.style() != Qt::NoBrush && brush_.color().alpha() != 0
                           ? CreateSolidBrush(ToColorRef(brush_.color()))
                           : 0;
        HGDIOBJ oldPen = SelectObject(dc_, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(dc_, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
        draw();
        // The former objects go back first, since GDI objects must not be deleted while selected.
        SelectObject(dc_, oldPen);
        SelectObject(dc_, oldBrush);
        if (pen) DeleteObject(pen);
        if (brush) DeleteObject(brush);
    }

    // libEMF writes no bitmap, clip or transform records: a marker pixel holds the record's place
    // until the metafile is complete, then the marker is replaced by the record.
    void Raw(std::string record)
    {
        // The index is the list's size before the push, so the first record gets x 0. Swapping
        // these two lines would point each marker one record too far.
        SetPixel(dc_, static_cast<INT>(records_->size()), kMarkerY, kMarkerColour);
        records_->push_back(std::move(record));
    }

    // Brings the GDI clip to Qt's: only the new intersections when the clips set so far still
    // hold, otherwise a reset and every intersection again.
    void ApplyClip()
    {
        const std::vector<QPainterPath> wanted = clipEnabled_ ? clips_ : std::vector<QPainterPath>{};
        // Intersecting can only shrink a GDI clip. Going from {A} to {A, B} therefore writes just
        // B, while going to {C}, or to no clip at all, needs the reset. The size test also keeps
        // std::equal from reading past wanted.
        const bool extends = wanted.size() >= written_.size() && std::equal(written_.begin(), written_.end(), wanted.begin());
        if (extends && wanted.size() == written_.size()) return;
        size_t from = written_.size();
        if (!extends) {
            Raw(RecordBuilder(kExtSelectClipRgn).Put(int32_t{0}).Put(kRgnCopy).Done());
            from = 0;
        }
        for (size_t i = from; i < wanted.size(); ++i) Intersect(wanted[i]);
        written_ = wanted;
    }
    void Intersect(const QPainterPath& clip)
    {
        if (const std::optional<QRect> rect = AsRectangle(clip)) {
            Raw(RecordBuilder(kIntersectClipRect)
                    .Put(int32_t{rect->left()})
                    .Put(int32_t{rect->top()})
                    .Put(int32_t{rect->right()})
                    .Put(int32_t{rect->bottom()})
                    .Done());
            return;
        }
        PolyPoints poly(clip.toSubpathPolygons());
        // Between BeginPath and EndPath the polygons are collected, not drawn. The clip record has
        // to follow EndPath, because it uses the finished path.
        BeginPath(dc_);
        if (!poly.counts.empty())
            PolyPolygon(dc_, poly.points.data(), poly.counts.data(), static_cast<UINT>(poly.counts.size()));
        EndPath(dc_);
        Raw(RecordBuilder(kSelectClipPath).Put(kRgnAnd).Done());
    }

    void Stroke(const QPolygonF& polygon)
    {
        const std::vector<POINT> points = ToPoints(polygon);
        if (points.size() < 2) return;
        WithObjects(Pen(), false, [&] { Polyline(dc_, points.data(), static_cast<INT>(points.size())); });
    }

    HDC dc_;
    std::vector<std::string>* records_;
    // Qt's clips in page coordinates, whether they apply, and what the metafile holds now.
    std::vector<QPainterPath> clips_;
    bool clipEnabled_ = false;
    std::vector<QPainterPath> written_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
};

} // namespace

class EmfPaintDevice : public QPaintDevice {
public:
    EmfPaintDevice(HDC dc, int width, int height) : engine_(dc, &records_), width_(width), height_(height) {}
    const std::vector<std::string>& Records() const { return records_; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        // 960 pixels at 96 dpi are 254 mm, so a width of 794 pixels is reported as 210 mm.
        case PdmWidthMM: return Proportion(width_, 254, 960);
        case PdmHeightMM: return Proportion(height_, 254, 960);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Declared before engine_, which points to it, and so destroyed after it.
    std::vector<std::string> records_;
    mutable EmfPaintEngine engine_;
    int width_;
    int height_;
};

bool TMetafile::SaveToStream(TMemoryStream& stream) const
{
    if (bytes_.empty()) return false;
    stream.Write(bytes_.data(), static_cast<int>(bytes_.size()));
    return true;
}

namespace metafiledetail {

EmfSurface::EmfSurface(TMetafile* target, const AnsiString& createdBy, const AnsiString& description)
    : metafile(target)
{
    // The size must be set before the canvas is made: frame, mapping and device take it here, and
    // later changes to the metafile do not reach them.
    if (!metafile || metafile->MMWidth <= 0 || metafile->MMHeight <= 0 || metafile->Width() <= 0 ||
        metafile->Height() <= 0)
        throw Exception(QStringLiteral("metafile without a size"));
    file = std::tmpfile();
    if (!file) throw Exception(QStringLiteral("no temporary file for the metafile"));
    // The header's description: the creator, a NUL, the description, two NULs.
    const QString comment = createdBy + QChar(0) + description + QChar(0) + QChar(0);
    const RECT frame{0, 0, metafile->MMWidth, metafile->MMHeight};
    HDC context = CreateEnhMetaFileWithFILEW(0, file, &frame, reinterpret_cast<LPCWSTR>(comment.utf16()));
    if (!context) {
        // A constructor that throws gets no destructor call, so the file is closed here.
        std::fclose(file);
        throw Exception(QStringLiteral("the metafile cannot be begun"));
    }
    dc = context;
    // Logical units are pixels at 96 dpi spread over the frame in the reference device's pixels.
    SetMapMode(context, MM_ANISOTROPIC);
    SetWindowExtEx(context, metafile->Width(), metafile->Height(), nullptr);
    // Frame sizes are in hundredths of a millimetre, hence the factor 100. On a reference device
    // of 1600 pixels over 400 mm, a frame width of 21000 gives 21000 * 1600 / 40000 = 840.
    SetViewportExtEx(context, Proportion(metafile->MMWidth, GetDeviceCaps(context, HORZRES), GetDeviceCaps(context, HORZSIZE) * 100),
                     Proportion(metafile->MMHeight, GetDeviceCaps(context, VERTRES), GetDeviceCaps(context, VERTSIZE) * 100),
                     nullptr);
    device = std::make_unique<EmfPaintDevice>(context, metafile->Width(), metafile->Height());
    painter.begin(device.get());
}

EmfSurface::~EmfSurface()
{
    // The painter ends first because its engine still draws on dc. Closing the context then
    // completes the metafile in the file, and the returned handle is dropped since only the bytes
    // are needed.
    if (painter.isActive()) painter.end();
    if (HENHMETAFILE done = CloseEnhMetaFileWithFILE(dc)) DeleteEnhMetaFile(done);
    std::string bytes;
    bool whole = std::fflush(file) == 0 && !std::ferror(file) && std::fseek(file, 0, SEEK_SET) == 0;
    if (whole) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        whole = !std::ferror(file);
    }
    std::fclose(file);
    // A metafile the temporary file could not hold whole stays empty, so it is never saved cut.
    metafile->SetBytes(whole ? WithRecords(bytes, device->Records()) : std::string());
}

} // namespace metafiledetail

// EmfSurface is the first base, so it is also destroyed last: TCanvas is gone before the painter
// it was given ends.
TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, const AnsiString& createdBy, const AnsiString& description)
    : EmfSurface(metafile, createdBy, description), TCanvas(&painter)
{
}
