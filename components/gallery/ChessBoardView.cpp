/*
 * Keeps a chess board as an off-screen picture and converts between control pixels, columns, rows
 * and square indexes. Derived classes supply the letters; RePaint compares them with the text
 * drawn last and redraws the squares that differ, and Paint stretches the result over the control.
 * A dragged piece is drawn into the same picture, so the pixels beneath it are saved first and put
 * back before its next step. Until SetPictures has built the board picture, the drawing methods
 * change nothing.
 */
#include "ChessBoardView.h"

#include <QPainter>
#include <QWidget>

namespace quilgrafica {

TChessBoardView::TChessBoardView(TComponent* owner) : TCustomControl(owner)
{
    // The cursor follows the square under the pointer without a button held.
    Widget()->setMouseTracking(true);
}

void TChessBoardView::SetBackColor(TColor color)
{
    backColor_ = color;
    Invalidate();
}

void TChessBoardView::SetPictures(TImageList* pictures)
{
    board_ = QImage();
    underDrag_ = QImage();
    pictures_ = pictures;
    // A null list or one without a size leaves the board picture null, and Paint then fills the
    // control with the background colour.
    if (pictures_ && pictures_->Width() > 0 && pictures_->Height() > 0) {
        const int w = pictures_->Width(), h = pictures_->Height();
        underDrag_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        underDrag_.fill(Qt::transparent);
        board_ = QImage(8 * w, 8 * h, QImage::Format_ARGB32_Premultiplied);
        board_.fill(Qt::transparent);
        SetBounds(Left(), Top(), board_.width(), board_.height());
    }
    ForgetDrawn();
    RePaint();
}

void TChessBoardView::SetBlackAtBottom(bool blackAtBottom)
{
    blackAtBottom_ = blackAtBottom;
    // Turning moves the squares but changes no letter, so without this RePaint would find nothing
    // to draw.
    ForgetDrawn();
    RePaint();
}

AnsiString TChessBoardView::GetMove(int i) const
{
    return i >= 1 && i <= moves_.size() ? moves_[i - 1] : AnsiString();
}

// With a width of 400, x = 130 gives 1040 / 400 = 2, or 7 - 2 = 5 on a turned board. x is not
// clamped here.
int TChessBoardView::Colonna(int x) const
{
    const int width = Width();
    const int column = width > 0 ? 8 * x / width : 0;
    return blackAtBottom_ ? 7 - column : column;
}

int TChessBoardView::Riga(int y) const
{
    const int height = Height();
    const int row = height > 0 ? 8 * y / height : 0;
    return blackAtBottom_ ? 7 - row : row;
}

// At width 400 column 2 starts at 100, or on a turned board at 400 - 150 = 250.
int TChessBoardView::CoordinataX(int column) const
{
    const int width = Width();
    return blackAtBottom_ ? width - (column + 1) * width / 8 : column * width / 8;
}

int TChessBoardView::CoordinataY(int row) const
{
    const int height = Height();
    return blackAtBottom_ ? height - (row + 1) * height / 8 : row * height / 8;
}

// Index 52 is column 4, row 6: 97 + 4 is 'e' and 56 - 6 is '2'.
std::string TChessBoardView::CoordinateText(int index)
{
    return {static_cast<char>(97 + ColonnaCasa(index)), static_cast<char>(56 - RigaCasa(index))};
}

int TChessBoardView::SquareAt(int x, int y) const
{
    // Tested before dividing, because truncation toward zero would put x = -1 in column 0.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    return Casa(Colonna(x), Riga(y));
}

int TChessBoardView::IconaPezzo(char letter) const
{
    const int place = EngineInitials.indexOf(QChar::fromLatin1(letter));
    return letter && place >= 0 ? place + 2 : 1;
}

void TChessBoardView::DisegnaPezzo(int picture, int x, int y, bool moving)
{
    if (board_.isNull()) return;
    const QRect square(x, y, PictureWidth(), PictureHeight());
    {
        QPainter painter(&board_);
        if (moving) {
            if (!drag_.isNull()) {
                // Source mode replaces the pixels outright; blending would leave the old piece
                // showing through transparent parts of the saved patch.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(drag_.topLeft(), underDrag_);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            drag_ = square;
            // Copied after the restore and before the new piece is drawn, so the patch holds the
            // board without the dragged piece.
            underDrag_ = board_.copy(square);
        }
        if (picture >= 0 && pictures_) pictures_->Draw(painter, x, y, picture);
    }
    Invalidate();
}

// Leaves drawn_ as it was, so a later RePaint still compares with the older text.
void TChessBoardView::DisegnaPezzo(int column, int row)
{
    const char letter = Letter(Casa(column, row));
    const int picture = letter == '-' ? (column ^ row) & 1 : IconaPezzo(letter);
    DisegnaPezzo(picture, CoordinataX(column), CoordinataY(row), false);
}

void TChessBoardView::DisegnaPezzo(int index)
{
    // Outside the board there is nothing to draw.
    if (OnBoard(index)) DisegnaPezzo(ColonnaCasa(index), RigaCasa(index));
}

void TChessBoardView::RePaint()
{
    if (!board_.isNull() && pictures_) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int index = Casa(column, row);
                const char letter = Letter(index);
                if (index < static_cast<int>(drawn_.size()) && drawn_[static_cast<std::size_t>(index)] == letter)
                    continue;
                const int x = CoordinataX(column), y = CoordinataY(row);
                // The square goes first to cover the former piece; the new piece is then drawn
                // over it.
                DisegnaPezzo((column + row) % 2, x, y, false);
                const int place = EngineInitials.indexOf(QChar::fromLatin1(letter));
                if (letter && place >= 0) DisegnaPezzo(place + 2, x, y, false);
            }
        }
        drawn_ = PositionText();
    }
    Invalidate();
}

void TChessBoardView::Paint(TCanvas& canvas)
{
    QPainter* painter = canvas.Painter();
    if (board_.isNull()) {
        canvas.Brush.Color = backColor_;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(ClientRect());
        return;
    }
    painter->drawImage(QRect(0, 0, Width(), Height()), board_);
}

void TChessBoardView::DragTo(int x, int y)
{
    DisegnaPezzo(IconaPezzo(static_cast<char>(selectedPiece_)), x - PictureWidth() / 2, y - PictureHeight() / 2, true);
}

// Picture -1 draws nothing, but the restore still happens. The patch saved next lies beyond the
// bottom right corner while the control is at least as large as the board picture.
void TChessBoardView::EndDrag() { DisegnaPezzo(-1, Width(), Height(), true); }

} // namespace quilgrafica
