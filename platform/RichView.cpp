/*
 * Wraps a QTextEdit as a document view in which text runs and paragraphs carry a number into a
 * sheet of styles, kept as a private property of their Qt formats. Text that arrives without
 * numbers (loaded HTML or RTF) goes through AssignStyles, which matches it to the sheet by look
 * and adds styles it lacks. Edits take their formats from the sheet, and FollowCaret tells
 * listeners when the style at the caret changes. The binary format stores page parameters, sheet,
 * pictures and HTML in a fixed order, and loading changes the editor only after all of it has been
 * read and checked.
 */
#include "RichView.h"
#include "DocumentPictures.h"
#include "Files.h"
#include "OutputFile.h"
#include "RtfFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

// Both numbers live in Qt's user property range, so they travel with a format through edits and
// undo. Qt's HTML writer does not write them, which is why loading has to work them out again.
constexpr int kTextStyleNo = QTextFormat::UserProperty + 1;
constexpr int kParaStyleNo = QTextFormat::UserProperty + 2;
constexpr char kMagic[4] = {'M', 'D', 'O', 'C'};
// Version 2 added the text background and JPEG pictures.
constexpr quint8 kVersion = 2;
// The reader accepts versions from this one up to kVersion; the writer produces only kVersion.
constexpr quint8 kFirstVersion = 1;
// Sizes a sheet may hold: what a font size box offers and far beyond.
constexpr int kMaxFontSize = 1638;

// Pictures come only from the document's own resources: a stored or pasted text never makes the
// editor read a file or a link it names.
class OwnResourcesDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Draws a picture from the document's resources only; Qt's own handler would load a named file
// that is not among them. Written without moc: the layout finds the interface through
// qt_metacast and its identifier, as moc's code would answer.
class OwnPictureHandler : public QObject, public QTextObjectInterface {
public:
    using QObject::QObject;
    void* qt_metacast(const char* name) override
    {
        // The cast matters: the interface is a second base at another address than the QObject, so
        // returning plain this would hand the layout a wrong pointer.
        if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
            return static_cast<QTextObjectInterface*>(this);
        return QObject::qt_metacast(name);
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        // The size comes from the picture and its format together, so a width or height set in the
        // format can count as well as the image's own pixels.
        const QTextImageFormat picture = format.toImageFormat();
        return DocumentPictureSize(DocumentPicture(*document, picture.name()), picture);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override
    {
        // A picture that cannot be found still shows as an outlined box. The rectangle is shrunk
        // by one pixel because drawRect's outline reaches one pixel beyond the width and height it
        // is given.
        const QImage image = DocumentPicture(*document, format.toImageFormat().name());
        if (image.isNull()) painter->drawRect(rect.adjusted(0, 0, -1, -1));
        else painter->drawImage(rect, image);
    }
};

// The editor widget with its viewport margins reachable.
class RichTextWidget : public QTextEdit {
public:
    RichTextWidget()
    {
        // Words are never cut: a line breaks between them, and a table column is as wide as its
        // widest word.
        setWordWrapMode(QTextOption::WordWrap);
        // The document is replaced before the handler is registered, since handlers belong to the
        // layout of one document. In the other order the handler would go to the layout of the
        // document being discarded.
        setDocument(new OwnResourcesDocument(this));
        document()->documentLayout()->registerHandler(QTextFormat::ImageObject, new OwnPictureHandler(this));
    }
    void SetViewportMargins(int left, int top, int right, int bottom)
    {
        setViewportMargins(left, top, right, bottom);
    }

protected:
    // In a table Tab goes to the next cell and Shift+Tab to the previous one, as in a word
    // processor; Ctrl+Tab puts a tab character in the text, in a cell or not.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier is
        // accepted too. A read-only view leaves these keys to QTextEdit.
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        if (tab && !isReadOnly()) {
            QTextCursor caret = textCursor();
            // This is tested before the table, so that Ctrl+Tab gives a tab character inside a
            // cell instead of moving to the next one.
            if (event->modifiers() & Qt::ControlModifier) {
                caret.insertText(QStringLiteral("\t"));
                setTextCursor(caret);
                return;
            }
            if (const QTextTable* table = caret.currentTable()) {
                // One position past a cell's last is the first position of the next cell, and one
                // before its first is the end of the previous cell. Outside the table cellAt gives
                // an invalid cell.
                const QTextTableCell cell = table->cellAt(caret);
                const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
                // Cells follow each other in the document, row by row; past either end the caret stays.
                const QTextTableCell next = table->cellAt(back ? cell.firstPosition() - 1 : cell.lastPosition() + 1);
                // The key counts as handled even when there is no further cell, so Tab in the last
                // cell neither adds a tab character nor leaves the table.
                if (next.isValid() && next != cell) setTextCursor(next.firstCursorPosition());
                return;
            }
        }
        QTextEdit::keyPressEvent(event);
    }
};

