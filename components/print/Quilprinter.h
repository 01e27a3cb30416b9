// TQuilPrinter: the print and preview engine's base. It owns the page model in tenths of a
// millimetre (sheet, orientation, margins, zoom), turns those lengths into pixels of whatever
// canvas it is given (screen, image, printer or PDF: MulDiv(tenths, dpi, 254), divided by the
// zoom where the canvas is scaled), keeps the module's named styles and parameters, and reads
// and writes the module document. Content components derive from it and supply the pages
// through its five virtual operations; nothing here needs a window to be shown.
#pragma once

#include "ExtCtrls.h"
#include "Graphics.h"
#include "Quilstyle.h"
#include "clsCStrings.h"
#include "clsCanvas.h"
#include "clsCollection.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsXML.h"

#include <climits>
#include <functional>
#include <memory>

class TLabel;
class TPrinter;
// The system's record of a printer's settings; Qt keeps them in the printer itself.
struct DEVMODE;
class TWPPDFPrinter;

// What the page callback of a print run learns about the page: the record the PDF split last
// registered (-1 before the first and in a run without split) and the PDF file being written
// (empty for other outputs).
class clsPrintRecord {
public:
    int RecordId = -1;
    quilbase::clsString FileName;
};

// Returning false ends the run; page counts from 1.
using TPrintCallback = std::function<bool(const quilbase::clsString& progressText, int page, int lastPage, void* data,
                                          const clsPrintRecord* record)>;

class TQuilPrinter : public TImage {
public:
    explicit TQuilPrinter(TComponent* owner);
    ~TQuilPrinter() override;
    MIBO_CLASS_NAME(TQuilPrinter, TImage)

    using TPrintEvent = std::function<void(TObject* sender, bool& moveIsLegal)>;
    using TPrintPageEvent =
        std::function<void(TObject* sender, int page, bool& print, bool& stop, bool& abort)>;
    using TSelectPageEvent = std::function<void(TObject* sender, int page)>;
    using TAfterPrintEvent = std::function<void(TObject* sender, int firstPage, int lastPage, bool aborted)>;
    using TExternalComputeEvent = std::function<void(TObject* sender, TCanvas* canvas, int widthPixels,
                                                     int heightPixels, int& verticalPages, int& horizontalPages)>;
    using TExternalDrawEvent = std::function<void(TObject* sender, TCanvas* canvas, int page)>;

    TPrintEvent OnPrint;
    TPrintPageEvent OnPrintPage;
    TSelectPageEvent OnSelectPage;
    TAfterPrintEvent OnAfterPrint;
    TExternalComputeEvent OnExternalCompute;
    TExternalDrawEvent OnExternalDraw;

    // ---- the content components' operations ----
    virtual void SetStyleEditor(TQuilStyle* style, const AnsiString& text);
    virtual int GetContentWidthDmm() { return 0; }
    // Lets the content settle its own sizes on the canvas before the page is zoomed to them.
    virtual void FitContent(TCanvas*) {}
    virtual bool DrawCustomPage(TCanvas* canvas, int page);
    virtual void Compute(TCanvas* canvas);
    virtual int ChangeClickedCell() { return 0; }

    // ---- page geometry (tenths of a millimetre) ----
    int PageWidthDmm = 0;  // portrait position
    int PageHeightDmm = 0; // portrait position
    int PageLeftMargin = 0;
    int PageRightMargin = 0;
    int PageTopMargin = 0;
    int PageBottomMargin = 0;
    int PageOrientation = 0; // 0 portrait, any other value landscape
    int PageVerticalBands = 0;
    int PageVerticalBandDmm = 0;
    int InsideMarginLeft = 4;
    int InsideMarginTop = 4;
    int InsideMarginRight = 4;
    int InsideMarginBottom = 4;
    bool NoFrames = false;
    AnsiString PrintTitle;
    AnsiString IniSection;
    AnsiString IniSectionDefault;
    AnsiString IniFileName;
    AnsiString Remark;

