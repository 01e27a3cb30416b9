/*
 * Measures and draws the grid's cells and rows, with every size stored in tenths of a millimetre
 * and converted by the owner grid. A cell takes width from its column, height from its row and
 * style from whichever of the three has one; its own sizes count only where those are absent, as
 * in header and free cells. Heights come before drawing: a row's CalcHeight measures its cells,
 * keeps the tallest and hands it back to them. DrawAt then paints and records page and rectangle,
 * which GetCellAt later uses to find the cell under a point. Setters mark the owner dirty.
 */
#include "GTable.h"

#include "Quilgrid.h"
#include "PrintText.h"
#include "SysUtils.h"
#include "Utilitiesgrafiche.h"

#include <algorithm>

using quilbase::clsString;

namespace {

// An unset size counts as nothing.
int Stored(int value) { return value == kGridUnset ? 0 : value; }

} // namespace

// ---- GTableElement ----

int GTableElement::SetWidthDmm(int width)
{
    // A negative width is stored as 0, and the return value is the width really stored, which may
    // differ from the argument.
    widthDmm_ = std::max(width, 0);
    if (Owner) Owner->SetDirty(1);
    return widthDmm_;
}

// Pixels can only be converted by the owner, so an element without one stores 0 whatever it is
// given.
int GTableElement::SetWidth(int pixels) { return SetWidthDmm(Owner ? Owner->PixelToDmmX(pixels) : 0); }
int GTableElement::GetWidth() const { return Owner ? Owner->DmmToPixelX(Stored(widthDmm_)) : 0; }
int GTableElement::GetWidthDmm() const { return Owner ? Stored(widthDmm_) : 0; }

void GTableElement::SetPicture(TGraphic* picture, int pictureCell, int position, int margin, int width)
{
    Picture = picture;
    PictureCell = pictureCell;
    PicturePos = position;
    PictureMargin = margin;
    PictureWidth = width;
}

void GTableElement::SetHeight(int pixels, bool fixed) { SetHeightDmm(Owner ? Owner->PixelToDmmY(pixels) : 0, fixed); }

void GTableElement::SetHeightDmm(int height, bool fixed)
{
    heightDmm_ = std::max(height, 0);
    FixedHeight = fixed;
    if (Owner) Owner->SetDirty(1);
}

int GTableElement::GetHeight() const { return Owner ? Owner->DmmToPixelY(Stored(heightDmm_)) : 0; }
int GTableElement::GetHeightDmm() const { return Owner ? Stored(heightDmm_) : 0; }

// The index refers to the owner's style list; a negative one means that the element has no style
// of its own.
TQuilStyle* GTableElement::GetStyleP() const { return Owner && StyleIndex >= 0 ? Owner->GetStyleP(StyleIndex) : nullptr; }

clsString GTableElement::GetStyleName() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->Name : clsString();
}

void GTableElement::SetFrame(int flags)
{
    // This changes the style in the owner's list, not the element: other elements with the same
    // index change with it. Without a style of its own the element ignores the call.
    if (TQuilStyle* style = GetStyleP()) style->SetFrame(flags);
}

void GTableElement::SetExtraFrame(int flags)
{
    if (TQuilStyle* style = GetStyleP()) style->SetExtraFrame(flags);
}

int GTableElement::GetFrame() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->Frame : 0;
}

int GTableElement::GetExtraFrame() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->ExtraFrame : 0;
}

TFont* GTableElement::GetFont() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->Font() : nullptr;
}

TPen* GTableElement::GetPen() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->Pen() : nullptr;
}

TBrush* GTableElement::GetBrush() const
{
    const TQuilStyle* style = GetStyleP();
    return style ? style->Brush() : nullptr;
}

void GTableElement::Draw(TCanvas* canvas, int page)
{
    if (!Owner) return;
    // An unset X or Y counts as 0 here; passed on as INT_MIN it would ruin the conversion.
    DrawAt(canvas, Owner->DmmToPixelX(Stored(X)), Owner->DmmToPixelY(Stored(Y)), page);
}

// ---- GTableCell ----

