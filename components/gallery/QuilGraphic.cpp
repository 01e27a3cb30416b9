/*
 * Keeps series of points and draws each as a polyline with axes and y ticks. AddSerie selects the
 * serie it makes, and AddValue puts points into the selected one. For each serie, a paint first
 * stores the largest values and the screen span in the serie; Project then turns values into
 * pixels from that span and the chart's own limits. A serie must therefore have been placed by a
 * paint before Project gives meaningful pixels for it.
 */
#include "QuilGraphic.h"

#include "SysUtils.h"
#include "Utilitiesgrafiche.h"

#include <cmath>
#include <limits>

namespace quilgrafica {

bool TQuilGraphic::painting_ = false;

namespace {

constexpr int kAxes = 3;

// Tested before an index is cast to size_t, where a negative one would become a huge position.
bool ValidAxis(int index) { return index >= 0 && index < kAxes; }

// Truncated toward zero; a value no int can hold gives 0.
int TruncatedPixel(double value)
{
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    // The range is tested before the cast, since converting a double that int cannot hold is
    // undefined in C++. Truncating first lets 2147483647.5 pass as 2147483647.
    if (truncated < static_cast<double>(std::numeric_limits<int>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(truncated);
}

// Sets the shared flag for one paint and clears it however the paint ends.
class PaintingFlag {
public:
    explicit PaintingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~PaintingFlag() { flag_ = false; }
    // A copy would clear the flag when it went, while the paint was still running.
    PaintingFlag(const PaintingFlag&) = delete;
    PaintingFlag& operator=(const PaintingFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TQuilGraphic::TQuilGraphic(TComponent* owner) : TGraphicControl(owner) {}

TQuilGraphic::~TQuilGraphic()
{
    Destroying();
    Series.Clear(true);
}

int TQuilGraphic::AddSerie(const clsString& Name)
{
    Series.AddKeyValue(&Name, new TQuilGraphicSerie(this));
    selectedSerie_ = Series.Count() - 1;
    return selectedSerie_;
}

int TQuilGraphic::AddValue(double x, double y, double z, const AnsiString& Label)
{
    return AddValue(new TQuilGraphicPoint(x, y, z, Label));
}

int TQuilGraphic::AddValue(TQuilGraphicPoint* Point)
{
    TQuilGraphicSerie* serie = Series.GetValue(selectedSerie_);
    // The chart takes the point over in either case: with no serie to hold it the point is
    // deleted, so the caller must not use it after the call.
    if (!serie) {
        delete Point;
        return 0;
    }
    const clsString noKey;
    serie->Points.AddKeyValue(&noKey, Point);
    return serie->Points.Count();
}

void TQuilGraphic::SetSelectedSerie(int Index)
{
    if (Index != selectedSerie_ && Index >= 0 && Index < Series.Count()) selectedSerie_ = Index;
}

void TQuilGraphic::SetLabels(int Index, const QStringList& List)
{
    if (!ValidAxis(Index)) throw Exception(QStringLiteral("TQuilGraphic: invalid index for Labels array"));
    labels_[static_cast<size_t>(Index)] = List;
}

QStringList* TQuilGraphic::GetLabels(int Index)
{
    // This points at the chart's own list, so lines added to axis 1's list through it change the
    // tick count at the next paint.
    return ValidAxis(Index) ? &labels_[static_cast<size_t>(Index)] : nullptr;
}

void TQuilGraphic::SetMinValue(int Index, double Value)
{
    if (!ValidAxis(Index)) throw Exception(QStringLiteral("TQuilGraphic: invalid index for MinValue array"));
    minValue_[static_cast<size_t>(Index)] = Value;
}

double TQuilGraphic::GetMinValue(int Index) const
{
    if (!ValidAxis(Index)) throw Exception(QStringLiteral("TQuilGraphic: invalid index for MinValue array"));
    return minValue_[static_cast<size_t>(Index)];
}

void TQuilGraphic::SetMaxValue(int Index, double Value)
{
    if (!ValidAxis(Index)) throw Exception(QStringLiteral("TQuilGraphic: invalid index for MaxValue array"));
    maxValue_[static_cast<size_t>(Index)] = Value;
}

double TQuilGraphic::GetMaxValue(int Index) const
{
    if (!ValidAxis(Index)) throw Exception(QStringLiteral("TQuilGraphic: invalid index for MaxValue array"));
    return maxValue_[static_cast<size_t>(Index)];
}

int TQuilGraphic::Project(const TQuilGraphicSerie& serie, int k, double value) const
{
    if (!ValidAxis(k)) return 0;
    const auto axis = static_cast<size_t>(k);
    const double range = maxValue_[axis] - minValue_[axis];
    // Both limits start at 0, so an axis whose limits were never set puts every value at pixel 0
    // instead of dividing by zero.
    if (range == 0) return 0;
    // Linear, without clamping: a value beyond the limits lands beyond the span. In a chart 200 by
    // 200 the span is 5 to 195; with limits 0 and 100, the value 25 gives an offset of 47.5, so x
    // is 52 and the reversed y is 147.
    const double offset = (value - minValue_[axis]) * (serie.ScreenEnd[axis] - serie.ScreenStart[axis]) / range;
    return TruncatedPixel(serie.Reversed[axis] ? serie.ScreenEnd[axis] - offset : serie.ScreenStart[axis] + offset);
}

void TQuilGraphic::Paint(TCanvas& canvas)
{
    if (painting_) return;
    PaintingFlag flag(painting_);
    try {
        canvas.FillRect({0, 0, Width(), Height()});
        TGraphicControl::Paint(canvas);
        for (int i = 0; i < Series.Count(); ++i) {
            // Painting moves the selection: a handler finds its serie selected, and afterwards the
            // last serie stays selected for AddValue.
            SetSelectedSerie(i);
            if (TQuilGraphicSerie* serie = Series.GetValue(selectedSerie_)) PaintSerie(canvas, *serie);
        }
    } catch (...) {
        // A failing handler ends this paint only.
    }
}

void TQuilGraphic::PaintSerie(TCanvas& canvas, TQuilGraphicSerie& s)
{
    // The plot takes 95 percent of each side, centred, which leaves a margin of 2.5 percent at
    // either end.
    const double w = (1.0 - 1.0 / 20) * Width();
    const double h = (1.0 - 1.0 / 20) * Height();
    const int labelWidth = canvas.TextWidth(QStringLiteral("999999999999"));

    for (int j = 0; j < s.Points.Count(); ++j) {
        const TQuilGraphicPoint* point = s.Points.GetValue(j);
        if (!point) continue;
        const std::array<double, 3> coordinates{point->X, point->Y, point->Z};
        for (size_t k = 0; k < 3; ++k) {
            // The first point replaces the extremes of the previous paint; without that, a removed
            // point could still set the length of the axes.
            if (coordinates[k] > s.MaxValues[k] || j == 0) s.MaxValues[k] = coordinates[k];
            if (coordinates[k] < s.MinValues[k] || j == 0) s.MinValues[k] = coordinates[k];
        }
    }
    // Pixel rows grow downward, so only y is reversed. The z axis borrows the horizontal span of
    // x.
    s.Reversed = {false, true, false};
    s.ScreenStart[0] = (Width() - w) * 0.5;
    s.ScreenEnd[0] = s.ScreenStart[0] + w;
    s.ScreenStart[1] = (Height() - h) * 0.5;
    s.ScreenEnd[1] = s.ScreenStart[1] + h;
    s.ScreenStart[2] = s.ScreenStart[0];
    s.ScreenEnd[2] = s.ScreenEnd[0];

    // The axes cross at the value 0, not at MinValue, and end at the serie's largest values. This
    // has to follow the span set above, which Project reads.
    const int xo = Project(s, 0, 0), yo = Project(s, 1, 0), zo = Project(s, 2, 0);
    const int xe = Project(s, 0, s.MaxValues[0]), ye = Project(s, 1, s.MaxValues[1]),
              ze = Project(s, 2, s.MaxValues[2]);

    DrawLine(&canvas, xo, yo, xo, ye);
    DrawLine(&canvas, xe, yo, xe - 10, yo - 5);
    DrawLine(&canvas, xe, yo, xe - 10, yo + 5);
    DrawLine(&canvas, xo, yo, xe, yo);
    DrawLine(&canvas, xo, ye, xo - 5, ye + 10);
    DrawLine(&canvas, xo, ye, xo + 5, ye + 10);

    const int ticks = static_cast<int>(labels_[1].size());
    // There is one tick more than there are lines: 4 lines with limits 0 and 100 give ticks at 0,
    // 25, 50, 75 and 100. An empty list ends the loop before the division by ticks.
    for (int t = 0; ticks > 0 && t <= ticks; ++t) {
        const double value = minValue_[1] + (maxValue_[1] - minValue_[1]) / ticks * static_cast<double>(t);
        const int ty = Project(s, 1, value);
        clsString text;
        text.SetDouble(value, -1, false, false);
        TextDraw(&canvas, text, TRect{0, ty, labelWidth, 1}, 4436, 1, 1, 1, 1, false, 30, clGray, clNone, 0, 0, 0);
        DrawLine(&canvas, xo - 3, ty, xo + 3, ty);
    }

    canvas.MoveTo(xo, yo);
    // A handler gets the origin as the previous position of the first point; the chart's own
    // drawing starts its lines at index 1.
    int oldx = xo, oldy = yo, oldz = zo;
    for (int j = 0; j < s.Points.Count(); ++j) {
        const TQuilGraphicPoint* point = s.Points.GetValue(j);
        if (!point) continue;
        const int x = Project(s, 0, point->X), y = Project(s, 1, point->Y), z = Project(s, 2, point->Z);
        if (OnDrawPoint)
            OnDrawPoint(this, &s, point, j, &canvas, x, y, z, oldx, oldy, oldz, xo, yo, zo, xe, ye, ze);
        else if (j > 0)
            DrawLine(&canvas, oldx, oldy, x, y);
        oldx = x;
        oldy = y;
        oldz = z;
    }
}

} // namespace quilgrafica
