// TRichViewEdit: the rich-text editor over a QTextEdit. Every run of text carries the number of
// a text style of its style sheet (TRVStyle) and every paragraph the number of a paragraph style;
// formatting changes go through the style conversion events, which pick (or add) the style the
// changed run takes, as the rich-text component of the class library did.
//
// The editor's own document form ("RVF" to the callers) is versioned and self-contained:
//   "MDOC", a version byte, then a QDataStream (Qt 6.0 layout, big-endian) holding the document
//   parameters, the text styles, the paragraph styles, the pictures (name, then PNG bytes, or a
//   JPEG picture's own bytes) and the document as Qt's HTML. Runs and paragraphs find their style
//   again by their formatting. Version 1 had no text background and only PNG pictures; it still
//   loads.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextEdit;

enum TRVUnits { rvuInches = 0, rvuCentimeters, rvuMillimeters, rvuPicas, rvuPixels, rvuPoints };
enum TRVZoomMode { rvzmFullPage = 0, rvzmPageWidth, rvzmCustom };
enum TRVAlignment { rvaLeft = 0, rvaRight, rvaCenter, rvaJustify };

// Search options of SearchText.
constexpr int rvseoMatchCase = 1;
constexpr int rvseoDown = 2;
constexpr int rvseoWholeWord = 4;

// The page the document is laid out for, in Units.
struct TRVDocParameters {
    TRVUnits Units = rvuMillimeters;
    double PageWidth = 210;
    double PageHeight = 297;
    double LeftMargin = 10;
    double RightMargin = 10;
    double TopMargin = 10;
    double BottomMargin = 10;
    TRVZoomMode ZoomMode = rvzmCustom;
    int ZoomPercent = 100;

    // The document is laid out at this resolution, on screen as on paper.
    static constexpr double LayoutDpi = 96.0;
    static double LayoutPixels(double millimetres) { return millimetres * LayoutDpi / 25.4; }
    // The width the text takes between the margins, in whole layout pixels.
    int TextWidthPixels() const { return static_cast<int>(LayoutPixels(PageWidth - LeftMargin - RightMargin)); }
};

struct TFontInfo {
    AnsiString StyleName;
    // An installed face, so that the font lists of the windows can show it: the free face with
    // Arial's metrics.
    AnsiString FontName = QStringLiteral("Liberation Sans");
    int Size = 10;
    // fsBold, fsItalic, fsUnderline, fsStrikeOut
    int Style = 0;
    TColor Color = clBlack;
    // The text's background; clNone shows the page.
    TColor BackColor = clNone;
    bool Jump = false;
    // Standard styles stay in the sheet when unused.
    bool Standard = true;
    // The formatting alike; the name and the standard mark are not formatting.
    bool IsEqual(const TFontInfo& other) const;
};

struct TParaInfo {
    AnsiString StyleName;
    TRVAlignment Alignment = rvaLeft;
    bool Standard = true;
    bool IsEqual(const TParaInfo& other) const { return Alignment == other.Alignment; }
};

struct TRVStyle {
    std::vector<TFontInfo> TextStyles;
    std::vector<TParaInfo> ParaStyles;
    // The first equal style, -1 when none.
    int FindTextStyle(const TFontInfo& info) const;
    int FindParaStyle(const TParaInfo& info) const;
};

class TRichViewEdit : public TWinControl {
public:
    // The handler sets newStyleNo from the style a run has and the caller's code.
    using TStyleConversionEvent =
        std::function<void(TRichViewEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>;

    // style is not owned and must outlive the editor; it keeps at least one text and one
    // paragraph style.
    TRichViewEdit(TComponent* owner, TRVStyle& style);
    ~TRichViewEdit() override;
    MIBO_CLASS_NAME(TRichViewEdit, TWinControl)

    QTextEdit* Editor() const;
    TRVStyle& Style() const { return style_; }
    TRVDocParameters DocParameters;

    // The editor's own margins around the text, in pixels.
    void SetMargins(int left, int top, int right, int bottom);

    void Clear();
    // Drops the styles neither standard nor used and renumbers the rest.
    void DeleteUnusedStyles(bool textStyles, bool paraStyles);
    // Lays the text out again after the styles, the margins or the page changed: lines as wide
    // as the page's, so the screen breaks them where the printed page does.
    void Format();

    // The whole document in the editor's form; appends at the stream's position.
    void SaveRVFToStream(TMemoryStream& stream) const;
    // Replaces the document from the stream's position; false, and the editor untouched, when the
    // bytes are not a document of a version this editor reads.
    bool LoadRVFFromStream(TMemoryStream& stream);

    // Other formats, to and from files; false when the file could not be written (the cause in
    // errno; the old file left whole unless WriteCut()) or read. A file is written as a direct
    // write of it would be. RTF is read at the caret (a file that is not RTF
    // inserts nothing); HTML and text are Qt's.
    bool SaveRTF(const AnsiString& fileName) const;
    bool LoadRTF(const AnsiString& fileName);
    bool SaveHTML(const AnsiString& fileName, const AnsiString& title) const;
    bool SaveText(const AnsiString& fileName) const;
    // The editor's own form in a file.
    bool SaveRVF(const AnsiString& fileName) const;
    bool LoadRVF(const AnsiString& fileName);
    // The last failed Save wrote the file in place and may have left it cut.
    bool WriteCut() const { return writeCut_; }
    // A copy of the document to lay out on pages: it draws only the document's own pictures, as
    // the editor does.
    std::unique_ptr<QTextDocument> PageCopy() const;

    // The picture at the caret, as one of the document's own; jpeg, when given, is the bytes the
    // image was decoded from, kept for the stored document and RTF.
    void InsertPicture(const QImage& image, const QByteArray& jpeg = {});
    // The text at the cursor in the paragraph's block, with those style numbers.
    void InsertStyledText(QTextCursor cursor, const QString& text, int textStyleNo, int paraStyleNo);

    int CurTextStyleNo() const;
    int CurParaStyleNo() const;
    // The style number of the text at a position of the document.
    int TextStyleAt(int position) const;
    int ParaStyleAt(int position) const;
    // Runs the conversion over the selection, or over the text typed next when nothing is selected.
    void ApplyStyleConversion(int userData);
    void ApplyParaStyleConversion(int userData);
    TStyleConversionEvent OnStyleConversion;
    TStyleConversionEvent OnParaStyleConversion;
    TNotifyEvent OnCurTextStyleChanged;
    TNotifyEvent OnCurParaStyleChanged;

    // From the caret; the match found becomes the selection.
    bool SearchText(const AnsiString& text, int options);

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    void Undo();
    void Redo();
    void CopyDef();
    void CutDef();
    void Paste();
    void DeleteSelection();
    void SelectAll();

private:
    QTextCharFormat CharFormat(int styleNo) const;
    int StyleOfFormat(const QTextCharFormat& format) const;
    // Gives every run and paragraph its style number, adding the styles the sheet lacks.
    void AssignStyles();
    void FollowCaret();
    void ApplyDefaults();
    // The sheet's first text style as the document's default font.
    void UseNormalFont();

    bool WriteFile(const QString& fileName, const QByteArray& bytes) const;

    TRVStyle& style_;
    QMetaObject::Connection caretMoved_;
    mutable bool writeCut_ = false;
    QMetaObject::Connection formatChanged_;
    int curTextStyle_ = 0;
    int curParaStyle_ = 0;
};
