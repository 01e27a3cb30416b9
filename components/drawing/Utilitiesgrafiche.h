// Drawing on the class library's canvases: tenths of a millimetre and device pixels, frames,
// lines, pictures, a measuring grid, fonts from their parts, window snapshots, and the styled
// text of grid, sheet and report cells (TextDraw). Lengths are pixels of the canvas's device
// unless a name says otherwise; pixels per inch are the device's own. Functions taking a canvas
// pointer do nothing (and answer 0, false or null) without one.
#pragma once

#include "Classes.h"
#include "Clsbarcode.h"
#include "Controls.h"
#include "Graphics.h"
#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsString.h"

#include <memory>
#include <vector>

// ---- units ----

// MulDiv(tenths, pixels per inch, 254); a grid step above 0 first brings the value to its
// nearest multiple, halves upward.
int DmmToPixels(const TCanvas* canvas, int tenths, int grid = 0);
int MmToPixels(const TCanvas* canvas, int millimetres);
// MulDiv(pixels, 254, pixels per inch); a grid step of 1 or more brings the result to a multiple.
int PixelsToDmm(const TCanvas* canvas, int pixels, int grid = 0);

// ---- frames, lines and shapes ----

// From (x1, y1) up to, not including, (x2, y2) with the current pen.
void DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2);
// The outline through the four corners with a pen of that colour and width, given back after.
void DrawFrame(TCanvas* canvas, const TRect& rect, TColor color, int width);
// The rectangle with pen and brush, then the text at its top left inside the pen's width, clipped there.
void RectText(TCanvas* canvas, const TRect& rect, const quilbase::clsString& text);
void DrawCircle(TCanvas* canvas, int x, int y, int radius);
// Numbered lines inverting what they cover, so drawing the grid twice removes it. Every fifth
// line is one pixel wider and every tenth two.
void DrawGrid(TCanvas* canvas, int width, int height, int columns, int rows, TColor color);
// Asks the frame of a cell with no side bit, so it draws nothing.
void ClearCanvas(TCanvas* canvas, int width, int height);
void MoveRect(TRect& rect, int dx, int dy);

// flags: sides 0x4 to 0x200, shadow bars 0x100000 to 0x800000, raised 0x2000000; style: middle
// line 0x1, pen style in bits 20 to 22. The fill is skipped for clNone and white. The brush is
// given back, the pen's style too (its width stays 1 after a non-solid style).
void DrawSmartFrame(TCanvas* canvas, int flags, int left, int top, int right, int bottom, int gapX, int gapY,
                    int shadowWidth, TColor shadowColor, TColor fillColor, int style);
void DrawSmartFrame(TCanvas* canvas, int flags, const TRect& rect, int gapX, int gapY, int shadowWidth,
                    TColor shadowColor, TColor fillColor, int style);

// ---- pictures and bitmaps ----

// At natural size on a grid of the picture's own size from the canvas origin: with tile every
// position meeting the clipping rectangle, without it the one holding its top-left corner.
void PaintPicture(const TPicture* picture, TCanvas* canvas, bool tile);
void StretchPaintPicture(const TPicture* picture, TCanvas* canvas);
// Every clear bit of the one-bit bitmap as a black cell scaled into the target; pixels after
// the last whole byte of a row are not drawn.
void PixelStretchBitmap(TCanvas* canvas, const TBitmap* bitmap, int x, int y, int width, int height);
// Metafiles are not drawn on this system: always false.
bool DrawMetaFile(TCanvas* canvas, const quilbase::clsString& fileName, const TRect& rect);
// A bitmap for bytes beginning "BM" (any case), a JPEG image for 0xFF 0xD8, null otherwise; a
// graphic whose bytes do not load is still returned, empty.
std::unique_ptr<TGraphic> LoadImageA(const quilbase::clsString& bytes);
// The control's own rendering as a bitmap written to the stream, or through the picture (a JPEG
// image with its quality set) when one is given. With a previous capture of the same size the
// first quarter-width words of each row move into it and are cleared in the one written; of
// another size it becomes a copy.
void ControlToBmp(TWinControl* control, TMemoryStream* stream, TGraphic* picture, TBitmap* previous);
// The same saved to the file; false when it cannot be written.
bool ControlToBmp(TWinControl* control, const quilbase::clsString& fileName, TGraphic* picture, TBitmap* previous);
// The control into a new temporary "Snap" bitmap file (created exclusively, mode 0600), then
// opened through the desktop.
void SnapShot(TWinControl* control);
// The same of a window that is no control of ours, such as a main window.
void SnapShot(QWidget* window);

// ---- fonts, colours and text lines ----

// The canvas font from its parts (face cut to 31 characters; weight 1 means bold, 0 the
// default); null with an empty face.
TFont* NewFont(TCanvas* canvas, const quilbase::clsString& face, int size, int weight, TColor color, bool italic,
               bool underline, bool strikeOut, int escapement);
