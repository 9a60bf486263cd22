/*
 * Draws time series into a cached image and lays the cursor over it, with zoom, panning and time
 * labels on round local times. A change of range goes through Redraw, which thins each shown
 * series to the plot's width, renders everything into FPicture and asks for a paint; paintEvent
 * then just copies the image and adds the cursor. DataChanged has a shorter way: while the ranges
 * hold, it strokes the new points onto the existing image. FRangeX and FRangeY are the state that
 * mapping, drawing and mouse handling share, and FLines and FDrawnTo run parallel to FSources.
 */
#include "app/viewer/uViewerChart.h"

#include "app/viewer/uViewerSensorList.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include <QChart>
#include <QDateTime>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace quv {

namespace {

constexpr int kLabelSpacingPx = 120;   // room for one two-line time label
constexpr int kTimeLabelRoom = 52;     // below the plot: two label lines and the axis title
constexpr double kLabelInset = 2;      // least room between a time label and the chart's edge
// A zoom drag shorter than this in both directions counts as a click and changes nothing.
constexpr int kDragThresholdPx = 5;
// Reach on either side of the cursor line: with the line at pixel 200, a press from 196 to 204
// takes hold of it.
constexpr int kCursorGripPx = 4;
constexpr double kMsPerDay = 86'400'000.0;
// 1899-12-30 (the day count's start) to 1970-01-01.
constexpr double kDaysTo1970 = 25569.0;
// More grid lines than a plot can be wide in pixels never help.
constexpr std::size_t kMaxTimeTicks = 1000;
// Room on the right of a live chart's automatic time axis, as a share of the data's span.
constexpr double kLiveHeadroom = 0.1;

// Label steps of the time axis, in milliseconds.
constexpr std::array<double, 27> kSteps = {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1e3, 2e3, 5e3, 1e4, 15e3, 3e4, 6e4, 12e4, 3e5, 6e5, 9e5, 18e5, 36e5,
    72e5, 108e5, 216e5, 432e5, 864e5};

// Chart values to pixels of the plot.
class TPlotMap {
public:
    // Both ranges must have max above min, as the scales divide by their spans. With the plot's
    // left edge at 50, a width of 500 and an X range of 0 to 1000, the value 200 lands on pixel
    // 150. Y is taken off the bottom edge since pixels count downwards. The result must agree with
    // MapToPosition, or markers would sit beside their lines.
    TPlotMap(const QRectF& plot, TAxisRange x, TAxisRange y)
        : FLeft(plot.left()), FBottom(plot.bottom()), FMinX(x.min), FMinY(y.min),
          FScaleX(plot.width() / (x.max - x.min)), FScaleY(plot.height() / (y.max - y.min))
    {
    }
    QPointF operator()(double x, double y) const { return {FLeft + (x - FMinX) * FScaleX, FBottom - (y - FMinY) * FScaleY}; }

private:
    double FLeft, FBottom, FMinX, FMinY, FScaleX, FScaleY;
};

// A live line whose logger stopped delivering ends in a filled square at its last point, so that
// a line that stops is told from one that merely has not moved.
constexpr int kLineEndHalf = 3;
void drawLineEnd(QPainter& painter, const TViewerChartSource& source, const TPlotMap& map)
{
    // The caller gets here only with a line that has points, which feedSeries gives only to
    // sensors with a LineSeries; the pen below relies on that.
    const TViewerPointBuffer& points = source.Sensor->Points;
    const std::int64_t last = points.size() - 1;
    if (last < 0 || !std::isfinite(points.value(last)))
        return;
    const QPointF at = map(source.List->ChartX(points.time(last)), double(points.value(last)));
    // A point at x 100.4 gives a square from 97 up to, but not including, 104: seven pixels
    // centred on the point's own.
    const QRectF square(std::floor(at.x()) - kLineEndHalf, std::floor(at.y()) - kLineEndHalf, 2 * kLineEndHalf + 1,
                        2 * kLineEndHalf + 1);
    painter.fillRect(square, source.Sensor->LineSeries->pen().color());
}

// A one-pixel opaque line written straight into an image's pixels, filled column by column:
// several times faster than the painter's line drawing for the long steep zigzags of a live
// chart redrawn every second. Coordinates are the image's pixels; clip holds inside the image.
class TSpanLine {
public:
    // The image must have four bytes per pixel, since the stride is counted in whole pixels. The
    // raw pointer stays valid only while the image is neither replaced nor shared and detached, so
    // an object of this class should live no longer than one stroke.
    TSpanLine(QImage& image, const QRect& clip, QRgb colour)
        : FBits(reinterpret_cast<QRgb*>(image.bits())), FStride(image.bytesPerLine() / 4), FClip(clip),
          FColour(colour)
    {
    }
    void segment(QPointF a, QPointF b) const
    {
        if (a.x() > b.x())
            std::swap(a, b);
        // Below a millionth of a pixel a segment counts as vertical (no slope to overflow).
        const double dx = b.x() - a.x() < 1e-6 ? 0 : b.x() - a.x();
        const double slope = dx > 0 ? (b.y() - a.y()) / dx : 0;
        // Clamped first: a point far outside must not overflow the pixel numbers.
        const double left = std::clamp(a.x(), FClip.left() - 1.0, FClip.right() + 1.0);
        const double right = std::clamp(b.x(), FClip.left() - 1.0, FClip.right() + 1.0);
        const int first = std::max(FClip.left(), int(std::floor(left)));
        const int last = std::min(FClip.right(), int(std::floor(right)));
        for (int x = first; x <= last; ++x) {
            // The part of the segment inside this pixel column, which covers [x, x + 1).
            const double from = std::max(a.x(), double(x));
            const double to = std::min(b.x(), x + 1.0);
            span(x, dx > 0 ? a.y() + (from - a.x()) * slope : a.y(), dx > 0 ? a.y() + (to - a.x()) * slope : b.y());
        }
    }

private:
    // Rows are filled with both ends included: y 10.2 to 12.9 colours rows 10, 11 and 12, and
    // equal ends still give one pixel, so a flat line is visible.
    void span(int x, double y0, double y1) const
    {
        if (!std::isfinite(y0) || !std::isfinite(y1))
            return;
        if (y0 > y1)
            std::swap(y0, y1);
        const int top = std::max(FClip.top(), int(std::floor(std::max(y0, FClip.top() - 1.0))));
        const int bottom = std::min(FClip.bottom(), int(std::floor(std::min(y1, FClip.bottom() + 1.0))));
        QRgb* pixel = FBits + std::ptrdiff_t(top) * FStride + x;
        for (int y = top; y <= bottom; ++y, pixel += FStride)
            *pixel = FColour;
    }