// The default branch covers rvaLeft and any value outside the enumeration.
Qt::Alignment QtAlignment(TRVAlignment alignment)
{
    switch (alignment) {
    case rvaRight: return Qt::AlignRight;
    case rvaCenter: return Qt::AlignHCenter;
    case rvaJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// The reverse of QtAlignment. Only horizontal flags are tested, so a vertical flag in the same
// value is ignored and no horizontal flag at all means left.
TRVAlignment RVAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight) return rvaRight;
    if (alignment & Qt::AlignHCenter) return rvaCenter;
    if (alignment & Qt::AlignJustify) return rvaJustify;
    return rvaLeft;
}

// Describes a Qt format in the sheet's terms, so that IsEqual can compare the two. A face or size
// the format leaves open is taken from the fallback font, because that is what the text is shown
// in.
TFontInfo FontInfoOf(const QTextCharFormat& format, const QFont& fallback)
{
    TFontInfo info;
    info.Standard = false;
    const QStringList families = format.fontFamilies().toStringList();
    info.FontName = families.isEmpty() ? fallback.family() : families.first();
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : fallback.pointSizeF();
    // Sheet sizes are whole points and halves round away from zero: 10.5 becomes 11 and 10.4
    // becomes 10.
    info.Size = static_cast<int>(std::lround(size));
    // Any weight from Bold upwards counts as bold; a demi-bold run is taken as normal.
    info.Style = (format.fontWeight() >= QFont::Bold ? fsBold : 0) | (format.fontItalic() ? fsItalic : 0) |
                 (format.fontUnderline() ? fsUnderline : 0) | (format.fontStrikeOut() ? fsStrikeOut : 0);
    info.Color = format.foreground().style() == Qt::NoBrush ? clBlack : QColorToColor(format.foreground().color());
    // clNone stands for no background, and CharFormat sets no brush for it, so a format built from
    // a style reads back as the same style.
    info.BackColor = format.background().style() == Qt::NoBrush ? clNone : QColorToColor(format.background().color());
    info.Jump = format.isAnchor();
    return info;
}

// Calls visit(fragment, start, end) for each run of text in [from, to), image runs included.
template <class Visit> void ForEachRun(const QTextDocument* document, int from, int to, Visit visit)
{
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A run is cut to the requested range. With a fragment at 10 of length 5 and the range
            // [12, 14), visit gets 12 and 14, so a style change on part of a run leaves the rest
            // alone.
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start < end) visit(fragment, start, end);
        }
}

// Calls visit(block) for the blocks touching [from, to]. Unlike in ForEachRun the end is included:
// an empty selection still reaches the paragraph of the caret, and a selection ending at the very
// start of a paragraph includes that paragraph.
template <class Visit> void ForEachBlock(const QTextDocument* document, int from, int to, Visit visit)
{
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next())
        visit(block);
}

// Runs with the document's undo stack off, so loading and renumbering are not edits.
template <class Work> void WithoutUndo(QTextDocument* document, Work work)
{
    // Switching undo off also clears the steps recorded so far, so the user cannot undo past a
    // call of this function. The earlier setting is put back rather than simply turned on.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    work();
    document->setUndoRedoEnabled(undo);
}

// Qt's HTML reader puts an empty paragraph of its own after every table, before the paragraph
// that followed the table when it was written; without this each save and load would add one.
void DropParagraphsAddedAfterTables(QTextDocument* document)
{
    // The whole tree of frames is walked with an explicit stack, so tables nested in the cells of
    // other tables are found as well.
    std::vector<int> tableEnds;
    std::vector<QTextFrame*> frames{document->rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames()) {
            if (qobject_cast<QTextTable*>(child)) tableEnds.push_back(child->lastPosition());
            frames.push_back(child);
        }
    }
    // Sorting the reverse iterators gives descending order. Working from the end of the document
    // backwards keeps the smaller positions still in the list valid while characters are deleted.
    std::sort(tableEnds.rbegin(), tableEnds.rend());
    for (int end : tableEnds) {
        // The position after a table's last one belongs to the paragraph following the table. A
        // length of 1 means it holds only its separator. It is removed only when another paragraph
        // follows in the same frame, so a table that ends a cell or the document keeps the
        // paragraph behind it.
        const QTextBlock added = document->findBlock(end + 1);
        const QTextBlock written = added.next();
        if (!added.isValid() || added.length() != 1 || !written.isValid() || document->frameAt(written.position()) !=
                                                                                 document->frameAt(added.position()))
            continue;
        // The formats are read before the deletion, because afterwards the two paragraphs are one.
        // They are then set again so that the remaining paragraph looks as it was written, not
        // like the added one.
        const QTextBlockFormat format = written.blockFormat();
        const QTextCharFormat charFormat = written.charFormat();
        QTextCursor cursor(added);
        cursor.deleteChar();
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(charFormat);
    }
}

bool Finite(double value) { return std::isfinite(value); }

} // namespace

// Compares only what affects the text. StyleName and Standard are left out, so a named style in
// the sheet matches a nameless description taken from a run.
bool TFontInfo::IsEqual(const TFontInfo& other) const
{
    return FontName.compare(other.FontName, Qt::CaseInsensitive) == 0 && Size == other.Size &&
           Style == other.Style && Color == other.Color && BackColor == other.BackColor && Jump == other.Jump;
}

// The first match wins, so of several styles that look alike the lowest number is used. The result
// is -1 when none matches.
int TRVStyle::FindTextStyle(const TFontInfo& info) const
{
    for (size_t i = 0; i < TextStyles.size(); ++i)
        if (TextStyles[i].IsEqual(info)) return static_cast<int>(i);
    return -1;
}