GTableRow* GTableCell::GetRow() const { return Owner ? Owner->Row(RowIndex) : nullptr; }
GTableColumn* GTableCell::GetColumn() const
{
    // The owner's Column() creates columns up to the index it is asked for, so a cell must hold an
    // index that is really meant. A free cell stops here and keeps its own width.
    return Owner && ColumnIndex != kGridUnset ? Owner->Column(ColumnIndex) : nullptr;
}

int GTableCell::GetWidth() const
{
    // The column wins over a width set on the cell itself, so SetWidth on a cell in a column has
    // no visible effect.
    if (const GTableColumn* column = GetColumn()) return column->GetWidth();
    return GTableElement::GetWidth();
}

int GTableCell::GetWidthDmm() const
{
    if (const GTableColumn* column = GetColumn()) return column->GetWidthDmm();
    return GTableElement::GetWidthDmm();
}

int GTableCell::GetHeight() const
{
    // As with the width, the row's height wins; the cell's own height serves free cells, whose
    // unset row index yields no row.
    if (const GTableRow* row = GetRow()) return row->GetHeight();
    return GTableElement::GetHeight();
}

int GTableCell::GetHeightDmm() const
{
    if (const GTableRow* row = GetRow()) return row->GetHeightDmm();
    return GTableElement::GetHeightDmm();
}

GTableCell* GTableCell::GetCellAt(int x, int y, int page)
{
    // kGridUnset as the page matches any page. The test uses the rectangle of the last drawing,
    // edges included, so a cell that was drawn on several pages answers only for the latest.
    if (page != kGridUnset && page != Page) return nullptr;
    const bool inside = x >= DrawnRect.Left && x <= DrawnRect.Right && y >= DrawnRect.Top && y <= DrawnRect.Bottom;
    return inside ? this : nullptr;
}

TQuilStyle* GTableCell::GetStyle() const
{
    if (TQuilStyle* style = GetStyleP()) return style;
    if (const GTableRow* row = GetRow())
        if (TQuilStyle* style = row->GetStyleP()) return style;
    if (const GTableColumn* column = GetColumn()) return column->GetStyleP();
    return nullptr;
}

int GTableCell::GetFrame() const
{
    const TQuilStyle* style = GetStyle();
    // Without any style this gives kGridUnset, where the base class gives 0: callers can tell a
    // missing style from a style with no frame flags.
    return style ? style->Frame : kGridUnset;
}

TFont* GTableCell::GetFont() const
{
    const TQuilStyle* style = GetStyle();
    return style ? style->Font() : nullptr;
}

TPen* GTableCell::GetPen() const
{
    const TQuilStyle* style = GetStyle();
    return style ? style->Pen() : nullptr;
}

TBrush* GTableCell::GetBrush() const
{
    const TQuilStyle* style = GetStyle();
    return style ? style->Brush() : nullptr;
}

void GTableCell::SetText(const clsString& text)
{
    Text = text;
    if (Owner) Owner->SetDirty(1);
}

template <typename Sum> int GTableCell::SumSpan(Sum columnWidth) const
{
    // Span counts further columns, so 0 sums one column. With 5 columns, column 2 and a span of 3,
    // last is 4 and end is min(4, 5) = 4: columns 2, 3 and 4 are summed. A negative span runs to
    // the last column.
    const int last = Owner->GetColumns() - 1;
    const int end = Span < 0 ? last : std::min(last, ColumnIndex + Span);
    int total = 0;
    for (int i = ColumnIndex; i <= end; ++i) total += columnWidth(i);
    return total;
}

int GTableCell::GetSpanWidth() const
{
    // Free cells, and the header cells made by GTableRow::SetText, have no column to start summing
    // from and use their own width.
    if (!Owner || ColumnIndex == kGridUnset || ColumnIndex < 0) return GetWidth();
    return SumSpan([this](int i) { return Owner->GetColumnWidth(i); });
}

int GTableCell::GetSpanWidthDmm() const
{
    if (!Owner || ColumnIndex == kGridUnset || ColumnIndex < 0) return GetWidthDmm();
    return SumSpan([this](int i) { return Owner->GetColumnWidthDmm(i); });
}

void GTableCell::ApplyStyle(TCanvas* canvas) const
{
    const TQuilStyle* style = GetStyle();
    if (!canvas || !style) return;
    // Parts the style lacks leave the canvas as it was, so such a cell is drawn with what the
    // previous drawing left there.
    if (style->Font()) canvas->Font = *style->Font();
    if (style->Pen()) canvas->Pen = *style->Pen();
    if (style->Brush()) canvas->Brush = *style->Brush();
}

