// The line chart: named series of (x, y, z) points drawn as polylines over an x and a y axis,
// each axis scaled by the chart's MinValue and MaxValue. Axes are numbered 0 (x), 1 (y) and 2 (z);
// z is only handed to an OnDrawPoint handler. The y axis runs up the screen.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "clsCollection.h"
#include "clsString.h"

#include <QStringList>

#include <array>
#include <functional>

namespace quilgrafica {

using quilbase::clsCollection;
using quilbase::clsString;

class TQuilGraphic;

class TQuilGraphicPoint {
public:
    TQuilGraphicPoint() = default;
    TQuilGraphicPoint(double x, double y, double z, const AnsiString& label) : X(x), Y(y), Z(z), Label(label) {}

    double X = 0;
    double Y = 0;
    double Z = 0;
    // Kept with the point; the chart never draws it.
    AnsiString Label;
};

class TQuilGraphicSerie {
public:
    explicit TQuilGraphicSerie(TQuilGraphic* graphic) : Graphic(graphic) {}
    TQuilGraphicSerie(const TQuilGraphicSerie&) = delete;
    TQuilGraphicSerie& operator=(const TQuilGraphicSerie&) = delete;

    TQuilGraphic* Graphic;
    // In the order added, owned, every key empty.
    clsCollection<TQuilGraphicPoint, clsString> Points;
    // Per axis; recomputed by every paint.
    std::array<double, 3> MaxValues{};
    std::array<double, 3> MinValues{};
    std::array<double, 3> ScreenStart{};
    std::array<double, 3> ScreenEnd{};
    std::array<bool, 3> Reversed{};
};

class TQuilGraphic : public TGraphicControl {
public:
    // Called for every point of every serie while painting, with the pixel coordinates of the
    // point, of the previous point (the origin's for the first), of the value 0 and of the
    // serie's largest values on each axis. With a handler the chart draws no line itself.
    using TDrawPointEvent = std::function<void(TObject* Sender, const TQuilGraphicSerie* Serie,
                                               const TQuilGraphicPoint* Point, int PointIndex, TCanvas* Canvas, int x,
                                               int y, int z, int oldx, int oldy, int oldz, int xo, int yo, int zo,
                                               int xe, int ye, int ze)>;

    explicit TQuilGraphic(TComponent* owner);
    ~TQuilGraphic() override;
    MIBO_CLASS_NAME(TQuilGraphic, TGraphicControl)

    // A new empty serie, selected; its index.
    virtual int AddSerie(const clsString& Name);
    // Adds to the selected serie; its new point count, or 0 (the point dropped) without series.
    virtual int AddValue(double x, double y, double z, const AnsiString& Label);
    virtual int AddValue(TQuilGraphicPoint* Point);

    int GetNumSeries() const { return Series.Count(); }
    // Out-of-range indexes are ignored.
    void SetSelectedSerie(int Index);
    int GetSelectedSerie() const { return selectedSerie_; }
    TQuilGraphicSerie* GetSerie(int Index) const { return Series.GetValue(Index); }

    // Only the number of lines of axis 1's list is used: it is the number of y tick intervals.
    // An index outside 0..2 raises Exception; GetLabels answers null instead.
    void SetLabels(int Index, const QStringList& List);
    QStringList* GetLabels(int Index);
    // An index outside 0..2 raises Exception, reading or writing.
    void SetMinValue(int Index, double Value);
    double GetMinValue(int Index) const;
    void SetMaxValue(int Index, double Value);
    double GetMaxValue(int Index) const;

    // The pixel of value on axis k of the serie, as the last paint placed the serie; 0 when the
    // axis's MinValue equals its MaxValue.
    int Project(const TQuilGraphicSerie& serie, int k, double value) const;

    // Axes, y ticks with their values, and the series' lines (or the handler's drawing).
    void Paint(TCanvas& canvas) override;

    TDrawPointEvent OnDrawPoint;
    // Stored settings; no drawing reads them.
    double Zoom = 1.0;
    bool AutoZoom = true;

    // Keyed by name, owned; names need not be unique and are never looked up.
    clsCollection<TQuilGraphicSerie, clsString> Series;

private:
    void PaintSerie(TCanvas& canvas, TQuilGraphicSerie& serie);

    int selectedSerie_ = 0;
    std::array<double, 3> minValue_{};
    std::array<double, 3> maxValue_{};
    std::array<QStringList, 3> labels_;
    // Shared by every chart: while one paints (a handler may repaint a chart), no other does.
    static bool painting_;
};

} // namespace quilgrafica