int TRVStyle::FindParaStyle(const TParaInfo& info) const
{
    for (size_t i = 0; i < ParaStyles.size(); ++i)
        if (ParaStyles[i].IsEqual(info)) return static_cast<int>(i);
    return -1;
}

TRichViewEdit::TRichViewEdit(TComponent* owner, TRVStyle& style)
    : TWinControl(owner, new RichTextWidget), style_(style)
{
    // Both lists must have at least one entry: style 0 is read through front() and is the fallback
    // for unknown numbers elsewhere in this class.
    if (style_.TextStyles.empty()) style_.TextStyles.emplace_back();
    if (style_.ParaStyles.empty()) style_.ParaStyles.emplace_back();
    QTextEdit* editor = Editor();
    editor->setAcceptRichText(true);
    caretMoved_ = QObject::connect(editor, &QTextEdit::cursorPositionChanged, editor, [this] { FollowCaret(); });
    // The format can change while the caret stays put, for instance when a style is chosen for the
    // next typed text, so the caret signal alone would miss it.
    formatChanged_ =
        QObject::connect(editor, &QTextEdit::currentCharFormatChanged, editor, [this] { FollowCaret(); });
    ApplyDefaults();
}

TRichViewEdit::~TRichViewEdit()
{
    Destroying();
    // The widget may outlive this object for a moment; its signals must not reach it.
    QObject::disconnect(caretMoved_);
    QObject::disconnect(formatChanged_);
}

// The cast holds because the constructor always creates a RichTextWidget; SetMargins relies on the
// same.
QTextEdit* TRichViewEdit::Editor() const { return static_cast<QTextEdit*>(Widget()); }

void TRichViewEdit::SetMargins(int left, int top, int right, int bottom)
{
    static_cast<RichTextWidget*>(Editor())->SetViewportMargins(left, top, right, bottom);
}

// Turns a text style into a complete Qt format. The number must be in range, as at() throws
// otherwise; callers check it or get it from StyleOfFormat.
QTextCharFormat TRichViewEdit::CharFormat(int styleNo) const
{
    const TFontInfo& info = style_.TextStyles.at(static_cast<size_t>(styleNo));
    QTextCharFormat format;
    format.setFontFamilies(QStringList{info.FontName});
    format.setFontPointSize(info.Size);
    format.setFontWeight((info.Style & fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(info.Style & fsItalic);
    format.setFontUnderline(info.Style & fsUnderline);
    format.setFontStrikeOut(info.Style & fsStrikeOut);
    format.setForeground(ColorToQColor(info.Color));
    if (info.BackColor != clNone) format.setBackground(ColorToQColor(info.BackColor));
    // With the number stamped on the format, StyleOfFormat finds the style directly and can tell
    // apart two styles that look the same.
    format.setProperty(kTextStyleNo, styleNo);
    return format;
}

// Finds the style in two steps: the stamped number if the sheet still has it, otherwise a
// comparison by look. When both fail, FindTextStyle's -1 is raised to 0, so the result can always
// be used as an index.
int TRichViewEdit::StyleOfFormat(const QTextCharFormat& format) const
{
    const int count = static_cast<int>(style_.TextStyles.size());
    if (format.hasProperty(kTextStyleNo)) {
        const int styleNo = format.intProperty(kTextStyleNo);
        if (styleNo >= 0 && styleNo < count) return styleNo;
    }
    return std::max(0, style_.FindTextStyle(FontInfoOf(format, Editor()->document()->defaultFont())));
}

// The document's default font follows style 0, which also makes it the fallback that FontInfoOf
// uses for text without a face or size.
void TRichViewEdit::UseNormalFont()
{
    const TFontInfo& normal = style_.TextStyles.front();
    QFont font(normal.FontName);
    font.setPointSize(normal.Size);
    Editor()->document()->setDefaultFont(font);
}

void TRichViewEdit::ApplyDefaults()
{
    QTextDocument* document = Editor()->document();
    UseNormalFont();
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Only an empty document gets the formats of style 0; existing text keeps its own. This is
    // done without undo so that the first undo step is the user's own.
    if (document->isEmpty()) {
        WithoutUndo(document, [&] {
            QTextBlockFormat block;
            block.setAlignment(QtAlignment(style_.ParaStyles.front().Alignment));
            block.setProperty(kParaStyleNo, 0);
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(CharFormat(0));
        });
        // The editor keeps a format for the next typed character, and it has to be set as well for
        // typing to begin in style 0.
        Editor()->setCurrentCharFormat(CharFormat(0));
    }
    FollowCaret();
}

// Empties the text but leaves the style sheet and DocParameters as they are.
void TRichViewEdit::Clear()
{
    Editor()->clear();
    Editor()->document()->clearUndoRedoStacks();
    ApplyDefaults();
}

// Gives text runs and paragraphs a valid number, adding styles to the sheet for looks it does not
// have. Pasted or loaded text needs this before its numbers can be relied on.
void TRichViewEdit::AssignStyles()
{
    QTextDocument* document = Editor()->document();
    struct Run {
        int start, end, styleNo;
    };
    // The runs are collected first and marked afterwards, because changing formats can split or
    // join the fragments being walked.
    std::vector<Run> runs;
    ForEachRun(document, 0, document->characterCount(), [&](const QTextFragment& fragment, int start, int end) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) return;
        int styleNo = -1;
        // A number within the sheet is kept without comparing looks; only missing or outdated
        // numbers lead to a search.
        if (format.hasProperty(kTextStyleNo) && format.intProperty(kTextStyleNo) >= 0 &&
            format.intProperty(kTextStyleNo) < static_cast<int>(style_.TextStyles.size()))
            styleNo = format.intProperty(kTextStyleNo);
        if (styleNo < 0) {
            const TFontInfo info = FontInfoOf(format, document->defaultFont());
            styleNo = style_.FindTextStyle(info);
            if (styleNo < 0) {
                // The new style is in the sheet at once, so a later run with the same look finds
                // it instead of adding another.
                style_.TextStyles.push_back(info);
                styleNo = static_cast<int>(style_.TextStyles.size()) - 1;
            }
        }
        runs.push_back({start, end, styleNo});
    });
    WithoutUndo(document, [&] {
        QTextCursor cursor(document);
        for (const Run& run : runs) {
            cursor.setPosition(run.start);
            cursor.setPosition(run.end, QTextCursor::KeepAnchor);
            // The format holds nothing but the number and is merged, so the look of the run does
            // not change.
            QTextCharFormat mark;
            mark.setProperty(kTextStyleNo, run.styleNo);
            cursor.mergeCharFormat(mark);
        }
        ForEachBlock(document, 0, document->characterCount(), [&](const QTextBlock& block) {
            TParaInfo info;
            info.Standard = false;
            info.Alignment = RVAlignment(block.blockFormat().alignment());
            const int current = block.blockFormat().hasProperty(kParaStyleNo)
                                    ? block.blockFormat().intProperty(kParaStyleNo)
                                    : -1;
            // Here the stamped number must also agree with the paragraph's alignment, since that
            // can change without the number. A centred paragraph still stamped with a left-aligned
            // style is looked up again, and gets a new style if none fits.
            int paraNo = current >= 0 && current < static_cast<int>(style_.ParaStyles.size()) &&
                                 style_.ParaStyles[static_cast<size_t>(current)].IsEqual(info)
                             ? current
                             : style_.FindParaStyle(info);
            if (paraNo < 0) {
                style_.ParaStyles.push_back(info);
                paraNo = static_cast<int>(style_.ParaStyles.size()) - 1;
            }
            cursor.setPosition(block.position());
            QTextBlockFormat mark;
            mark.setProperty(kParaStyleNo, paraNo);
            cursor.mergeBlockFormat(mark);
        });
    });
}