void GTableCell::PictureSize(TCanvas* canvas, int& width, int& height) const
{
    width = height = 0;
    // The width is the divisor below, so a picture without one is treated as having no size.
    if (!Picture || Picture->Width() <= 0) return;
    width = PictureWidth > 0 ? DmmToPixels(canvas, PictureWidth) : Picture->Width();
    // The height keeps the picture's proportions: a 200 x 100 picture drawn 300 wide gets 300 *
    // 100 / 200 = 150. The product is formed in 64 bits because two large int sizes could overflow
    // it.
    height = static_cast<int>(static_cast<long long>(width) * Picture->Height() / Picture->Width());
}

void GTableCell::DrawAt(TCanvas* canvas, int x, int y, int page)
{
    if (!canvas || !Owner) return;
    Page = page;
    const int left = x + XOffset;
    const int top = y + YOffset;
    // The rectangle covers all spanned columns. It is kept before anything is painted, and
    // GetCellAt depends on it.
    TRect cell{left, top, left + GetSpanWidth(), top + GetHeight()};
    DrawnRect = cell;

    const TQuilStyle* style = GetStyle();
    const int marginX = Owner->DmmToPixelX(Owner->CellMarginDmm());
    const int marginY = Owner->DmmToPixelY(Owner->CellMarginDmm());
    const int doubleX = style ? Owner->DmmToPixelX(style->DoubleBorderSizeDmm) : 0;
    const int doubleY = style ? Owner->DmmToPixelY(style->DoubleBorderSizeDmm) : 0;
    const int frame = style ? style->Frame : 1;
    const int extraFrame = style ? style->ExtraFrame : 0;
    // The style must be on the canvas before the brush colour is read as the background below and
    // before TextDraw breaks the text with the font.
    ApplyStyle(canvas);

    int pictureW = 0, pictureH = 0;
    PictureSize(canvas, pictureW, pictureH);
    TRect pictureRect = cell;
    // Left and right pictures keep their computed size, above and below ones take the full cell
    // width, and a stretched one fills the cell. The margin then shrinks the rectangle on all four
    // sides.
    if (Picture) {
        switch (PicturePos) {
        case ppTopLeft:
        case ppLeft: pictureRect = {cell.Left, cell.Top, cell.Left + pictureW, cell.Top + pictureH}; break;
        case ppRight: pictureRect = {cell.Right - pictureW, cell.Top, cell.Right, cell.Top + pictureH}; break;
        case ppAbove:
        case ppBelow: pictureRect = {cell.Left, cell.Top, cell.Right, cell.Top + pictureH}; break;
        default: break;
        }
        const int margin = DmmToPixels(canvas, PictureMargin);
        pictureRect = {pictureRect.Left + margin, pictureRect.Top + margin, pictureRect.Right - margin,
                       pictureRect.Bottom - margin};
        // A top-left picture is painted before the text so that the text lies over it; the other
        // positions are painted after the text.
        if (PicturePos == ppTopLeft) canvas->StretchDraw(pictureRect, *Picture);
    }

    const TColor back = Grey ? static_cast<TColor>(0xDFDFDF) : canvas->Brush.Color;
    const TColor shadowColor = style ? style->ShadowColor : static_cast<TColor>(0x808080);
    const int shadow = style ? Owner->DmmToPixelX(style->ShadowSizeDmm) : 0;
    const bool hasPicture = Picture != nullptr;
    // The text gives way to the picture: a left one adds its width to the left margin, one above
    // adds its height to the top margin, and a right one reserves its width at the right. The
    // returned height is needed to place a picture below.
    const int textHeight =
        TextDraw(canvas, Text, cell, frame, marginX + (hasPicture && PicturePos == ppLeft ? pictureW : 0),
                 marginY + (hasPicture && PicturePos == ppAbove ? pictureH : 0), doubleX, doubleY, false, shadow,
                 shadowColor, back, extraFrame | kWordBreaks, hasPicture && PicturePos == ppRight ? pictureW : 0, 0);

    if (hasPicture && PicturePos != ppTopLeft) {
        // The rectangle started at the cell's top and moves down by the text height, which is
        // known only now.
        if (PicturePos == ppBelow) MoveRect(pictureRect, 0, textHeight);
        canvas->StretchDraw(pictureRect, *Picture);
    }
    if (SearchMatch) {
        DrawFrame(canvas, cell, static_cast<TColor>(0xFF0000), 5);
        // The white frame comes second, as the first frame would otherwise cover it.
        DrawFrame(canvas, cell, clWhite, 2);
    }
}