    int GetRealPageWidth() const { return PageOrientation != 0 ? PageHeightDmm : PageWidthDmm; }
    int GetRealPageHeight() const { return PageOrientation != 0 ? PageWidthDmm : PageHeightDmm; }
    int GetPageWidthDmm() const { return GetRealPageWidth(); }
    int GetPageHeightDmm() const { return GetRealPageHeight(); }
    int GetPageWidthPixels() const;
    int GetPageHeightPixels() const;
    // The default printer's sheet and orientation; false, and nothing changed, without one.
    bool SetPageFromDefaultPrinter();
    void SetPageRotate(int page);
    bool IsPageRotated(int page) const { return FRotatedPages.ValueAt(page) == 1; }
    void SetFirstPageNumber(int n);
    // The printer's settings are never rewritten here: always true, nothing changed.
    bool SetDeviceMode(void*&, DEVMODE*&, bool, bool) const { return true; }
    int GetFirstPageNumber() const { return FFirstPageNumber; }
    int GetPage() const { return FPage; }

    // ---- units ----
    int DmmToPixelX(int dmm, int step = 0) const;
    int DmmToPixelY(int dmm, int step = 0) const;
    int PixelToDmmX(int pixels, int step = 0) const;
    int PixelToDmmY(int pixels, int step = 0) const;
    // Lengths in the logical units of a canvas scaled by the zoom.
    int ZoomDmmToPixelX(int dmm, int step = 0) const;
    int ZoomDmmToPixelY(int dmm, int step = 0) const;

