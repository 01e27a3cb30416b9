// Enhanced metafiles (EMF) written through libEMF. A TMetafile holds the bytes of one finished
// metafile and its size: MMWidth x MMHeight in hundredths of a millimetre (the header's frame)
// and Width x Height in pixels at 96 dpi, the logical units a TMetafileCanvas draws in. The
// canvas turns what Qt paints into GDI records; freeing it completes the metafile. Metafiles
// are written, never drawn, on this system.
#pragma once

#include "Graphics.h"

#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class TMetafile : public TGraphic {
public:
    int MMWidth = 0;
    int MMHeight = 0;
    // The size in pixels, not that of a picture.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }

    // The finished metafile's bytes; empty until a canvas on it has been freed.
    const std::string& Bytes() const { return bytes_; }
    void SetBytes(std::string bytes) { bytes_ = std::move(bytes); }
    bool LoadFromStream(TMemoryStream&) override { return false; }
    // False while the metafile is empty.
    bool SaveToStream(TMemoryStream& stream) const override;

private:
    std::string bytes_;
    int width_ = 0;
    int height_ = 0;
};

class EmfPaintDevice;

namespace metafiledetail {
// Constructed before the canvas base so that the painter is active when TCanvas gets it.
struct EmfSurface {
    EmfSurface(TMetafile* metafile, const AnsiString& createdBy, const AnsiString& description);
    ~EmfSurface();
    EmfSurface(const EmfSurface&) = delete;
    EmfSurface& operator=(const EmfSurface&) = delete;

    TMetafile* metafile;
    FILE* file = nullptr;
    unsigned int dc = 0; // libEMF's device context handle
    std::unique_ptr<EmfPaintDevice> device;
    QPainter painter;
};
} // namespace metafiledetail

// Throws Exception when the metafile cannot be begun (no size, no temporary file).
class TMetafileCanvas : private metafiledetail::EmfSurface, public TCanvas {
public:
    TMetafileCanvas(TMetafile* metafile, const AnsiString& createdBy, const AnsiString& description);
};
