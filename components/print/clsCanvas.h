// The canvas adapter handed to cell painters (the canvas, the page rectangle and four inner
// values in pixels), its printer form made by TQuilPrinter::SetCanvas, and the document objects
// a document component owns.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "PrintSupport.h"
#include "clsCollection.h"
#include "clsString.h"

class TQuilPrinter;

class clsCanvas {
public:
    clsCanvas() = default;
    clsCanvas(const clsCanvas&) = delete;
    clsCanvas& operator=(const clsCanvas&) = delete;

    virtual TCanvas* GetCanvas() = 0;
    virtual TCanvas* GetImageCanvas() = 0;
    virtual TCanvas* GetTargetCanvas() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsValid() = 0;

    TRect PageRect;
    // Extra left margin, extra top margin, horizontal and vertical text inset.
    TRect Inner{7, 7, 7, 7};

protected:
    // Adapters are freed through their own type.
    ~clsCanvas() = default;
};

class clsCanvasQuilPrinter final : public clsCanvas {
public:
    explicit clsCanvasQuilPrinter(TComponent* owner);
    ~clsCanvasQuilPrinter() = default;

    TCanvas* GetCanvas() override { return canvas_; }
    // The canvas of the printer's own picture (the page the preview shows); null without printer.
    TCanvas* GetImageCanvas() override;
    TCanvas* GetTargetCanvas() override { return canvas_; }
    bool IsReady() override { return true; }
    bool IsValid() override { return true; }

    TQuilPrinter* Printer() const { return printer_; }
    void Setup(TCanvas* canvas, const TRect& pageRect, const TRect& inner);

private:
    TQuilPrinter* printer_;
    TCanvas* canvas_ = nullptr;
};

class clsDocObject {
public:
    clsDocObject(int kind, const TRect& rect) : Kind(kind), Rect(rect) {}
    clsDocObject(const clsDocObject&) = delete;
    clsDocObject& operator=(const clsDocObject&) = delete;

    virtual bool IsReady() = 0;
    virtual bool IsValid() = 0;
    virtual ~clsDocObject() = default;

    int Kind;
    TRect Rect;
    int Values[4] = {0, 0, 0, 0};
};

class clsDocument : public clsDocObject {
public:
    clsDocument(int kind, const TRect& rect) : clsDocObject(kind, rect) {}
    ~clsDocument() override = default;

    bool IsReady() override { return true; }
    bool IsValid() override { return true; }

    // Declared in this order so the metafiles go first.
    quilbase::clsCollection<clsDocObject, quilbase::clsString> Objects{true};
    quilbase::clsCollection<TMetafile, quilbase::clsString> Metafiles{true};
};