    // ---- zoom and frame ----
    bool GetAutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool value);
    double GetPageZoomWidth() const { return FPageZoomWidth; }
    void SetPageZoomWidth(double value);
    double GetPageZoomHeight() const { return FPageZoomHeight; }
    void SetPageZoomHeight(double value);
    int GetPageFrame() const { return FPageFrame; }
    void SetPageFrame(int value);
    TFont* GetRemarkFont() const { return FRemarkFont.get(); }
    void SetRemarkFont(const TFont* font);
    TQuilStyleEditor* GetQuilStyleEditor() const { return FQuilStyleEditor; }
    void SetQuilStyleEditor(TQuilStyleEditor* editor) { FQuilStyleEditor = editor; }
    // How many times the control was asked to repaint; a repaint is asked only for a change.
    int InvalidateCount() const { return invalidates_; }

    // ---- device set-up ----
    void SetCanvas(TCanvas* canvas, int widthPixels = 0, int heightPixels = 0);
    void ResetCanvas(TCanvas* canvas);
    clsCanvasQuilPrinter* CanvasAdapter() const { return FCanvasAdapter.get(); }
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }
    int WidthPixels() const { return FWidthPixels; }
    int HeightPixels() const { return FHeightPixels; }
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    const TRect& ContentRect() const { return FContentRect; }
    const TRect& InsideMarginsPixels() const { return FInsideMarginsPixels; }
    TRect MarginPixels() const
    {
        return {FLeftMarginPixels, FTopMarginPixels, FRightMarginPixels, FBottomMarginPixels};
    }
    int HorizontalPages() const { return FHorizontalPages; }
    int VerticalPages() const { return FVerticalPages; }
    bool IsPrinting() const { return FPrinting; }

    // ---- pages and navigation (indices from 0; failures never leave these) ----
    int TotalPages() const { return FHorizontalPages * FVerticalPages; }
    // Accepts 0 <= page < TotalPages as the current page; redraws the current page in any case.
    void SetPage(int page);
    int ShowFirstPage();
    int ShowLastPage();
    int ShowNextPage();
    int ShowPreviousPage();
    int ShowPage(int n);
    // Recomputes on the next drawing and redraws the current page; reports call it once filled.
    bool Preview();

    // ---- drawing ----
    // One page; false, with only the frame drawn, for a page out of range.
    bool DrawPage(TCanvas* canvas, int page, int widthPixels, int heightPixels);
    // The remark line under the content and the ruler; the grid calls it at the end of a page.
    void DecoratePage(TCanvas* canvas);

    // ---- background pictures ----
    void SetBackImage(TImage* image);
    TImage* GetBackImage() const { return FBackImage; }
    void SetBackImageShow(bool value);
    bool GetBackImageShow() const { return FBackImageShow; }
    void SetBackImageOnly(bool value);
    bool GetBackImageOnly() const { return FBackImageOnly; }
    // A ".jpg", ".jpeg" or ".bmp" picture loaded once and kept under its file name; null otherwise.
    TGraphic* GetBackground(const quilbase::clsString& fileName);

    // ---- print runs ----
    // Exactly one of printer, pdf and canvas is given; pages count from 1, lastPage -1 is the last.
    // Answers the index at which the run stopped (lastPage when all went through), 0 for a range
    // out of the pages or a cancelled run, INT_MIN with no pages, a run under way or no canvas.
    // A device that fails throws, after the run's end steps (a partial PDF is deleted).
    int PrintPages(const AnsiString& title, TPrinter* printer, TWPPDFPrinter* pdf, TCanvas* canvas, int firstPage,
                   int lastPage, int copies, int recordsPerFile, bool keepOpen, bool splitByRecord,
                   const TPrintCallback& callback = {}, void* data = nullptr);
    int PrintAll(const AnsiString& title, int copies, bool keepOpen, int firstPage, int lastPage,
                 const TPrintCallback& callback = {}, void* data = nullptr);
    int PrintAll(TWPPDFPrinter* pdf, int recordsPerFile, bool keepOpen, bool splitByRecord,
                 const TPrintCallback& callback = {}, void* data = nullptr);
    // Begins the file FPdfBaseName ["_pag_" n] ".pdf" and takes its resolution.
    void BeginDoc(TWPPDFPrinter* pdf, int pageNumber);
    // The page (from 1) as the A4 metafile baseName + page + ".emf"; false, and no file, on failure.
    bool SaveEmf(int page, const quilbase::clsString& baseName, const quilbase::clsString& description);
    void ClearPageRecords();
    // Record id to the PDF file where it begins, from the last split run.
    const quilbase::clsCollection<quilbase::clsString, int>& RecordFiles() const { return FRecordFiles; }
    int PageRecord(int page) const { return FPageRecords.ValueAt(page); }
    // The creator written into metafile comments: the maker's site address.
    AnsiString MetafileCreator;
    TLabel* CaptionLabel = nullptr;

    // ---- preview interaction ----
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    int GetMousePreviousX() const { return FMousePreviousX; }
    int GetMousePreviousY() const { return FMousePreviousY; }
    int GetMouseX() const { return FMouseX; }
    int GetMouseY() const { return FMouseY; }
    TControl* GetCellCursor() const { return FCellCursor; }
    void SetCellCursor(TControl* cursor) { FCellCursor = cursor; }
    bool GetDrawRuler() const { return FDrawRuler; }
    void SetDrawRuler(bool value) { FDrawRuler = value; }
    bool GetFirstPageOnlyHeader() const { return FFirstPageOnlyHeader; }
    void SetFirstPageOnlyHeader(bool value) { FFirstPageOnlyHeader = value; }

    // ---- styles ----
    int CreateStyle(const quilbase::clsString& name, const AnsiString& fontName, int fontSize, int frame,
                    int fontStyles, TColor fontColor, int penWidthDmm, TColor penColor, TColor brushColor,
                    TBrushStyle brushStyle, int extraFrame);
    int CreateStyle(const quilbase::clsString& name, int frame, int extraFrame);
    int CreateStyle(quilbase::clsXML* node);
    int NeedStyle(const quilbase::clsString& name, const AnsiString& fontName, int fontSize, int frame,
                  int fontStyles, TColor fontColor, int penWidthDmm, TColor penColor, TColor brushColor,
                  TBrushStyle brushStyle, int extraFrame);
    int NeedStyle(const quilbase::clsString& name, int frame);
    void NeedStyles(const char** names);
    int NeedStyleSimilarTo(const quilbase::clsString& name, const quilbase::clsString& modelName);
    int GetStyle(const char* name) const;
    int GetStyle(const quilbase::clsString& name) const;
    TQuilStyle* GetStyleP(int index) const { return FStyles.Item(index); }
    TQuilStyle* GetStyleP(const quilbase::clsString& name) const { return GetStyleP(GetStyle(name)); }
    int GetStylesCount() const { return FStyles.Count(); }
    void RemoveStyle(const quilbase::clsString& name);
    void ClearStyles();
    TQuilStyle* SetDefault(TQuilStyle* style);
    void SetDefaultStyles();

    // ---- parameters (Windows-1252 texts; "§" stands for a line break, "|" for a tab) ----
    bool NeedVar(const quilbase::clsString& name, const char* value);
    int NeedVarInt(const quilbase::clsString& name, int def);
    bool NeedVarBool(const quilbase::clsString& name, bool def);
    quilbase::clsString NeedVarStr(const quilbase::clsString& name, const quilbase::clsString& def);
    quilbase::clsString GetVarStr(const quilbase::clsString& name) const;
    int GetVarInt(const quilbase::clsString& name, int def) const;
    bool GetVarBool(const quilbase::clsString& name, bool def) const;
    double GetVarDouble(const quilbase::clsString& name, double def) const;
    // Four implied decimals.
    int64_t GetVarCurr(const quilbase::clsString& name, int64_t def) const;
    TRect GetVarRect(const quilbase::clsString& name, const TRect& origin) const;
    bool VarExists(const quilbase::clsString& name) const;
    bool SetVarStr(const quilbase::clsString& name, const quilbase::clsString& value);
    bool SetVarInt(const quilbase::clsString& name, int value);
    bool RemoveVar(const quilbase::clsString& name);
    bool RenameVar(const quilbase::clsString& oldName, const quilbase::clsString& newName);
    void ClearParameters();
    // The list the preview edits directly.
    quilbase::clsStrings& Parameters() { return FParameters; }

    // ---- module document ----
    bool ExportConfiguration(quilbase::clsXML* root, const quilbase::clsString& name);
    bool LoadConfiguration(quilbase::clsXML* root, const quilbase::clsString& name);