    QRgb* FBits;
    std::ptrdiff_t FStride;
    QRect FClip;
    QRgb FColour;
};

// Points [0, count) of one series as runs between non-finite values (a sensor error or a damaged
// page leaves a gap); drawRun draws each run. run is scratch space.
template <class PointAt, class DrawRun>
void strokePoints(std::vector<QPointF>& run, std::size_t count, PointAt pointAt, DrawRun drawRun)
{
    // The values 1, 2, gap, 3 give the runs (1, 2) and (3). Several gaps in a row draw nothing,
    // because an empty run is not passed on. Clearing keeps the memory, so one buffer serves all
    // runs.
    const auto flush = [&] {
        if (!run.empty())
            drawRun(run);
        run.clear();
    };
    run.clear();
    run.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::optional<QPointF> p = pointAt(k);
        if (p)
            run.push_back(*p);
        else
            flush();
    }
    // The last run has no gap behind it to end it.
    flush();
}

// Two lines: the date above the time.
QString labelOf(double x, double step)
{
    const TDateTime dt = ChartWallTime(x);
    const QString time = FormatDateTime(step < 1000 ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"), dt);
    return FormatDateTime(FormatSettings().ShortDateFormat, dt) + QLatin1Char('\n') + time;
}

TAxisRange padded(double lo, double hi)
{
    // Keeps max above min, which all mapping divides by. A flat line at 100 gets 95 to 105, one at
    // 0 gets -1 to 1; a real span of 10 to 20 gets five per cent on each side, 9.5 to 20.5.
    if (!(hi > lo)) {
        const double d = std::max(1.0, std::fabs(lo) * 0.05);
        return {lo - d, hi + d};
    }
    const double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

} // namespace

TDateTime ChartInstant(double x)
{
    // The axis counts milliseconds since 1970 in UTC, the result days since 1899-12-30, also in
    // UTC: 43,200,000 gives 25569.5, noon on 1 January 1970.
    return x / kMsPerDay + kDaysTo1970;
}

double ChartWallTime(double x)
{
    // Meant for label texts. Local time repeats an hour when clocks go back, so ranges and mapping
    // stay with the UTC axis values.
    return UtcToLocal(ChartInstant(x));
}

std::vector<double> ChartTimeTicks(TAxisRange range, double step)
{
    // Round local times: aligned by the offset in force at the place, and again by the offset
    // after a clock change between two ticks.
    const auto offsetMs = [](double x) { return 1000.0 * UtcOffsetSecondsAt(ChartInstant(x)); };
    // With a step of 6 hours and an offset of +2 hours, x = 0 gives ceil(2 / 6) * 6 - 2 = 4: the
    // tick falls on 04:00 UTC, which is 06:00 local.
    const auto roundAfter = [step](double x, double offset) { return std::ceil((x + offset) / step) * step - offset; };
    std::vector<double> ticks;
    double from = range.min;
    while (ticks.size() < kMaxTimeTicks) {
        double tick = roundAfter(from, offsetMs(from));
        // Say the offset goes from +1 to +2 hours at 01:00 UTC, the step is 6 hours and the search
        // starts just after 23:00 UTC. The first try is 05:00 UTC, by then 07:00 local; realigned
        // with +2 it becomes 04:00 UTC, which is 06:00 local. The realigned tick is taken only if
        // it is not before the start and lies after the change itself.
        if (const double later = offsetMs(tick); later != offsetMs(from)) {
            const double realigned = roundAfter(from, later);
            if (realigned >= from && offsetMs(realigned) == later)
                tick = realigned;
        }
        if (tick > range.max)
            break;
        ticks.push_back(tick);
        // Going on from the tick itself would round up to the same tick again, so the search
        // resumes at the next larger double.
        from = std::nextafter(tick, std::numeric_limits<double>::infinity());
    }
    return ticks;
}

TAxisRange WheelZoom(TAxisRange range, double anchor, int delta)
{
    // The anchor keeps its place in the view: 0 to 100 with anchor 25 and a positive delta becomes
    // 5 to 85, where 25 is still a quarter of the way in. The factors are reciprocal, so one step
    // in and one step out cancel. A delta of 0 zooms out.
    const double factor = delta < 1 ? 1.25 : 0.8;
    return {anchor - (anchor - range.min) * factor, anchor + (range.max - anchor) * factor};
}

std::int64_t CursorPointIndex(const TViewerPointBuffer& points, std::int64_t first, std::int64_t last,
                              std::int64_t cursor)
{
    // The 0 returned here is no valid index, so callers must rule out an empty buffer first, as
    // DisplayedRange does.
    if (points.empty())
        return 0;
    first = std::clamp<std::int64_t>(first, 0, points.size() - 1);
    last = std::clamp<std::int64_t>(last, first, points.size() - 1);
    // Picks the latest point at or before the cursor, held within first and last. With times 10,
    // 20, 30, 40 and the range 1 to 2, a cursor at 25 gives index 1, one at 5 also gives 1, and
    // one at 99 gives 2.
    if (points.time(first) > cursor)
        return first;
    return std::min(points.indexAtOrBefore(cursor), last);
}

TViewerChart::TViewerChart(QWidget* parent)
    : QWidget(parent), FScene(std::make_unique<QGraphicsScene>()), FChart(new QChart)
{
    setObjectName(QStringLiteral("ChartMain"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not follow
    // the mouse.
    setMouseTracking(true);
    // Tells Qt not to erase the widget before painting; paintEvent has to cover its whole area,
    // which the picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scene takes ownership of the chart, and the chart that of the two axes added below, so
    // none of them is deleted by hand.
    FScene->addItem(FChart);
    FChart->setAnimationOptions(QChart::NoAnimation);
    FChart->legend()->hide();
    FChart->setBackgroundRoundness(0);
    FChart->setBackgroundVisible(false);
    // The time axis' grid lines and labels fall on round local times: the chart draws them
    // itself, the axis only maps.
    FAxisX = new QValueAxis;
    FAxisX->setTickCount(2);
    FAxisX->setLabelsVisible(false);
    FAxisX->setTitleVisible(false);
    FAxisX->setGridLineVisible(false);
    FAxisY = new QValueAxis;
    FChart->setMargins(QMargins(10, 10, 10, kTimeLabelRoom));
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    FRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    // The last hour serves as the range until there are points: dataRangeX returns the present
    // range when no source has any.
    const qint64 now = QDateTime::currentDateTime().toMSecsSinceEpoch();
    FRangeX = {double(now - 3'600'000), double(now)};
}

// addSeries hands ownership to the chart, so the series are taken out before the scene deletes it,
// or their sensors would be left with dangling pointers.
TViewerChart::~TViewerChart()
{
    // The series belong to their sensors, not to the chart.
    for (QAbstractSeries* series : FChart->series())
        FChart->removeSeries(series);
}

void TViewerChart::setAxisTitle(const QString& title)
{
    // Stored only; the new title appears with the next redraw.
    FAxisTitle = title;
}

void TViewerChart::setSources(std::vector<TViewerChartSource> sources)
{
    // The old series go out first, as a series that is in both lists would otherwise still be in
    // the chart when it is added again.
    for (QAbstractSeries* series : FChart->series())
        FChart->removeSeries(series);
    FSources = std::move(sources);
    // Both arrays are indexed like FSources and must be sized with it. -1 stands for nothing drawn
    // yet.
    FLines.assign(FSources.size(), {});
    FDrawnTo.assign(FSources.size(), -1);
    for (const auto& s : FSources) {
        if (!s.Sensor->LineSeries)
            continue;
        FChart->addSeries(s.Sensor->LineSeries);
        // The axes can be attached only after the series is in the chart.
        s.Sensor->LineSeries->attachAxis(FAxisX);
        s.Sensor->LineSeries->attachAxis(FAxisY);
    }
    AutoScale();
}

// Hidden series count here, unlike in dataRangeY, so switching a channel off does not shift the
// time axis. The first and last points are taken as the ends, which relies on points being in time
// order.
TAxisRange TViewerChart::dataRangeX() const
{
    bool any = false;
    TAxisRange r;
    for (const auto& s : FSources) {
        const TViewerPointBuffer& p = s.Sensor->Points;
        if (p.empty())
            continue;
        const double lo = s.List->ChartX(p.time(0));
        const double hi = s.List->ChartX(p.time(p.size() - 1));
        r = any ? TAxisRange{std::min(r.min, lo), std::max(r.max, hi)} : TAxisRange{lo, hi};
        any = true;
    }
    if (!any)
        return FRangeX;
    // A single instant has no span, so it gets one second on each side.
    if (!(r.max > r.min))
        return {r.min - 1000, r.max + 1000};
    if (!isLive())
        return r;
    // The present range stays while the new points fit into its room.
    const double span = r.max - r.min;
    // With data from 0 to 100 the range becomes 0 to 110 and stays so while points arrive up to
    // 110; a point at 111 moves the end to 122.1. An unchanged range is what lets DataChanged draw
    // just the new points. The upper limit drops a range that has become far too wide for the
    // data.
    if (FRangeX.min == r.min && r.max <= FRangeX.max && FRangeX.max - r.max <= 2 * kLiveHeadroom * span)
        return FRangeX;
    return {r.min, r.max + kLiveHeadroom * span};
}

bool TViewerChart::isLive() const
{
    // The empty case needs its own test because all_of is true for no elements. One source that is
    // not live makes the whole chart not live.
    return !FSources.empty()
           && std::all_of(FSources.begin(), FSources.end(), [](const auto& s) { return s.List->IsRealTime(); });
}

// Takes the whole series and not just the part in view, so panning along the time axis leaves the
// Y range alone. A series with a non-finite bound is left out, and with none left the range is 0
// to 1.
TAxisRange TViewerChart::dataRangeY() const
{
    bool any = false;
    float lo = 0, hi = 0;
    for (const auto& s : FSources) {
        float a, b;
        if (!s.Sensor->Shown || !s.Sensor->Points.valueRange(0, s.Sensor->Points.size() - 1, a, b))
            continue;
        if (!std::isfinite(a) || !std::isfinite(b))
            continue;
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    return any ? padded(lo, hi) : TAxisRange{0, 1};
}

void TViewerChart::AutoScale()
{
    FHistory.clear();
    FAutoX = FAutoY = true;
    applyRanges();
}

void TViewerChart::setRangeX(TAxisRange range)
{
    // Written as a negation so that NaN is refused too, along with an empty or reversed range. The
    // Y range stays automatic if it was.
    if (!(range.max > range.min))
        return;
    FAutoX = false;
    FRangeX = range;
    applyRanges();
}

void TViewerChart::ZoomTo(TAxisRange x, TAxisRange y)
{
    if (!(x.max > x.min) || !(y.max > y.min))
        return;
    // The old ranges are saved before they are overwritten. An invalid zoom has returned above, so
    // it leaves no entry behind.
    FHistory.emplace_back(FRangeX, FRangeY);
    FAutoX = FAutoY = false;
    FRangeX = x;
    FRangeY = y;
    applyRanges();
}

void TViewerChart::ZoomBack()
{
    // After two zooms, the first step back gives the first zoom's ranges, the second those from
    // before it, still as fixed ranges, and the third goes to AutoScale, where new data moves the
    // ranges again.
    if (FHistory.empty()) {
        AutoScale();
        return;
    }
    std::tie(FRangeX, FRangeY) = FHistory.back();
    FHistory.pop_back();
    FAutoX = FAutoY = false;
    applyRanges();
}

void TViewerChart::applyRanges()
{
    if (FAutoX)
        FRangeX = dataRangeX();
    if (FAutoY)
        FRangeY = dataRangeY();
    // Listeners hear of the new ranges before the picture is redrawn, so what they change is in
    // place for this redraw, but they must not expect FPicture to match yet.
    if (OnRangeChanged)
        OnRangeChanged();
    Redraw();
}

void TViewerChart::setAutoRepaint(bool on)
{
    FAutoRepaint = on;
    // While repainting is off, Redraw just marks the picture stale; a series of changes then costs
    // one drawing when it is switched on again.
    if (on)
        Redraw();
}

void TViewerChart::DataChanged()
{
    const TAxisRange x = FRangeX;
    const TAxisRange y = FRangeY;
    if (FAutoX)
        FRangeX = dataRangeX();
    if (FAutoY)
        FRangeY = dataRangeY();
    // The order matters: the ranges are compared first, since new points drawn at the old scale
    // would not fit a changed range. On this short way OnRangeChanged is not called.
    if (FRangeX == x && FRangeY == y && drawNewPoints())
        return;
    if (OnRangeChanged)
        OnRangeChanged();
    Redraw();
}

// Onto the picture as it is, when it is current but for the new points.
bool TViewerChart::drawNewPoints()
{
    // Any of these means that the image cannot be extended and the caller must redraw in full. The
    // plot area is compared because the old pixels were mapped with the one kept in FPicturePlot.
    if (!FAutoRepaint || FPictureStale || FPicture.isNull() || PlotArea() != FPicturePlot)
        return false;
    QPainter painter(&FPicture);
    painter.setClipRect(FPicturePlot);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const TPlotMap map(FPicturePlot, FRangeX, FRangeY);
    for (size_t i = 0; i < FSources.size(); ++i) {
        const TViewerChartSource& s = FSources[i];
        const TViewerPointBuffer& p = s.Sensor->Points;
        if (!s.Sensor->LineSeries || !s.Sensor->Shown || p.empty())
            continue;
        // From the last point drawn, so that the line goes on without a gap.
        const std::int64_t from = std::max<std::int64_t>(FDrawnTo[i], 0);
        strokeSource(painter, s, static_cast<std::size_t>(p.size() - from), [&](std::size_t k) -> std::optional<QPointF> {
            const std::int64_t at = from + static_cast<std::int64_t>(k);
            if (!std::isfinite(p.value(at)))
                return std::nullopt;
            return map(s.List->ChartX(p.time(at)), double(p.value(at)));
        });
        FDrawnTo[i] = p.size() - 1;
    }
    update();
    return true;
}

void TViewerChart::Redraw()
{
    FPictureStale = true;
    if (!FAutoRepaint)
        return;
    // The Y range is set first because the width of its labels can change the plot area, which the
    // label step and the number of columns are then taken from. The lines must be fed before the
    // picture is rendered from them.
    FAxisY->setRange(FRangeY.min, FRangeY.max);
    updateAxisLabels();
    feedSeries();
    renderPicture();
    update();
}

void TViewerChart::feedSeries()
{
    const int columns = std::max(1, int(PlotArea().width()));
    std::vector<std::int64_t> picked;
    for (size_t i = 0; i < FSources.size(); ++i) {
        const TViewerChartSource& s = FSources[i];
        std::vector<QPointF>& line = FLines[i];
        // Cleared before the tests, so a hidden series ends up with an empty line, and that is how
        // drawSeries knows to skip it.
        line.clear();
        if (!s.Sensor->LineSeries)
            continue;
        s.Sensor->LineSeries->setVisible(s.Sensor->Shown);  // for the legend
        if (!s.Sensor->Shown)
            continue;
        // A live series is redrawn every second over its whole growing length: two points a
        // column keep that cost bounded by the chart's width.
        s.Sensor->Points.reduce(s.List->TimeOfChartX(FRangeX.min), s.List->TimeOfChartX(FRangeX.max), columns,
                                picked, s.List->IsRealTime() ? 2 : 4);
        line.reserve(picked.size());
        for (const std::int64_t k : picked)
            line.emplace_back(s.List->ChartX(s.Sensor->Points.time(k)), double(s.Sensor->Points.value(k)));
    }
}

// Over the scene, clipped to the plot.
void TViewerChart::drawSeries(QPainter& painter)
{
    // Remembered for strokeSource, which clips to it, and for drawNewPoints, which compares it
    // with the plot area at that time.
    FPicturePlot = PlotArea();
    const TPlotMap map(FPicturePlot, FRangeX, FRangeY);
    painter.save();
    painter.setClipRect(FPicturePlot);
    // The scene leaves antialiasing on; a one-pixel line without it is several times faster.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < FSources.size(); ++i) {
        // The buffer's last index and not the thinned line's, since drawNewPoints goes on from
        // there in the raw points.
        FDrawnTo[i] = FSources[i].Sensor->Points.size() - 1;
        const std::vector<QPointF>& line = FLines[i];
        if (line.empty())
            continue;
        strokeSource(painter, FSources[i], line.size(), [&](std::size_t k) -> std::optional<QPointF> {
            if (!std::isfinite(line[k].y()))
                return std::nullopt;
            return map(line[k].x(), line[k].y());
        });
        if (FSources[i].List->LineEnded())
            drawLineEnd(painter, FSources[i], map);
    }
    // Ends the clip; the time labels drawn next lie below the plot and would be cut off.
    painter.restore();
}

// A live series in a plain one-pixel pen goes straight into the picture's pixels; any other
// through the painter, which is clipped to the plot.
template <class PointAt>
void TViewerChart::strokeSource(QPainter& painter, const TViewerChartSource& source, std::size_t count, PointAt pointAt)
{
    const QPen pen = source.Sensor->LineSeries->pen();
    // The direct way writes device pixels while pointAt gives logical ones, so it needs a pixel
    // ratio of 1. It also bypasses the given painter and writes to FPicture, so that painter must
    // be one that paints on FPicture.
    const bool direct = source.List->IsRealTime() && FPicture.devicePixelRatio() == 1 && pen.style() == Qt::SolidLine
                        && pen.widthF() <= 1 && pen.color().alpha() == 255 && pen.brush().style() == Qt::SolidPattern;
    std::vector<QPointF> run;
    if (!direct) {
        painter.setPen(pen);
        strokePoints(run, count, pointAt, [&](const std::vector<QPointF>& r) {
            if (r.size() > 1)
                painter.drawPolyline(r.data(), int(r.size()));
            else
                painter.drawPoint(r.front());
        });
        return;
    }
    // The painter's clip does not apply to direct writes. Cutting the plot to the image keeps each
    // write inside its memory.
    const QRect clip = FPicturePlot.toAlignedRect() & FPicture.rect();
    if (clip.isEmpty())
        return;
    const TSpanLine line(FPicture, clip, pen.color().rgba());
    strokePoints(run, count, pointAt, [&](const std::vector<QPointF>& r) {
        // A lone point between two gaps has no segment; equal ends make it a single pixel, as
        // drawPoint does on the other way.
        if (r.size() == 1)
            line.segment(r.front(), r.front());
        for (size_t k = 1; k < r.size(); ++k)
            line.segment(r[k - 1], r[k]);
    });
}

qsizetype TViewerChart::FedPoints(const TViewerChartSource& source) const
{
    // Counts the points of the last full redraw, as drawNewPoints does not add to FLines. A source
    // that is not in the chart gives 0.
    for (size_t i = 0; i < FSources.size(); ++i)
        if (FSources[i].Sensor == source.Sensor)
            return static_cast<qsizetype>(FLines[i].size());
    return 0;
}

void TViewerChart::updateAxisLabels()
{
    const double span = FRangeX.max - FRangeX.min;
    // A plot 960 wide has 8 slots. For a span of one hour, 5-minute steps would need 12 and
    // 10-minute steps need 6, so the step is 10 minutes. Beyond the table the one-day step
    // doubles: 30 days go to 2 and then to 4 days, 7.5 steps.
    const int slots = std::max(1, int(PlotArea().width()) / kLabelSpacingPx);
    double step = kSteps.back();
    for (const double s : kSteps)
        if (span / s <= slots) {
            step = s;
            break;
        }
    while (span / step > slots)
        step *= 2;
    FLabelStep = step;
    FAxisX->setRange(FRangeX.min, FRangeX.max);
}

// The chart's background is off, so these lines lie under the series.
void TViewerChart::drawTimeGrid(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    // The colour is borrowed from the Y axis so that both sets of grid lines look alike.
    painter.setPen(QPen(FAxisY->gridLineColor(), 1));
    for (const double x : ChartTimeTicks(FRangeX, FLabelStep)) {
        const double px = MapToPosition({x, FRangeY.min}).x();
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    }
}

std::vector<TViewerChart::TTimeLabel> TViewerChart::TimeLabels() const
{
    std::vector<TTimeLabel> labels;
    const QRectF plot = PlotArea();
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.height();
    for (const double x : ChartTimeTicks(FRangeX, FLabelStep)) {
        const QString text = labelOf(x, FLabelStep);
        double textWidth = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        const double boxWidth = std::ceil(textWidth) + 2;
        const double centre = MapToPosition({x, FRangeY.min}).x();
        // A label near the edge is moved inwards while its grid line stays: in a widget 800 wide,
        // a box of 70 centred on 790 starts at 728 and not at 755. The inner max keeps the clamp's
        // upper bound from falling below its lower one in a very narrow widget.
        const double left =
            std::clamp(centre - boxWidth / 2, kLabelInset, std::max(kLabelInset, width() - kLabelInset - boxWidth));
        labels.push_back({QRectF(left, plot.bottom() + 4, boxWidth, 2 * lineHeight), text});
    }
    return labels;
}

void TViewerChart::drawTimeLabels(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = metrics.height();
    for (const TTimeLabel& label : TimeLabels())
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.text);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The title starts where the label boxes of TimeLabels end, 4 pixels and two lines below the
    // plot; change both together, along with kTimeLabelRoom.
    painter.drawText(QRectF(plot.left(), plot.bottom() + 4 + 2 * lineHeight, plot.width(), lineHeight + 4),
                     Qt::AlignHCenter | Qt::AlignTop, FAxisTitle);
    painter.setFont(font());
}

QRectF TViewerChart::PlotArea() const
{
    // In widget coordinates, because resizeEvent gives the chart the widget's size with its origin
    // at 0, 0.
    return FChart->plotArea();
}

QPointF TViewerChart::MapToPosition(QPointF value) const
{
    const QRectF plot = PlotArea();
    const double fx = (value.x() - FRangeX.min) / (FRangeX.max - FRangeX.min);
    const double fy = (value.y() - FRangeY.min) / (FRangeY.max - FRangeY.min);
    return {plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()};
}

QPointF TViewerChart::MapToValue(QPointF position) const
{
    // The inverse of MapToPosition. Positions outside the plot are extrapolated and not clamped,
    // so a zoom frame drawn past the plot's edge gives a range beyond the present one.
    const QRectF plot = PlotArea();
    const double fx = (position.x() - plot.left()) / plot.width();
    const double fy = (plot.bottom() - position.y()) / plot.height();
    return {FRangeX.min + fx * (FRangeX.max - FRangeX.min), FRangeY.min + fy * (FRangeY.max - FRangeY.min)};
}

bool TViewerChart::DisplayedRange(const TViewerChartSource& source, std::int64_t& first, std::int64_t& last) const
{
    const TViewerPointBuffer& p = source.Sensor->Points;
    if (p.empty())
        return false;
    const std::int64_t tmax = source.List->TimeOfChartX(FRangeX.max);
    // Points at 10, 20 and 30 with a view from 12 to 18 give first = 1, whose time 20 is past the
    // view's end, so nothing is displayed although the series spans the view. The size test has to
    // come first, as first equals the size for a series wholly to the left. Both outputs are
    // written even when the result is false.
    first = p.lowerBound(source.List->TimeOfChartX(FRangeX.min));
    last = p.indexAtOrBefore(tmax);
    // A series wholly left or wholly right of the view has no displayed point.
    return first < p.size() && p.time(first) <= tmax && p.time(last) >= p.time(first);
}

void TViewerChart::renderPicture()
{
    if (size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Kept while the size stays: a live view renews it every second.
    if (FPicture.size() != pixels || FPicture.devicePixelRatio() != dpr) {
        FPicture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        FPicture.setDevicePixelRatio(dpr);
    }
    FPicture.fill(Qt::white);
    QPainter painter(&FPicture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The order is the stacking: grid lines, then the scene with the axes, then the series, then
    // the labels.
    drawTimeGrid(painter);
    FScene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size())), FChart->geometry());
    drawSeries(painter);
    drawTimeLabels(painter);
    // From here on drawNewPoints may extend the picture. An empty widget returned earlier, so its
    // picture stays stale.
    FPictureStale = false;
    ++FFullRedraws;
}

QPixmap TViewerChart::Picture(bool withLegend)
{
    // Showing the legend changes the chart's layout, so the picture is rendered with it, copied,
    // and rendered again without it to leave FPicture as the screen needs it.
    FChart->legend()->setVisible(withLegend);
    renderPicture();
    QPixmap picture = QPixmap::fromImage(FPicture);
    FChart->legend()->setVisible(false);
    renderPicture();
    return picture;
}

void TViewerChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Catches a picture that is still stale at paint time, such as after a redraw at zero size.
    if (FPictureStale && FAutoRepaint)
        renderPicture();
    painter.drawImage(0, 0, FPicture);
    // With repainting off the image may belong to older ranges, so the cursor and the OnAfterDraw
    // additions, which map with the present ones, are left out.
    if (!FAutoRepaint)
        return;
    if (FCursorActive) {
        const QRectF plot = PlotArea();
        const double px = MapToPosition({FCursorX, 0}).x();
        if (px >= plot.left() && px <= plot.right()) {
            painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
            painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        }
    }
    if (OnAfterDraw)
        OnAfterDraw(painter);
}

void TViewerChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The geometry goes first, since Redraw reads the plot area that follows from it.
    FChart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size())));
    Redraw();
}

void TViewerChart::setCursorActive(bool on)
{
    FCursorActive = on;
    update();
}

void TViewerChart::setCursorX(double x)
{
    // The cursor is kept as an axis value and not as a pixel, so it stays at its instant through
    // zooming and panning.
    FCursorX = x;
    update();
}

void TViewerChart::moveCursorTo(double x)
{
    if (x == FCursorX)
        return;
    setCursorX(x);
}

void TViewerChart::mousePressEvent(QMouseEvent* event)
{
    FDragStart = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        FDrag = TDrag::pan;
        FPanStart = FRangeX;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const double cursorPx = MapToPosition({FCursorX, 0}).x();
    // The cursor can be dragged only when it does not follow the mouse; a press anywhere else
    // begins a zoom frame.
    if (FCursorActive && !FFollowMouse && std::fabs(event->position().x() - cursorPx) <= kCursorGripPx) {
        FDrag = TDrag::cursor;
        return;
    }
    FDrag = TDrag::zoom;
    FRubberBand->setGeometry(QRect(FDragStart, QSize()));
    FRubberBand->show();
}

void TViewerChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    switch (FDrag) {
    case TDrag::pan: {
        // The shift is counted from the range at the press and not from the last move, so no
        // rounding adds up. With 0 to 1000 over 500 pixels, a move of 50 to the right gives -100
        // to 900: the lines go with the mouse.
        const double perPx = (FPanStart.max - FPanStart.min) / std::max(1.0, PlotArea().width());
        const double shift = (pos.x() - FDragStart.x()) * perPx;
        setRangeX({FPanStart.min - shift, FPanStart.max - shift});
        return;
    }
    case TDrag::zoom:
        // Normalized because a drag up or to the left gives a negative size. The break, where the
        // other drags return, lets a cursor that follows the mouse move on during the drag.
        FRubberBand->setGeometry(QRect(FDragStart, pos.toPoint()).normalized());
        break;
    case TDrag::cursor:
        moveCursorTo(MapToValue(pos).x());
        return;
    case TDrag::none:
        break;
    }
    if (FCursorActive && FFollowMouse && PlotArea().contains(pos))
        moveCursorTo(MapToValue(pos).x());
}