// Drops styles that nothing uses and closes the gaps in the numbering. Either list can be left
// whole through its flag. Styles marked Standard stay even when unused.
void TRichViewEdit::DeleteUnusedStyles(bool textStyles, bool paraStyles)
{
    // This must run first: text without a number would not count as using its style, and the style
    // could be dropped.
    AssignStyles();
    QTextDocument* document = Editor()->document();
    std::set<int> usedText, usedPara;
    ForEachRun(document, 0, document->characterCount(), [&](const QTextFragment& fragment, int, int) {
        if (fragment.charFormat().hasProperty(kTextStyleNo))
            usedText.insert(fragment.charFormat().intProperty(kTextStyleNo));
    });
    ForEachBlock(document, 0, document->characterCount(),
                 [&](const QTextBlock& block) { usedPara.insert(block.blockFormat().intProperty(kParaStyleNo)); });
    // Style 0 is where new text starts: it always stays.
    usedText.insert(0);
    usedPara.insert(0);
    // Copies the styles to keep and returns a map from old to new number. With four styles, none
    // Standard, and 0 and 2 in use, the map is 0 to 0 and 2 to 1. Without drop each number maps to
    // itself.
    const auto renumber = [](auto& styles, const std::set<int>& used, bool drop) {
        std::map<int, int> map;
        std::remove_reference_t<decltype(styles)> kept;
        for (size_t i = 0; i < styles.size(); ++i)
            if (!drop || styles[i].Standard || used.count(static_cast<int>(i))) {
                map[static_cast<int>(i)] = static_cast<int>(kept.size());
                kept.push_back(styles[i]);
            }
        styles = std::move(kept);
        return map;
    };
    // From here until the marks are rewritten, the document still carries old numbers while the
    // sheet has the new order, so nothing may look up a style in between.
    const std::map<int, int> textMap = renumber(style_.TextStyles, usedText, textStyles);
    const std::map<int, int> paraMap = renumber(style_.ParaStyles, usedPara, paraStyles);
    WithoutUndo(document, [&] {
        QTextCursor cursor(document);
        ForEachRun(document, 0, document->characterCount(), [&](const QTextFragment& fragment, int start, int end) {
            if (!fragment.charFormat().hasProperty(kTextStyleNo)) return;
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            QTextCharFormat mark;
            mark.setProperty(kTextStyleNo, textMap.at(fragment.charFormat().intProperty(kTextStyleNo)));
            cursor.mergeCharFormat(mark);
        });
        ForEachBlock(document, 0, document->characterCount(), [&](const QTextBlock& block) {
            cursor.setPosition(block.position());
            QTextBlockFormat mark;
            mark.setProperty(kParaStyleNo, paraMap.at(block.blockFormat().intProperty(kParaStyleNo)));
            cursor.mergeBlockFormat(mark);
        });
    });
    // The same number may now mean another style. Forgetting the last one makes FollowCaret report
    // the text style even if its number is unchanged.
    curTextStyle_ = -1;
    FollowCaret();
}