int GTableCell::MeasureText(TCanvas* canvas, std::vector<clsString>* lines)
{
    const TQuilStyle* style = GetStyle();
    const int marginX = Owner ? Owner->DmmToPixelX(Owner->CellMarginDmm()) : 0;
    const int marginY = Owner ? Owner->DmmToPixelY(Owner->CellMarginDmm()) : 0;
    const int doubleX = style && Owner ? Owner->DmmToPixelX(style->DoubleBorderSizeDmm) : 0;
    const int doubleY = style && Owner ? Owner->DmmToPixelY(style->DoubleBorderSizeDmm) : 0;
    const int w = GetSpanWidth();
    // Too narrow a cell shows no text: it stays one line high.
    if (2 * marginX + 2 * doubleX + 16 >= w) return 0;
    // The font decides where lines break, so it has to be set before either measuring call.
    ApplyStyle(canvas);
    // An empty cell is measured as if it held one letter and so still gets the height of a line.
    const clsString text = Text.IsEmpty() ? clsString("M") : Text;
    const TRect rect{0, 0, w, GetHeight()};
    const int frame = style ? style->Frame : 1;
    const int options = (style ? style->ExtraFrame : 0) | kWordBreaks;
    if (lines) *lines = TextDrawLines(canvas, text, rect, frame, marginX, marginY, doubleX, doubleY, options);
    // Margin and double border are added at top and bottom: a text of 40 with a margin of 5 and a
    // double border of 3 gives 40 + 10 + 6 = 56.
    return TextDraw(canvas, text, rect, frame, marginX, marginY, doubleX, doubleY, true, 30, 0x808080, clNone, options,
                    0, 0) +
           2 * marginY + 2 * doubleY;
}

std::vector<clsString> GTableCell::Lines(TCanvas* canvas)
{
    std::vector<clsString> lines;
    if (canvas && !Text.IsEmpty()) MeasureText(canvas, &lines);
    return lines;
}

int GTableCell::CalcHeight(TCanvas* canvas)
{
    if (!canvas) return 0;
    // A fixed height is the cell's own stored one, not that of its row.
    if (FixedHeight) return GTableElement::GetHeight();
    int height = MeasureText(canvas, nullptr);
    int pictureW = 0, pictureH = 0;
    PictureSize(canvas, pictureW, pictureH);
    if (Picture) {
        // A picture beside or under the text needs the larger of the two heights, one above or
        // below adds to the text. With text 40 and picture 60 a left picture gives 60, one above
        // 100. A stretched picture adds nothing.
        if (PicturePos == ppTopLeft || PicturePos == ppLeft || PicturePos == ppRight) height = std::max(height, pictureH);
        else if (PicturePos == ppAbove || PicturePos == ppBelow) height += pictureH;
    }
    // This stores the cell's own height only; GetHeight keeps answering with the row's height
    // until the row has taken the largest of its cells.
    GTableElement::SetHeight(height, false);
    return height;
}

int GTableCell::CalcWidth(TCanvas* canvas) const
{
    if (!canvas || !Owner) return 0;
    try {
        ApplyStyle(canvas);
        const TQuilStyle* style = GetStyle();
        const int doubleX = style ? Owner->DmmToPixelX(style->DoubleBorderSizeDmm) : 0;
        const int doubleY = style ? Owner->DmmToPixelY(style->DoubleBorderSizeDmm) : 0;
        // The whole text is measured on one line, without word breaks: this is the width at which
        // nothing has to wrap.
        return canvas->TextWidth(ToAnsiString(Text.IsEmpty() ? clsString("M") : Text)) +
               Owner->DmmToPixelX(Owner->CellMarginDmm()) + Owner->DmmToPixelY(Owner->CellMarginDmm()) + doubleX +
               doubleY;
    } catch (const std::exception&) {
        // A failed measurement gives 0, which leaves the running maximum in MaxCellWidths
        // unchanged.
        return 0;
    }
}

