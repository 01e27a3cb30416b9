#include "RichViewPrint.h"

#include "PrintSupport.h"
#include "Printers.h"
#include "Quilprinter.h"
#include "Quilstyle.h"
#include "WPPDFPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kBold = 0x10000;
constexpr int kItalic = 0x20000;
constexpr int kUnderline = 0x40000;
constexpr int kAlignLeft = 0x400;
constexpr int kAlignCentre = 0x800;
constexpr int kAlignRight = 0x1000;
// The editor lays its document out at this resolution; pages are drawn scaled from it.
constexpr double kLayoutDpi = TRVDocParameters::LayoutDpi;

double LayoutPixels(double millimetres) { return TRVDocParameters::LayoutPixels(millimetres); }

// The document laid out on pages of the document's size. A copy is laid out: the editor's own
// layout draws one endless page and passes over a paragraph's page break.
class PrintLayout {
public:
    explicit PrintLayout(TRichViewEdit& view)
        : params_(view.DocParameters), document_(view.PageCopy()), scale_(PrintScale(view))
    {
        // The lines keep the page's width; a page holds what fits once shrunk.
        content_ = QSizeF(params_.TextWidthPixels(),
                          LayoutPixels(params_.PageHeight - params_.TopMargin - params_.BottomMargin) / scale_);
        if (!Valid()) return;
        document_->setPageSize(content_);
        width_ = std::max(content_.width(), document_->documentLayout()->documentSize().width());
        pages_ = std::max(1, document_->pageCount());
    }
    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

    bool Valid() const { return content_.width() > 0 && content_.height() > 0; }
    int Pages() const { return pages_; }

    // Page (from 0) on the painter, scaled from layout pixels to the device's dpi.
    void Draw(QPainter& painter, int page, int dpi) const
    {
        painter.save();
        painter.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
        painter.translate(LayoutPixels(params_.LeftMargin), LayoutPixels(params_.TopMargin));
        painter.scale(scale_, scale_);
        painter.translate(0, -page * content_.height());
        const QRectF area(0, page * content_.height(), width_, content_.height());
        painter.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area;
        context.palette.setColor(QPalette::Text, Qt::black);
        document_->documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    const TRVDocParameters& params_;
    const std::unique_ptr<QTextDocument> document_;
    const double scale_;
    QSizeF content_;
    double width_ = 0;
    int pages_ = 0;
};

// Hands the pages to draw, each started by startPage with its place in the run; the pages are
// chosen from the count (all of them, in order, when none is given). False when a page cannot be
// started or ended, or none is chosen.
bool DrawPages(TRichViewEdit& view, int dpi, const std::function<QPainter*(int sheet)>& startPage,
               const std::function<bool()>& endPage,
               const std::function<std::vector<int>(int pages)>& choose = nullptr)
{
    const PrintLayout layout(view);
    if (!layout.Valid()) return false;
    std::vector<int> pages;
    if (choose) {
        pages = choose(layout.Pages());
    } else {
        for (int page = 1; page <= layout.Pages(); ++page) pages.push_back(page);
    }
    if (pages.empty()) return false;
    for (size_t sheet = 0; sheet < pages.size(); ++sheet) {
        const int page = pages[sheet] - 1;
        if (page < 0 || page >= layout.Pages()) return false;
        QPainter* painter = startPage(static_cast<int>(sheet));
        if (!painter) return false;
        layout.Draw(*painter, page, dpi);
        if (!endPage()) return false;
    }
    return true;
}

} // namespace

double PrintScale(TRichViewEdit& view)
{
    // The editor lays its lines out at the page's width; only what no line can break (a table
    // whose columns hold their widest words) reaches past it.
    const double page = view.DocParameters.TextWidthPixels();
    const double widest = view.Editor()->document()->documentLayout()->documentSize().width();
    return page > 0 && widest > page ? page / widest : 1.0;
}

TFontInfo StyleToFontInfo(const TQuilStyle* style)
{
    TFontInfo info;
    if (!style) return info;
    if (style->Frame & kBold) info.Style |= fsBold;
    if (style->Frame & kItalic) info.Style |= fsItalic;
    if (style->Frame & kUnderline) info.Style |= fsUnderline;
    if (const TFont* font = style->Font()) {
        info.FontName = font->Name;
        info.Size = font->Size;
        info.Color = font->Color;
        info.BackColor = style->Brush() ? style->Brush()->Color : clWhite;
    }
    return info;
}