// Wraps the text at the page's text width. If the parameters give no positive width, the current
// wrapping stays.
void TRichViewEdit::Format()
{
    const int width = DocParameters.TextWidthPixels();
    if (width > 0) {
        Editor()->setLineWrapMode(QTextEdit::FixedPixelWidth);
        Editor()->setLineWrapColumnOrWidth(width);
    }
    QTextDocument* document = Editor()->document();
    // Marking the whole document dirty forces a new layout even when the width is the same as
    // before.
    document->markContentsDirty(0, document->characterCount());
    Editor()->viewport()->update();
}

// Writes a plain header of four magic bytes and one version byte, then a QDataStream body. The
// body has no field names, so the order and integer widths here must match LoadRVFFromStream
// exactly, and any change to them needs a new version.
void TRichViewEdit::SaveRVFToStream(TMemoryStream& stream) const
{
    const QTextDocument* document = Editor()->document();
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        // The stream version is fixed so that strings and numbers are encoded the same way
        // whichever Qt the program runs with; the reader sets the same one.
        out.setVersion(QDataStream::Qt_6_0);
        const TRVDocParameters& p = DocParameters;
        out << qint32(p.Units) << p.PageWidth << p.PageHeight << p.LeftMargin << p.RightMargin << p.TopMargin
            << p.BottomMargin << qint32(p.ZoomMode) << qint32(p.ZoomPercent);
        out << quint32(style_.TextStyles.size());
        for (const TFontInfo& s : style_.TextStyles)
            out << s.StyleName << s.FontName << qint32(s.Size) << qint32(s.Style) << qint32(s.Color)
                << qint32(s.BackColor) << s.Jump << s.Standard;
        out << quint32(style_.ParaStyles.size());
        for (const TParaInfo& s : style_.ParaStyles) out << s.StyleName << qint32(s.Alignment) << s.Standard;
        // The pictures are gathered before writing because their count goes first, and those
        // without data must not be counted.
        std::vector<std::pair<QString, QByteArray>> written;
        for (const QString& name : DocumentPictureNames(*document)) {
            // A picture the document cannot show is left out; it would show nothing when read again.
            const QByteArray data = DocumentPictureData(*document, name);
            if (!data.isEmpty()) written.emplace_back(name, data);
        }
        out << quint32(written.size());
        for (const auto& [name, data] : written) out << name << data;
        out << document->toHtml();
    }
    stream.Write(kMagic, sizeof kMagic);
    stream.Write(&kVersion, 1);
    stream.Write(body.constData(), static_cast<int>(body.size()));
}