void TViewerChart::mouseReleaseEvent(QMouseEvent* event)
{
    // The state is reset before any return, so no way out leaves a drag running.
    const TDrag drag = std::exchange(FDrag, TDrag::none);
    if (drag != TDrag::zoom)
        return;
    FRubberBand->hide();
    const QPointF end = event->position();
    const QPointF start = FDragStart;
    if (std::fabs(end.x() - start.x()) < kDragThresholdPx && std::fabs(end.y() - start.y()) < kDragThresholdPx)
        return;
    // Dragged towards the top left: one step back in the zoom history.
    if (end.x() < start.x()) {
        ZoomBack();
        return;
    }
    const QPointF a = MapToValue(start);
    const QPointF b = MapToValue(end);
    // Values grow upwards while pixels grow downwards, so the ends are sorted again as values. A
    // purely vertical drag has no X span, and ZoomTo ignores it.
    ZoomTo({std::min(a.x(), b.x()), std::max(a.x(), b.x())}, {std::min(a.y(), b.y()), std::max(a.y(), b.y())});
}

void TViewerChart::wheelEvent(QWheelEvent* event)
{
    // The handler tells whether it used the wheel; an event it did not use is ignored here and so
    // goes on to the parent widget.
    if (OnWheel && OnWheel(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace quv