int GTableCell::NumberWidth(TCanvas* canvas) const
{
    if (!canvas || !Owner || Picture) return 0;
    ApplyStyle(canvas);
    // A text that is a number as a whole is measured entire; otherwise only its widest number-like
    // word counts, since the other words may wrap.
    const int number = IsNumberText(Text) ? canvas->TextWidth(ToAnsiString(Text)) : WidestNumberLikeWord(*canvas, Text);
    if (number == 0) return 0;
    const TQuilStyle* style = GetStyle();
    // The room TextDraw leaves around the text: the double side on both sides, the margin on the
    // left, and half an "M" for italics.
    const int doubleX = style ? Owner->DmmToPixelX(style->DoubleBorderSizeDmm) : 0;
    // For a number 60 wide, a double border of 2 and a margin of 5 this gives 60 + 4 + 5 = 69.
    int width = number + 2 * doubleX + Owner->DmmToPixelX(Owner->CellMarginDmm());
    if (style && (style->Frame & 0x20000)) width += canvas->TextWidth(QStringLiteral("M")) / 2;
    return width;
}

bool GTableCell::HoldsANumber() const
{
    if (IsNumberText(Text)) return true;
    clsString word = Text;
    word.TrimBlanks();
    return IsNumberLikeWord(word);
}

// ---- GTableRow ----

int GTableRow::SetWidth(int pixels)
{
    const int result = GTableElement::SetWidth(pixels);
    const int count = Cells.Count();
    if (count == 0) return result;
    // The cells share the width evenly and the first takes the remainder, so that the sum stays
    // exact: 100 pixels over 3 cells give 34, 33 and 33.
    for (int i = 0; i < count; ++i)
        if (GTableCell* cell = Cells.Get(i)) cell->SetWidth(pixels / count + (i == 0 ? pixels % count : 0));
    return result;
}

void GTableRow::SetHeight(int pixels, bool fixed)
{
    GTableElement::SetHeight(pixels, fixed);
    // The cells get the height as not fixed even when the row's is, so that their own CalcHeight
    // still measures their text.
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i)) cell->GTableElement::SetHeight(pixels, false);
}

GTableCell* GTableRow::GetCellAt(int x, int y, int page)
{
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i))
            if (GTableCell* found = cell->GetCellAt(x, y, page)) return found;
    return nullptr;
}

void GTableRow::DrawAt(TCanvas* canvas, int x, int y, int page)
{
    for (int i = 0; i < Cells.Count(); ++i) {
        GTableCell* cell = Cells.Get(i);
        if (!cell) continue;
        cell->DrawAt(canvas, x, y, page);
        // The step is the cell's own column width, not its span, which keeps each following cell
        // at its column's place.
        x += cell->GetWidth();
    }
}

void GTableRow::SetText(const clsString& text)
{
    int pos = 0, i = 0;
    while (pos >= 0 && pos < text.Length()) {
        const clsString token = clsString::NextToken(text, '\t', pos);
        GTableCell* cell = Cells.Get(i);
        if (!cell) {
            // A new cell takes the row's style and the header's row index, through which it finds
            // its height. Its column index stays unset, so its width is its own and can be set by
            // SetColumnSpec.
            cell = new GTableCell(Owner);
            cell->StyleIndex = StyleIndex;
            cell->RowIndex = kHeaderRowIndex;
            Cells.Set(i, cell, true);
        }
        cell->SetText(token);
        // The row's picture is not drawn by the row: it is passed to the one cell at PictureCell,
        // so it must be set before the text.
        if (Picture && i == PictureCell) cell->SetPicture(Picture, 0, PicturePos, PictureMargin, PictureWidth);
        ++i;
    }
}

bool GTableRow::HoldsNothing() const
{
    if (StyleIndex >= 0 || Picture || PageBreak) return false;
    for (int i = 0; i < Cells.Count(); ++i)
        if (const GTableCell* cell = Cells.Get(i))
            if (!cell->Text.IsEmpty() || cell->StyleIndex >= 0 || cell->Picture || cell->Span != 0) return false;
    return true;
}