// Reads from the current position to the end of the stream. Everything goes into local variables
// first, so on false the text, sheet, page parameters and stream position are as they were.
bool TRichViewEdit::LoadRVFFromStream(TMemoryStream& stream)
{
    const int start = stream.Position();
    const int available = stream.Size() - start;
    // At least five bytes are needed, the magic and the version, before any of them is looked at.
    if (available < static_cast<int>(sizeof kMagic) + 1 ||
        !std::equal(kMagic, kMagic + sizeof kMagic, reinterpret_cast<const char*>(stream.Memory() + start)))
        return false;
    const quint8 version = stream.Memory()[start + sizeof kMagic];
    if (version < kFirstVersion || version > kVersion) return false;
    const int header = static_cast<int>(sizeof kMagic) + 1;
    const QByteArray body(reinterpret_cast<const char*>(stream.Memory() + start + header), available - header);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);

    TRVDocParameters p;
    qint32 units = 0, zoomMode = 0, zoomPercent = 0;
    in >> units >> p.PageWidth >> p.PageHeight >> p.LeftMargin >> p.RightMargin >> p.TopMargin >> p.BottomMargin >>
        zoomMode >> zoomPercent;
    // The numbers are checked before they are cast, so the enumerations hold only their own
    // values.
    if (units < rvuInches || units > rvuPoints || zoomMode < rvzmFullPage || zoomMode > rvzmCustom) return false;
    // A stored double can be infinite or not a number, which would spoil every width calculated
    // from it.
    for (double value : {p.PageWidth, p.PageHeight, p.LeftMargin, p.RightMargin, p.TopMargin, p.BottomMargin})
        if (!Finite(value)) return false;
    p.Units = static_cast<TRVUnits>(units);
    p.ZoomMode = static_cast<TRVZoomMode>(zoomMode);
    p.ZoomPercent = zoomPercent;

    TRVStyle sheet;
    quint32 count = 0;
    in >> count;
    // The count comes from the file and is not used to reserve memory. If it is too large, the
    // data runs out and the loop ends by the stream status.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TFontInfo s;
        // Version 1 has no background field, so its styles keep clNone.
        qint32 size = 0, style = 0, color = 0, backColor = clNone;
        in >> s.StyleName >> s.FontName >> size >> style >> color;
        if (version >= 2) in >> backColor;
        in >> s.Jump >> s.Standard;
        // A style has to fit in the four bits 0 to 15. When the data ends in the middle of an
        // entry, the size is left at 0 and is rejected here too.
        if (size < 1 || size > kMaxFontSize || style < 0 || style > 15) return false;
        s.Size = size;
        s.Style = style;
        s.Color = color;
        s.BackColor = backColor;
        sheet.TextStyles.push_back(s);
    }
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TParaInfo s;
        qint32 alignment = 0;
        in >> s.StyleName >> alignment >> s.Standard;
        if (alignment < rvaLeft || alignment > rvaJustify) return false;
        s.Alignment = static_cast<TRVAlignment>(alignment);
        sheet.ParaStyles.push_back(s);
    }
    struct Picture {
        QString name;
        QImage image;
        // Filled only for a JPEG, so that it can be stored again as the same bytes instead of
        // being compressed a second time.
        QByteArray jpeg;
    };
    std::vector<Picture> pictures;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QByteArray data;
        in >> name >> data;
        if (in.status() != QDataStream::Ok) break;
        // Version 1 files hold only PNG pictures, so other data in one means a damaged file.
        if (version < 2 && !IsPngData(data)) return false;
        const QImage image = DecodePictureData(data);
        if (image.isNull()) return false;
        pictures.push_back({name, image, IsJpegData(data) ? data : QByteArray()});
    }
    QString html;
    in >> html;
    // Bytes left over count as an error just like missing ones. Empty style lists are refused
    // because style 0 must exist.
    if (in.status() != QDataStream::Ok || !in.atEnd() || sheet.TextStyles.empty() || sheet.ParaStyles.empty())
        return false;

    // Nothing can fail from here on, so the stream is now marked as read and the editor may be
    // changed.
    stream.SetPosition(stream.Size());
    DocParameters = p;
    style_ = std::move(sheet);
    // Text without a face of its own takes the stored sheet's, not the one shown before.
    UseNormalFont();
    QTextDocument* document = Editor()->document();
    WithoutUndo(document, [&] {
        // The pictures go in after the clear and before the HTML that names them. The layout asks
        // for their sizes by name, and OwnResourcesDocument loads nothing that is missing.
        Editor()->clear();
        for (const Picture& picture : pictures) PutDocumentPicture(*document, picture.name, picture.image, picture.jpeg);
        Editor()->setHtml(html);
        DropParagraphsAddedAfterTables(document);
    });
    document->clearUndoRedoStacks();
    // The HTML came without style numbers, so they are found again by look in the sheet just
    // loaded. A look the sheet lacks is added to it.
    AssignStyles();
    ApplyDefaults();
    // The sheet is a different one, so listeners must hear of the text style even if its number is
    // the same as before.
    curTextStyle_ = -1;
    FollowCaret();
    return true;
}

// Returns an independent copy owned by the caller; later edits in the editor do not reach it.
std::unique_ptr<QTextDocument> TRichViewEdit::PageCopy() const
{
    const QTextDocument* document = Editor()->document();
    // Made as clone() makes a copy, but of the editor's own kind and with its picture handler in
    // place before the first layout: Qt's would read a file or a data link a picture names.
    auto copy = std::make_unique<OwnResourcesDocument>();
    copy->documentLayout()->registerHandler(QTextFormat::ImageObject, new OwnPictureHandler(copy.get()));
    copy->setDefaultFont(document->defaultFont());
    copy->setDefaultTextOption(document->defaultTextOption());
    copy->setDefaultStyleSheet(document->defaultStyleSheet());
    copy->setIndentWidth(document->indentWidth());
    // The pictures are copied before the text, so that they are there when the inserted text is
    // laid out.
    for (const QString& name : DocumentPictureNames(*document)) {
        const QImage picture = DocumentPicture(*document, name);
        if (!picture.isNull()) PutDocumentPicture(*copy, name, picture, DocumentPictureJpeg(*document, name));
    }
    if (document->isEmpty()) {
        // An empty document's one block keeps its formats.
        const QTextCursor from(const_cast<QTextDocument*>(document));
        QTextCursor(copy.get()).setBlockFormat(from.blockFormat());
        QTextCursor(copy.get()).setBlockCharFormat(from.blockCharFormat());
    } else {
        QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(document));
    }
    // A fragment carries the contents but not the format of the root frame, such as its margins,
    // so that is copied separately.
    copy->rootFrame()->setFrameFormat(document->rootFrame()->frameFormat());
    return copy;
}

// Writes the whole file, or says why not in errno (and WriteCut()).
bool TRichViewEdit::WriteFile(const QString& fileName, const QByteArray& bytes) const
{
    return quilbase::WriteOutputBytes(QFile::encodeName(fileName).constData(), bytes.constData(),
                                      static_cast<std::size_t>(bytes.size()), &writeCut_);
}

bool TRichViewEdit::SaveRTF(const AnsiString& fileName) const
{
    return WriteFile(fileName, rtf::Write(*Editor()->document()));
}