protected:
    void Invalidate();
    // The current page drawn on the component's own picture at screen resolution.
    void DrawOwnPicture();
    int StoreStyle(std::unique_ptr<TQuilStyle> style);

    quilbase::clsCollection<TQuilStyle, quilbase::clsString> FDefaultStyles{true};
    quilbase::clsCollection<TQuilStyle, quilbase::clsString> FStyles{true};
    TRect FInsideMarginsPixels;
    bool FNeedsCompute = true;
    bool FPrinting = false;
    bool FComputingForPrint = false;
    int FLeftMarginPixels = 0;
    int FTopMarginPixels = 0;
    int FRightMarginPixels = 0;
    int FBottomMarginPixels = 0;
    quilbase::clsCInts FRotatedPages;
    int FDpiX = 96;
    int FDpiY = 96;
    int FWidthPixels = 0;
    int FHeightPixels = 0;
    int FOffsetX = 0;
    int FOffsetY = 0;
    int FFirstPageNumber = 1;
    int FPage = 0;
    int FHorizontalPages = 0;
    int FVerticalPages = 0;
    TRect FContentRect;
    std::unique_ptr<clsCanvasQuilPrinter> FCanvasAdapter;
    quilbase::clsStrings FParameters;
    quilbase::clsStrings FParameterLists;
    quilbase::clsCStrings FParameterTexts;
    std::unique_ptr<TFont> FRemarkFont;
    bool FAutoZoom = false;
    double FPageZoomWidth = 1.0;
    double FPageZoomHeight = 1.0;
    int FPageFrame = 0;
    TQuilStyleEditor* FQuilStyleEditor = nullptr;
    TControl* FCellCursor = nullptr;
    bool FDrawRuler = false;
    bool FFirstPageOnlyHeader = false;
    int FMouseX = 0;
    int FMouseY = 0;
    int FMousePreviousX = 0;
    int FMousePreviousY = 0;
    TImage* FBackImage = nullptr;
    bool FBackImageShow = true;
    bool FBackImageOnly = false;
    quilbase::clsCollection<TGraphic, quilbase::clsString> FBackgrounds{true};
    quilbase::clsCInts FPageRecords;
    quilbase::clsCollection<quilbase::clsString, int> FRecordFiles{true};
    int FPrintDpi = 0;
    int FPrintWidthDmm = 0;
    int FPrintHeightDmm = 0;
    int FPrintWidthPixels = 0;
    int FPrintHeightPixels = 0;
    quilbase::clsString FPdfBaseName;

private:
    void StartPdfPage(TWPPDFPrinter* pdf);
    // The next sheet of a printer job, laid out as the preview's page.
    void NewPrinterPage(TPrinter* printer);
    void LayOutPrinterPage(TPrinter* printer);
    int invalidates_ = 0;
};