void SelectColors(TCanvas* canvas, TColor penColor, TColor brushColor, TColor fontColor, int penWidth);
// Bold 0x10000, italic 0x20000, underline 0x40000, strike-out 0x2, as fs* bits.
int FlagsToFontStyles(int style);
// Line i at MulDiv(i, pixels per inch, linesPerInch), or i times the height of "X" with 0.
void Draw(TCanvas* canvas, const quilbase::clsCStrings& lines, int linesPerInch);
// One tab stop every tabWidth dialog units in an edit or memo; 1 when set, 0 otherwise.
int SetTabStops(TWinControl* control, int tabWidth);

// ---- rectangle tests ----

// Left <= x < Right and Top <= y <= Bottom.
bool InsideRect(const TRect& rect, int x, int y);
// The top-left corner of either lies inside the other (right and bottom edges outside).
bool InsideRect(const TRect& first, const TRect& second);
bool InsideRect(int left1, int top1, int right1, int bottom1, int left2, int top2, int right2, int bottom2);

// ---- styled text ----

// TextDraw's parameters as one record.
class clsTextOutUG {
public:
    TCanvas* Canvas = nullptr;
    quilbase::clsString Text;
    TRect Rect;
    int Style = 0x554; // the four single sides, left alignment
    int Options = 0;
    int IndentLeft = 1;
    int IndentTop = 1;
    int MarginX = 1;
    int MarginY = 1;
    bool MeasureOnly = false;
    int ShadowWidth = 30;
    TColor ShadowColor = 0x808080;
    TColor BackColor = clDefault;
};

// An Options bit of report cells: lines break at blanks; a word alone wider than the cell breaks
// after its own hyphen or an apostrophe as it stands, else at a syllable with a hyphen shown; a
// number-like word never breaks.
constexpr int kWordBreaks = 0x20000000;
// Whether the text, blanks around it aside, is one number: an optional sign, then digits with
// decimal or group separators between them.
bool IsNumberText(const quilbase::clsString& text);
// Whether a word (no blanks) holds a digit and no letter: a number with its separators, signs
// and symbols ("1.000,00" with its euro sign, "12/05/2024", "12,50%", "-3,5"), which no break
// may cut.
bool IsNumberLikeWord(const quilbase::clsString& word);
// The widest number-like word of a text, in the canvas's font; 0 when there is none.
int WidestNumberLikeWord(const TCanvas& canvas, const quilbase::clsString& text);

// Draws the text into the cell as the Style and Options bits ask and answers the height it
// needs: IndentTop, the content and MarginY. With measureOnly nothing is drawn. The brush is
// given back; the font may keep a rotation (escapement) or a bar code's caption size.
int TextDraw(TCanvas* canvas, const quilbase::clsString& text, const TRect& rect, int Style, int IndentLeft,
             int IndentTop, int MarginX, int MarginY, bool MeasureOnly, int ShadowWidth, TColor ShadowColor,
             TColor BackColor, int Options, int IndentRight = 0, int IndentBottom = 0);
int TextDraw(const clsTextOutUG& params);
// The lines TextDraw breaks a plain text into in the rectangle (no bar code, fixed cells or
// three-part lines), as it would draw them; nothing is drawn.
std::vector<quilbase::clsString> TextDrawLines(TCanvas* canvas, const quilbase::clsString& text, const TRect& rect,
                                               int Style, int IndentLeft, int IndentTop, int MarginX, int MarginY,
                                               int Options, int IndentRight = 0, int IndentBottom = 0);
// Draws into the rectangle grown downward until the text fits; the height.
int TextBox(TCanvas* canvas, const quilbase::clsString& text, const TRect& rect, int Style, TColor BackColor,
            int ShadowWidth, TColor ShadowColor, int Options);

// ---- drawing script ----

// Draws the script's commands from firstLine up to a page break ("P"): one command a line, its
// fields split at every comma, the command a letter in any case. "F" size, colour, style letters,
// alignment, font name; "N" pen colour, width in hundredths of a millimetre, style letter, corner
// radius; "T" x, y, width, height, text; "L" x1, y1, x2, y2; "B" x1, y1, x2, y2 (rounded box);
// "I" x, y, width, height, file name. Lengths are tenths of a millimetre; the text and the file
// name are the rest of the line, commas included. JPEG files load through the caller's picture,
// without which they are not drawn; metafiles are not drawn on this system; other pictures load
// by their extension, and one that does not load raises EConvertError. The rectangle and the
// number are not used. Answers the line after the page break, or -1 at the end of the script.
int DrawScript(TCanvas* canvas, const TRect& rect, int number, const quilbase::clsCStrings& script, int firstLine,
               TGraphic* picture);

// Registered renderers by class name, looked up for a registered bar-code request. Empty unless
// someone adds one.
quilbase::clsCollection<clsBarCode, quilbase::clsString>& BarCodeRenderers();
// The class name of a registered bar-code type number; empty for 0 and numbers of 12 and above.
quilbase::clsString BarCodeClassName(int type);