// Inserts the file's text at the caret; the document is not cleared first. If the file cannot be
// opened, nothing is touched.
bool TRichViewEdit::LoadRTF(const AnsiString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QTextCursor cursor = Editor()->textCursor();
    const bool read = rtf::Read(file.readAll(), cursor);
    // Runs whatever Read returned, since part of the text may have been inserted before it failed.
    AssignStyles();
    curTextStyle_ = -1;
    FollowCaret();
    return read;
}

bool TRichViewEdit::SaveHTML(const AnsiString& fileName, const AnsiString& title) const
{
    // The page names its pictures by files written beside it: page name, number, and the
    // picture's own kind (a JPEG stays the bytes it came with).
    const QTextDocument& document = *Editor()->document();
    const QFileInfo page(fileName);
    std::map<QString, QString> files;
    for (const QString& name : DocumentPictureNames(document)) {
        const QByteArray data = DocumentPictureData(document, name);
        if (data.isEmpty()) continue;
        // For a page Report.html with a PNG and then a JPEG, the files are Report1.png and
        // Report2.jpg. A picture without data is skipped and uses up no number.
        const QString file = page.completeBaseName() + QString::number(files.size() + 1) +
                             (IsJpegData(data) ? QStringLiteral(".jpg") : QStringLiteral(".png"));
        // The first picture that fails ends the export before the page itself is written; files
        // written earlier stay.
        if (!WriteFile(page.dir().filePath(file), data)) return false;
        files.emplace(name, file);
    }
    // The pictures are renamed in a copy, so the editor's own text keeps the names its resources
    // are stored under.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setMetaInformation(QTextDocument::DocumentTitle, title);
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const auto file = files.find(format.name());
            if (file == files.end()) continue;
            format.setName(file->second);
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    return WriteFile(fileName, copy->toHtml().toUtf8());
}

bool TRichViewEdit::SaveText(const AnsiString& fileName) const
{
    return WriteFile(fileName, Editor()->document()->toPlainText().toUtf8());
}

bool TRichViewEdit::SaveRVF(const AnsiString& fileName) const
{
    TMemoryStream stream;
    SaveRVFToStream(stream);
    return WriteFile(fileName, QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size()));
}

bool TRichViewEdit::LoadRVF(const AnsiString& fileName)
{
    TMemoryStream stream;
    return stream.LoadFromFile(fileName) && LoadRVFFromStream(stream);
}

// The text holds only the picture's name, so the picture is added to the document first and the
// name it gets is then inserted at the caret.
void TRichViewEdit::InsertPicture(const QImage& image, const QByteArray& jpeg)
{
    QTextImageFormat format;
    format.setName(AddDocumentPicture(*Editor()->document(), image, jpeg));
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    Editor()->textCursor().insertImage(format);
}

// Numbers outside the sheet fall back to style 0. The paragraph style applies to the whole
// paragraph at the cursor, including text already in it.
void TRichViewEdit::InsertStyledText(QTextCursor cursor, const QString& text, int textStyleNo, int paraStyleNo)
{
    const int texts = static_cast<int>(style_.TextStyles.size());
    const int paras = static_cast<int>(style_.ParaStyles.size());
    if (textStyleNo < 0 || textStyleNo >= texts) textStyleNo = 0;
    if (paraStyleNo < 0 || paraStyleNo >= paras) paraStyleNo = 0;
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(QtAlignment(style_.ParaStyles[static_cast<size_t>(paraStyleNo)].Alignment));
    block.setProperty(kParaStyleNo, paraStyleNo);
    // Set before the text goes in, so that paragraphs created by line breaks in the text take over
    // the same format.
    cursor.setBlockFormat(block);
    cursor.insertText(text, CharFormat(textStyleNo));
}

// Qt gives the format of the character before a position, so between two runs the result is the
// style of the left one.
int TRichViewEdit::TextStyleAt(int position) const
{
    QTextCursor cursor(Editor()->document());
    cursor.setPosition(position);
    return StyleOfFormat(cursor.charFormat());
}

// Uses the stamped number if it is in range, otherwise the first style with the paragraph's
// alignment, and 0 if there is none.
int TRichViewEdit::ParaStyleAt(int position) const
{
    const QTextBlockFormat format = Editor()->document()->findBlock(position).blockFormat();
    const int paraNo = format.hasProperty(kParaStyleNo) ? format.intProperty(kParaStyleNo) : -1;
    if (paraNo >= 0 && paraNo < static_cast<int>(style_.ParaStyles.size())) return paraNo;
    TParaInfo info;
    info.Alignment = RVAlignment(format.alignment());
    return std::max(0, style_.FindParaStyle(info));
}

// This is the style the next typed character would get, which can differ from the text around the
// caret after a style was chosen without a selection.
int TRichViewEdit::CurTextStyleNo() const { return StyleOfFormat(Editor()->currentCharFormat()); }

int TRichViewEdit::CurParaStyleNo() const { return ParaStyleAt(Editor()->textCursor().position()); }