clsString GTableRow::GetText() const
{
    clsString text;
    for (int i = 0; i < Cells.Count(); ++i) {
        // The tab is added even for a missing cell, so every text keeps its column position when
        // it is split again.
        if (i > 0) text += '\t';
        if (const GTableCell* cell = Cells.Get(i)) text += cell->Text;
    }
    return text;
}

GTableCell* GTableRow::GetCell(int index)
{
    if (index < 0) return nullptr;
    bool created = false;
    // Asking for a cell beyond the end creates all cells up to it: with 2 cells, index 4 adds
    // cells 2, 3 and 4. Code that must not grow the row reads Cells directly.
    for (int i = Cells.Count(); i <= index; ++i) {
        auto* cell = new GTableCell(Owner);
        cell->RowIndex = RowIndex;
        cell->ColumnIndex = i;
        Cells.Add(cell);
        created = true;
    }
    if (created && Owner) Owner->SetDirty(1);
    return Cells.Get(index);
}

int GTableRow::CalcHeight(TCanvas* canvas)
{
    if (FixedHeight) return GTableElement::GetHeight();
    int height = 0;
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i)) height = std::max(height, cell->CalcHeight(canvas));
    // The tallest cell sets the height for all, which also overwrites what each cell stored while
    // measuring. A row without cells becomes 0 high.
    SetHeight(height, false);
    return height;
}

void GTableRow::MaxCellWidths(TCanvas* canvas, std::vector<int>& widths) const
{
    // The vector is carried from row to row and only grows, so after the last row it holds the
    // widest cell of each column.
    if (widths.size() < static_cast<size_t>(Cells.Count())) widths.resize(Cells.Count(), 0);
    for (int i = 0; i < Cells.Count(); ++i)
        if (const GTableCell* cell = Cells.Get(i)) widths[i] = std::max(widths[i], cell->CalcWidth(canvas));
}

bool GTableRow::MoveCell(int from, int to)
{
    const int count = Cells.Count();
    if (from >= 0 && to >= 0 && from < count && to < count && from != to) Cells.Move(from, to);
    // A cell finds its column by its index, so the indexes are renumbered after the move; this
    // also happens when the positions were rejected.
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i)) cell->ColumnIndex = i;
    return true;
}

void GTableRow::SetColumnSpec(const clsString& spec)
{
    if (spec.IsEmpty()) return;
    // The widths are shares of the row's own width, which must therefore be set before this call.
    const int rowWidth = GetWidthDmm();
    int pos = 0, sum = 0;
    GTableCell* rest = nullptr;
    for (int i = 0; i < Cells.Count() && pos >= 0 && pos < spec.Length(); ++i) {
        const clsString token = clsString::NextToken(spec, ',', pos);
        GTableCell* cell = Cells.Get(i);
        if (!cell) break;
        int width = 0;
        if (token.Length() == 1 && token.c_str()[0] == '?') {
            rest = cell;
        } else if (token.Length() > 0 && token.c_str()[0] == '%') {
            // With a row 2000 wide, "%25,?,300" gives 500 to the first cell and 300 to the third;
            // the second gets what is left, 2000 - 800 = 1200.
            width = rowWidth * printtext::LeadingInt(token.Mid(1)) / 100;
        } else {
            width = printtext::LeadingInt(token);
        }
        // No cell may take more than is still free, so the widths never add up to more than the
        // row's.
        width = std::max(0, std::min(width, rowWidth - sum));
        cell->SetWidthDmm(width);
        sum += width;
    }
    // The "?" cell is filled last because the sum is complete only after the loop. Of several such
    // cells the last one gets the rest.
    if (rest) rest->SetWidthDmm(std::max(0, rowWidth - sum));
}

void GTableRow::SetCellStyles(const clsString& styleName)
{
    if (!Owner) return;
    // Each cell gets a style named after the row's style and its own index, so one cell's look can
    // be changed without touching its neighbours.
    for (int i = 0; i < Cells.Count(); ++i)
        if (GTableCell* cell = Cells.Get(i))
            cell->StyleIndex = Owner->NeedStyleSimilarTo(styleName + i, styleName);
}

// ---- GTableColumn ----

void GTableColumn::DrawAt(TCanvas*, int, int, int) { throw Exception(QStringLiteral("GTableColumn::DrawAt()")); }
