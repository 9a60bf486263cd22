#pragma once
// The viewer's chart: QtCharts axes and line series over a local-time axis, drawn into a picture
// that is renewed only when the data or the visible range change, so that the cursor, its markers
// and the rubber band move over it without drawing the series again. Each series is reduced to
// at most four points per pixel column of the visible range (first, lowest, highest and last), or
// its raw points once the range holds few enough, and drawn by the chart itself as a polyline in
// the series' pen: the series objects carry name, colour and pen for the legend, never points,
// because QtCharts rebuilds a stroked outline of every point at each change, far too slow for a
// live view that redraws every second. A live chart's automatic time axis leaves room on the
// right; while the new points fit, only they are drawn onto the picture.

#include "core/ucQuvDateTime.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QChart;
class QGraphicsScene;
class QLineSeries;
class QRubberBand;
class QValueAxis;

namespace quv {

class TQuvViewerSensor;
class TViewerPointBuffer;
class TViewerSensorList;

// A chart X (an instant, ms since 1970) as a UTC day count, and its local time as a day count.
TDateTime ChartInstant(double x);
double ChartWallTime(double x);

struct TAxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const TAxisRange&, const TAxisRange&) = default;
};

// Wheel zoom around an anchor: a delta below 1 widens the range by 1.25, any other narrows it
// to 0.8, on each side of the anchor.
TAxisRange WheelZoom(TAxisRange range, double anchor, int delta);

// The grid lines of the time axis over a range: every round local time of the step (ms), each
// instant in the local time in force then.
std::vector<double> ChartTimeTicks(TAxisRange range, double step);

// The point the cursor stands on among the displayed points [first, last] of a series: the last
// one at or left of the cursor, else the first one; 0 for a series without points.
std::int64_t CursorPointIndex(const TViewerPointBuffer& points, std::int64_t first, std::int64_t last,
                              std::int64_t cursor);

struct TViewerChartSource {
    TViewerSensorList* List;
    TQuvViewerSensor* Sensor;
};

class TViewerChart : public QWidget {
public:
    explicit TViewerChart(QWidget* parent = nullptr);
    ~TViewerChart() override;

    QChart* chart() const { return FChart; }
    QValueAxis* AxisX() const { return FAxisX; }
    QValueAxis* AxisY() const { return FAxisY; }

    // The series of the sources join the chart (it does not own them); none: an empty chart.
    void setSources(std::vector<TViewerChartSource> sources);
    const std::vector<TViewerChartSource>& Sources() const { return FSources; }
    void setAxisTitle(const QString& title);

    // Both axes back to automatic scaling; the zoom history is emptied.
    void AutoScale();
    TAxisRange RangeX() const { return FRangeX; }
    TAxisRange RangeY() const { return FRangeY; }
    void setRangeX(TAxisRange range);
    // Zooms to a rectangle of values, remembering the present ranges; back to them with ZoomBack.
    void ZoomTo(TAxisRange x, TAxisRange y);
    void ZoomBack();
    int ZoomDepth() const { return static_cast<int>(FHistory.size()); }

    // While off, nothing is redrawn (a load or a mode switch in progress).
    void setAutoRepaint(bool on);
    bool AutoRepaint() const { return FAutoRepaint; }
    // Feeds the series for the visible range and renews the picture.
    void Redraw();
    // The sources gained points at their ends: automatic axes follow them, then the chart is
    // redrawn, or only the new points are drawn when the ranges stayed.
    void DataChanged();
    // Whole redraws since the chart was made.
    std::int64_t FullRedraws() const { return FFullRedraws; }

    void setCursorActive(bool on);
    bool CursorActive() const { return FCursorActive; }
    void setFollowMouse(bool on) { FFollowMouse = on; }
    bool FollowMouse() const { return FFollowMouse; }
    double CursorX() const { return FCursorX; }
    void setCursorX(double x);

    QRectF PlotArea() const;
    // The time axis' labels as drawn: each centred under its grid line, moved inwards where the
    // chart's edge would cut it.
    struct TTimeLabel {
        QRectF box;
        QString text;
    };
    std::vector<TTimeLabel> TimeLabels() const;
    QPointF MapToPosition(QPointF value) const;
    QPointF MapToValue(QPointF position) const;
    // The displayed points of a source: those in the visible range; false when there are none.
    bool DisplayedRange(const TViewerChartSource& source, std::int64_t& first, std::int64_t& last) const;
    // Points drawn of a source at the last redraw.
    qsizetype FedPoints(const TViewerChartSource& source) const;

    // The whole chart as a picture of its size, with the chart's own legend shown when asked.
    QPixmap Picture(bool withLegend);

    // After each paint, over the picture: the cursor's markers (the view draws them).
    std::function<void(QPainter&)> OnAfterDraw;
    // A wheel turn over the chart; true when handled.
    std::function<bool(QWheelEvent*)> OnWheel;
    // After each change of the visible range or the data.
    std::function<void()> OnRangeChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void feedSeries();
    void drawSeries(QPainter& painter);
    bool drawNewPoints();
    template <class PointAt>
    void strokeSource(QPainter& painter, const TViewerChartSource& source, std::size_t count, PointAt pointAt);
    bool isLive() const;
    void updateAxisLabels();
    TAxisRange dataRangeX() const;
    TAxisRange dataRangeY() const;
    void applyRanges();
    void renderPicture();
    void drawTimeGrid(QPainter& painter) const;
    void drawTimeLabels(QPainter& painter) const;
    void moveCursorTo(double x);

    std::unique_ptr<QGraphicsScene> FScene;
    QChart* FChart;  // owned by the scene
    QValueAxis* FAxisX;  // its labels and title are drawn by the chart itself (local time)
    QString FAxisTitle;
    double FLabelStep = 1;
    QValueAxis* FAxisY;
    std::vector<TViewerChartSource> FSources;
    // Per source, its reduced points in chart values (x: chart ms, y: value); empty when hidden.
    std::vector<std::vector<QPointF>> FLines;
    // Per source, the last point on the picture (-1: none).
    std::vector<std::int64_t> FDrawnTo;
    QRectF FPicturePlot;  // the plot area of the picture
    std::int64_t FFullRedraws = 0;
    TAxisRange FRangeX{0, 1};
    TAxisRange FRangeY{0, 1};
    bool FAutoX = true;
    bool FAutoY = true;
    std::vector<std::pair<TAxisRange, TAxisRange>> FHistory;
    bool FAutoRepaint = true;
    QImage FPicture;  // premultiplied ARGB, so that live lines can be written into its pixels
    bool FPictureStale = true;

    bool FCursorActive = true;
    bool FFollowMouse = true;
    double FCursorX = 0;

    enum class TDrag { none, zoom, pan, cursor };
    TDrag FDrag = TDrag::none;
    QPoint FDragStart;
    TAxisRange FPanStart;
    QRubberBand* FRubberBand = nullptr;
};

} // namespace quv