// Calls a listener only when a number differs from the last one reported. The new number is stored
// before the call, so a listener that moves the caret and ends up here again is not told the same
// change twice.
void TRichViewEdit::FollowCaret()
{
    const int text = CurTextStyleNo();
    const int para = CurParaStyleNo();
    if (text != curTextStyle_) {
        curTextStyle_ = text;
        if (OnCurTextStyleChanged) OnCurTextStyleChanged(this);
    }
    if (para != curParaStyle_) {
        curParaStyle_ = para;
        if (OnCurParaStyleChanged) OnCurParaStyleChanged(this);
    }
}

void TRichViewEdit::ApplyStyleConversion(int userData)
{
    if (!OnStyleConversion || ReadOnly()) return;
    QTextEdit* editor = Editor();
    QTextCursor selection = editor->textCursor();
    // Remembers the answers, so OnStyleConversion is asked once for each style in the selection,
    // however many runs use it.
    std::map<int, int> converted;
    const auto convert = [&](int styleNo) {
        auto found = converted.find(styleNo);
        if (found != converted.end()) return found->second;
        int newStyleNo = styleNo;
        OnStyleConversion(this, styleNo, userData, true, newStyleNo);
        // The limit is read after the call, so a style the listener has just added to the sheet is
        // accepted. A number outside the sheet leaves the style as it was.
        if (newStyleNo < 0 || newStyleNo >= static_cast<int>(style_.TextStyles.size())) newStyleNo = styleNo;
        converted[styleNo] = newStyleNo;
        return newStyleNo;
    };
    // Without a selection no text changes; only the format for the next typed text does.
    if (!selection.hasSelection()) {
        editor->setCurrentCharFormat(CharFormat(convert(CurTextStyleNo())));
        FollowCaret();
        return;
    }
    struct Run {
        int start, end, styleNo;
    };
    std::vector<Run> runs;
    ForEachRun(editor->document(), selection.selectionStart(), selection.selectionEnd(),
               [&](const QTextFragment& fragment, int start, int end) {
                   // Pictures are left out because setCharFormat would replace their image format,
                   // and with it the name of the picture.
                   if (!fragment.charFormat().isImageFormat())
                       runs.push_back({start, end, StyleOfFormat(fragment.charFormat())});
               });
    QTextCursor cursor(editor->document());
    // The edit block turns the changes to all runs into a single undo step.
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(CharFormat(convert(run.styleNo)));
    }
    cursor.endEditBlock();
    FollowCaret();
}

void TRichViewEdit::ApplyParaStyleConversion(int userData)
{
    if (!OnParaStyleConversion || ReadOnly()) return;
    QTextEdit* editor = Editor();
    const QTextCursor selection = editor->textCursor();
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    // The listener is asked for each paragraph the selection touches, and for the caret's
    // paragraph when nothing is selected.
    ForEachBlock(editor->document(), selection.selectionStart(), selection.selectionEnd(), [&](const QTextBlock& block) {
        const int paraNo = ParaStyleAt(block.position());
        int newParaNo = paraNo;
        OnParaStyleConversion(this, paraNo, userData, true, newParaNo);
        if (newParaNo < 0 || newParaNo >= static_cast<int>(style_.ParaStyles.size())) return;
        cursor.setPosition(block.position());
        // Only the alignment and the number are merged, so indents and spacing of the paragraph
        // remain.
        QTextBlockFormat format;
        format.setAlignment(QtAlignment(style_.ParaStyles[static_cast<size_t>(newParaNo)].Alignment));
        format.setProperty(kParaStyleNo, newParaNo);
        cursor.mergeBlockFormat(format);
    });
    cursor.endEditBlock();
    // Forces the paragraph style to be reported even if the number at the caret did not change.
    curParaStyle_ = -1;
    FollowCaret();
}

// Searches from the caret or the selection and selects what it finds, so a repeated call goes on
// to the next match. It does not wrap around, and on false the selection stays.
bool TRichViewEdit::SearchText(const AnsiString& text, int options)
{
    QTextDocument::FindFlags flags;
    if (options & rvseoMatchCase) flags |= QTextDocument::FindCaseSensitively;
    if (options & rvseoWholeWord) flags |= QTextDocument::FindWholeWords;
    // Searching backwards is the default: forwards needs rvseoDown.
    if (!(options & rvseoDown)) flags |= QTextDocument::FindBackward;
    const QTextCursor found = Editor()->document()->find(text, Editor()->textCursor(), flags);
    if (found.isNull()) return false;
    Editor()->setTextCursor(found);
    return true;
}

bool TRichViewEdit::ReadOnly() const { return Editor()->isReadOnly(); }
void TRichViewEdit::SetReadOnly(bool readOnly) { Editor()->setReadOnly(readOnly); }
void TRichViewEdit::Undo() { Editor()->undo(); }
void TRichViewEdit::Redo() { Editor()->redo(); }
void TRichViewEdit::CopyDef() { Editor()->copy(); }
void TRichViewEdit::CutDef() { Editor()->cut(); }
void TRichViewEdit::Paste() { Editor()->paste(); }
void TRichViewEdit::DeleteSelection()
{
    // The check is needed because the cursor edits the document directly, and the widget's
    // read-only state does not stop that.
    if (!ReadOnly()) Editor()->textCursor().removeSelectedText();
}
void TRichViewEdit::SelectAll() { Editor()->selectAll(); }