int AddFontInfo(TRVStyle& sheet, const TFontInfo& info)
{
    sheet.TextStyles.push_back(info);
    sheet.TextStyles.back().Standard = false;
    return static_cast<int>(sheet.TextStyles.size()) - 1;
}

int AddStyleAsFontInfo(TRVStyle& sheet, const TQuilStyle* style) { return AddFontInfo(sheet, StyleToFontInfo(style)); }

int AddPrinterStylesToRichView(TQuilPrinter& printer, TRVStyle& sheet)
{
    const int first = static_cast<int>(sheet.ParaStyles.size());
    for (const TRVAlignment alignment : {rvaLeft, rvaRight, rvaCenter, rvaJustify}) {
        TParaInfo para;
        para.Alignment = alignment;
        para.Standard = false;
        sheet.ParaStyles.push_back(para);
    }
    int last = 0;
    for (int i = 0; i < printer.GetStylesCount(); ++i) {
        TQuilStyle* style = printer.GetStyleP(i);
        if (!style) continue;
        last = AddStyleAsFontInfo(sheet, style);
        style->Integers().PutValue(0, last);
        const int frame = style->Frame;
        const int para = (frame & kAlignLeft)     ? first
                         : (frame & kAlignRight)  ? first + 1
                         : (frame & kAlignCentre) ? first + 2
                                                  : first + 3;
        style->Integers().PutValue(1, para);
    }
    return last;
}

int PagePixelsAt600(double millimetres)
{
    const long long tenths = static_cast<long long>(millimetres * 10);
    return static_cast<int>((tenths * 600 + 127) / 254);
}

bool ExportRichViewToPdf(TRichViewEdit& view, TWPPDFPrinter& pdf, const quilbase::clsString& fileName)
{
    if (!fileName.IsEmpty()) pdf.Filename = fileName;
    pdf.CanvasReference = wprefPrinter;
    const int width = PagePixelsAt600(view.DocParameters.PageWidth);
    const int height = PagePixelsAt600(view.DocParameters.PageHeight);
    if (width <= 0 || height <= 0 || !pdf.BeginDoc()) return false;
    const bool drawn = DrawPages(
        view, 600,
        [&](int) { return pdf.StartPage(width, height, 600, 600, 0) ? pdf.Canvas()->Painter() : nullptr; },
        [&] { return pdf.EndPage(); });
    if (!drawn) {
        pdf.Abort();
        return false;
    }
    return pdf.EndDoc();
}

bool PrintRichView(TRichViewEdit& view, QPagedPaintDevice& device, int resolution)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const bool drawn = DrawPages(
        view, resolution,
        [&](int page) { return page == 0 || device.newPage() ? &painter : nullptr; }, [] { return true; });
    return painter.end() && drawn;
}

int PrintPageCount(TRichViewEdit& view)
{
    const PrintLayout layout(view);
    return layout.Valid() ? layout.Pages() : 0;
}

bool PrintRichView(TRichViewEdit& view, TPrinter& printer, int firstPage, int lastPage)
{
    if (!printer.BeginDoc()) return false;
    // The sheet's view scales the layout to the printer, its corner where the PDF's is, the
    // document's page whole on whatever sheet the job has.
    const TRVDocParameters& p = view.DocParameters;
    const auto sheet = [&] {
        LayOutCanvasOnSheet(printer.Canvas(), static_cast<int>(kLayoutDpi), p.PageWidth, p.PageHeight);
        return printer.Canvas()->Painter();
    };
    const bool drawn = DrawPages(
        view, static_cast<int>(kLayoutDpi), [&](int sheetIndex) { return sheetIndex == 0 || printer.NewPage() ? sheet() : nullptr; },
        [] { return true; },
        [&](int pages) {
            // The job's sheets: the range chosen, copies and order as the printer takes them.
            return printer.PageSequence(std::max(1, firstPage), lastPage < 1 ? pages : std::min(lastPage, pages));
        });
    if (!drawn) {
        printer.Abort();
        return false;
    }
    return printer.EndDoc();
}
