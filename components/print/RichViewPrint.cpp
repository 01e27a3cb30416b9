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

#include <cmath>
#include <functional>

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

// Lays the document out on pages of the document's size and hands each page to draw, with the
// painter scaled from layout pixels to the device's dpi; the layout is given back afterwards.
bool DrawPages(TRichViewEdit& view, int dpi, const std::function<QPainter*(int page)>& startPage,
               const std::function<bool()>& endPage)
{
    const TRVDocParameters& p = view.DocParameters;
    QTextDocument* document = view.Editor()->document();
    const QSizeF before = document->pageSize();
    const double scale = PrintScale(view);
    // The lines keep the page's width; a page holds what fits once shrunk.
    const QSizeF content(p.TextWidthPixels(), LayoutPixels(p.PageHeight - p.TopMargin - p.BottomMargin) / scale);
    if (content.width() <= 0 || content.height() <= 0) return false;
    document->setPageSize(content);
    const double width = std::max(content.width(), document->documentLayout()->documentSize().width());
    const int pages = std::max(1, document->pageCount());
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        QPainter* painter = startPage(page);
        if (!painter) {
            ok = false;
            break;
        }
        painter->save();
        painter->scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
        painter->translate(LayoutPixels(p.LeftMargin), LayoutPixels(p.TopMargin));
        painter->scale(scale, scale);
        painter->translate(0, -page * content.height());
        const QRectF area(0, page * content.height(), width, content.height());
        painter->setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(painter, context);
        painter->restore();
        ok = endPage();
    }
    document->setPageSize(before);
    return ok;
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

bool PrintRichView(TRichViewEdit& view, TPrinter& printer)
{
    if (!printer.BeginDoc()) return false;
    // The sheet's view scales the layout to the printer, its corner where the PDF's is.
    const auto sheet = [&] {
        LayOutCanvasOnSheet(printer.Canvas(), static_cast<int>(kLayoutDpi));
        return printer.Canvas()->Painter();
    };
    const bool drawn = DrawPages(
        view, static_cast<int>(kLayoutDpi), [&](int page) { return page == 0 || printer.NewPage() ? sheet() : nullptr; },
        [] { return true; });
    if (!drawn) {
        printer.Abort();
        return false;
    }
    return printer.EndDoc();
}
