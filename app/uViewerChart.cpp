/*
 * Draws sensor readings over a time axis with zoom, pan and a cursor line. Changes of data, ranges
 * or size end in Redraw, which sets the axes, reduces the shown sensors' points to a few per pixel
 * column in FLines and renders everything into the cached FPicture; paintEvent copies that picture
 * and adds the cursor. The chart scene supplies the value axis and legend, while time grid, time
 * labels and curves are painted by hand. FSources and FLines run in parallel, and ZoomTo stores
 * the ranges it replaces in FHistory for ZoomBack.
 */
#include "app/uViewerChart.h"

#include "app/uViewerSensorList.h"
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

namespace quv {

namespace {

constexpr int kLabelSpacingPx = 120;   // room for one two-line time label
constexpr int kTimeLabelRoom = 52;     // below the plot: two label lines and the axis title
constexpr int kDragThresholdPx = 5;
constexpr int kCursorGripPx = 4;
constexpr double kMsPerDay = 86'400'000.0;
// 1899-12-30 (the day count's start) to 1970-01-01.
constexpr double kDaysTo1970 = 25569.0;

// Label steps of the time axis, in milliseconds.
constexpr std::array<double, 27> kSteps = {
    1, 2, 5, 10, 20, 50, 100, 200, 500, 1e3, 2e3, 5e3, 1e4, 15e3, 3e4, 6e4, 12e4, 3e5, 6e5, 9e5, 18e5, 36e5,
    72e5, 108e5, 216e5, 432e5, 864e5};

// Two lines: the date above the time.
QString labelOf(double x, double step)
{
    const TDateTime dt = ChartWallTime(x);
    // Steps below one second need the milliseconds, or neighbouring labels would read the same.
    const QString time = FormatDateTime(step < 1000 ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"), dt);
    return FormatDateTime(FormatSettings().ShortDateFormat, dt) + QLatin1Char('\n') + time;
}

// Adds 5 % of the span on both sides, so 0..100 becomes -5..105. A flat range is opened by 5 % of
// its value, at least 1: 40..40 becomes 38..42 and 0..0 becomes -1..1.
TAxisRange padded(double lo, double hi)
{
    if (!(hi > lo)) {
        const double d = std::max(1.0, std::fabs(lo) * 0.05);
        return {lo - d, hi + d};
    }
    const double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

} // namespace

// Turns milliseconds since 1970 into the day count of TDateTime: 86,400,000 gives 1 + 25569 =
// 25570.
double ChartWallTime(double x)
{
    return x / kMsPerDay + kDaysTo1970;
}

// Scales both distances from the anchor alike, so the anchor keeps its place on screen. With
// 0..100, anchor 25 and a positive delta the result is 5..85, where 25 is still a quarter of the
// way. The factors are reciprocal, so a step out undoes a step in; a delta of 0 counts as out.
TAxisRange WheelZoom(TAxisRange range, double anchor, int delta)
{
    const double factor = delta < 1 ? 1.25 : 0.8;
    return {anchor - (anchor - range.min) * factor, anchor + (range.max - anchor) * factor};
}

// The result stays within first..last: a cursor before the first point gives first, one beyond the
// last gives last. An empty buffer gives 0, which is then no valid index.
std::int64_t CursorPointIndex(const TViewerPointBuffer& points, std::int64_t first, std::int64_t last,
                              std::int64_t cursor)
{
    if (points.empty())
        return 0;
    // First is clamped before last because it is the lower bound for last; std::clamp needs its
    // bounds in order.
    first = std::clamp<std::int64_t>(first, 0, points.size() - 1);
    last = std::clamp<std::int64_t>(last, first, points.size() - 1);
    if (points.time(first) > cursor)
        return first;
    return std::min(points.indexAtOrBefore(cursor), last);
}

TViewerChart::TViewerChart(QWidget* parent)
    : QWidget(parent), FScene(std::make_unique<QGraphicsScene>()), FChart(new QChart)
{
    setObjectName(QStringLiteral("ChartMain"));
    // Moves must arrive without a pressed button for the cursor to follow the mouse.
    setMouseTracking(true);
    // The picture covers the whole widget, so Qt need not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scene takes ownership of the chart, and the chart takes ownership of the axes added
    // below.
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
    const qint64 now = QDateTime::currentDateTime().toMSecsSinceEpoch();
    // The last hour serves as the time range until there are points; dataRangeX falls back to it.
    FRangeX = {double(now - 3'600'000), double(now)};
}

// The body runs before the members are destroyed. A series still attached would be deleted
// together with the chart.
TViewerChart::~TViewerChart()
{
    // The series belong to their sensors, not to the chart.
    for (QAbstractSeries* series : FChart->series())
        FChart->removeSeries(series);
}

void TViewerChart::setAxisTitle(const QString& title)
{
    FAxisTitle = title;
}

void TViewerChart::setSources(std::vector<TViewerChartSource> sources)
{
    for (QAbstractSeries* series : FChart->series())
        FChart->removeSeries(series);
    FSources = std::move(sources);
    // One line per source at the same index, which feedSeries, drawSeries and FedPoints rely on.
    FLines.assign(FSources.size(), {});
    for (const auto& s : FSources) {
        // A source without a line series is not drawn, but its points still count in the automatic
        // ranges.
        if (!s.Sensor->LineSeries)
            continue;
        FChart->addSeries(s.Sensor->LineSeries);
        // An axis can be attached only after the series has been added to the chart.
        s.Sensor->LineSeries->attachAxis(FAxisX);
        s.Sensor->LineSeries->attachAxis(FAxisY);
    }
    AutoScale();
}

// Joins the time spans of all sources, hidden ones included, so hiding a sensor does not shift the
// time axis. Only the first and last points are read, which requires points in time order. Without
// points the current range stays.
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
    // A single point in time gets one second on either side, since a range without width cannot be
    // mapped.
    if (!(r.max > r.min))
        return {r.min - 1000, r.max + 1000};
    return r;
}

// Unlike the time range, this covers only shown sensors. It looks at their whole buffers, not just
// the displayed time, and falls back to 0..1 when there are no usable values.
TAxisRange TViewerChart::dataRangeY() const
{
    bool any = false;
    float lo = 0, hi = 0;
    for (const auto& s : FSources) {
        float a, b;
        if (!s.Sensor->Shown || !s.Sensor->Points.valueRange(0, s.Sensor->Points.size() - 1, a, b))
            continue;
        if (std::isnan(a) || std::isnan(b))
            continue;
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
    }
    return any ? padded(lo, hi) : TAxisRange{0, 1};
}

// Drops the zoom history too, so a later ZoomBack cannot return to ranges from before.
void TViewerChart::AutoScale()
{
    FHistory.clear();
    FAutoX = FAutoY = true;
    applyRanges();
}

// Ignores an empty, reversed or NaN range. The value axis keeps its mode, and no history entry is
// made, so panning adds no steps to ZoomBack.
void TViewerChart::setRangeX(TAxisRange range)
{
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
    // The old ranges must be saved before they are overwritten below.
    FHistory.emplace_back(FRangeX, FRangeY);
    FAutoX = FAutoY = false;
    FRangeX = x;
    FRangeY = y;
    applyRanges();
}

// Restored ranges are fixed even if they were automatic when saved. After one zoom from automatic
// scaling, the first step back restores the old numbers and the second returns to following the
// data.
void TViewerChart::ZoomBack()
{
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
    // The callback runs with the new ranges in place but before the picture is redrawn.
    if (OnRangeChanged)
        OnRangeChanged();
    Redraw();
}

// While off, changes only mark the picture stale; switching on draws them all at once.
void TViewerChart::setAutoRepaint(bool on)
{
    FAutoRepaint = on;
    if (on)
        Redraw();
}

// Automatic axes follow the new data, while fixed ones keep their ranges.
void TViewerChart::DataChanged()
{
    applyRanges();
}

void TViewerChart::Redraw()
{
    // Set before the early return, so that the picture is known to be outdated while repainting is
    // off.
    FPictureStale = true;
    if (!FAutoRepaint)
        return;
    FAxisY->setRange(FRangeY.min, FRangeY.max);
    updateAxisLabels();
    // The reduced points must be ready before renderPicture, which draws from them.
    feedSeries();
    renderPicture();
    update();
}

// Fills FLines for the displayed time only. The line series themselves receive no points; they
// provide the pen and the legend entry.
void TViewerChart::feedSeries()
{
    const int columns = std::max(1, int(PlotArea().width()));
    std::vector<std::int64_t> picked;
    for (size_t i = 0; i < FSources.size(); ++i) {
        const TViewerChartSource& s = FSources[i];
        std::vector<QPointF>& line = FLines[i];
        // Cleared before the checks below, so a sensor that was just hidden leaves no old curve
        // behind.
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
        // Points are kept in chart values, not pixels, so they stay valid when the plot area
        // changes.
        for (const std::int64_t k : picked)
            line.emplace_back(s.List->ChartX(s.Sensor->Points.time(k)), double(s.Sensor->Points.value(k)));
    }
}

// Over the scene, clipped to the plot; a NaN value (a sensor error) leaves a gap.
void TViewerChart::drawSeries(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    const double sx = plot.width() / (FRangeX.max - FRangeX.min);
    const double sy = plot.height() / (FRangeY.max - FRangeY.min);
    painter.save();
    painter.setClipRect(plot);
    // The scene leaves antialiasing on; a one-pixel line without it is several times faster.
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QPointF> run;
    // Draws the points collected since the last gap. A polyline needs two points, so a lone value
    // between gaps becomes a dot: 1, 2, NaN, 3 gives one line and one dot.
    const auto flush = [&] {
        if (run.size() > 1)
            painter.drawPolyline(run.data(), int(run.size()));
        else if (run.size() == 1)
            painter.drawPoint(run.front());
        run.clear();
    };
    for (size_t i = 0; i < FSources.size(); ++i) {
        // Sources without a line series have no points here, so the pen below is read only where a
        // series exists.
        if (FLines[i].empty())
            continue;
        painter.setPen(FSources[i].Sensor->LineSeries->pen());
        run.reserve(FLines[i].size());
        for (const QPointF& v : FLines[i]) {
            if (!std::isfinite(v.y())) {
                flush();
                continue;
            }
            run.emplace_back(plot.left() + (v.x() - FRangeX.min) * sx, plot.bottom() - (v.y() - FRangeY.min) * sy);
        }
        // Ends the curve here, or it would be joined to the next source's.
        flush();
    }
    painter.restore();
}

// Returns the reduced count last fed for the sensor, 0 when it is hidden or not among the sources.
qsizetype TViewerChart::FedPoints(const TViewerChartSource& source) const
{
    for (size_t i = 0; i < FSources.size(); ++i)
        if (FSources[i].Sensor == source.Sensor)
            return static_cast<qsizetype>(FLines[i].size());
    return 0;
}

// Takes the smallest step that leaves each label its room. A 600 pixel plot has 5 slots; one hour
// in 10 minute steps needs 6, so the step becomes 15 minutes.
void TViewerChart::updateAxisLabels()
{
    const double span = FRangeX.max - FRangeX.min;
    const int slots = std::max(1, int(PlotArea().width()) / kLabelSpacingPx);
    double step = kSteps.back();
    for (const double s : kSteps)
        if (span / s <= slots) {
            step = s;
            break;
        }
    // Beyond the table the day is doubled: 30 days in 5 slots go from 1 to 2, 4 and then 8 days.
    while (span / step > slots)
        step *= 2;
    FLabelStep = step;
    FAxisX->setRange(FRangeX.min, FRangeX.max);
}

// The chart's background is off, so these lines lie under the series.
void TViewerChart::drawTimeGrid(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    painter.setPen(QPen(FAxisY->gridLineColor(), 1));
    // Starts at the first multiple of the step inside the range: from 10:07 with 15 minute steps,
    // at 10:15. The loop in drawTimeLabels must stay the same, or labels and lines part.
    for (double x = std::ceil(FRangeX.min / FLabelStep) * FLabelStep; x <= FRangeX.max; x += FLabelStep) {
        const double px = MapToPosition({x, FRangeY.min}).x();
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    }
}

void TViewerChart::drawTimeLabels(QPainter& painter) const
{
    const QRectF plot = PlotArea();
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int lineHeight = metrics.height();
    for (double x = std::ceil(FRangeX.min / FLabelStep) * FLabelStep; x <= FRangeX.max; x += FLabelStep) {
        const double px = MapToPosition({x, FRangeY.min}).x();
        const QRectF box(px - kLabelSpacingPx / 2.0, plot.bottom() + 4, kLabelSpacingPx, 2 * lineHeight);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, labelOf(x, FLabelStep));
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // The title sits below the two label lines. With 14 pixel lines it ends 4 + 28 + 18 = 50
    // pixels under the plot, within kTimeLabelRoom.
    painter.drawText(QRectF(plot.left(), plot.bottom() + 4 + 2 * lineHeight, plot.width(), lineHeight + 4),
                     Qt::AlignHCenter | Qt::AlignTop, FAxisTitle);
    painter.setFont(font());
}

// The chart fills the widget from 0,0, so this area also holds in widget coordinates.
QRectF TViewerChart::PlotArea() const
{
    return FChart->plotArea();
}

// Pixels grow downwards and values upwards, hence the subtraction from the bottom. Values outside
// the ranges map outside the plot; callers check or clip. Both ranges must have a width.
QPointF TViewerChart::MapToPosition(QPointF value) const
{
    const QRectF plot = PlotArea();
    const double fx = (value.x() - FRangeX.min) / (FRangeX.max - FRangeX.min);
    const double fy = (value.y() - FRangeY.min) / (FRangeY.max - FRangeY.min);
    return {plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()};
}

// The inverse of MapToPosition, likewise unclamped: a drag ending outside the plot gives values
// beyond the ranges.
QPointF TViewerChart::MapToValue(QPointF position) const
{
    const QRectF plot = PlotArea();
    const double fx = (position.x() - plot.left()) / plot.width();
    const double fy = (plot.bottom() - position.y()) / plot.height();
    return {FRangeX.min + fx * (FRangeX.max - FRangeX.min), FRangeY.min + fy * (FRangeY.max - FRangeY.min)};
}

// Both indexes are inclusive and count only when the result is true.
bool TViewerChart::DisplayedRange(const TViewerChartSource& source, std::int64_t& first, std::int64_t& last) const
{
    const TViewerPointBuffer& p = source.Sensor->Points;
    if (p.empty())
        return false;
    first = p.lowerBound(source.List->TimeOfChartX(FRangeX.min));
    last = p.indexAtOrBefore(source.List->TimeOfChartX(FRangeX.max));
    // A display lying between two points crosses the indexes: with points at 10 and 20 and 12..18
    // shown, first is 1 and last is 0.
    if (first >= p.size() || p.time(last) < p.time(first))
        return false;
    return true;
}

void TViewerChart::renderPicture()
{
    if (size().isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Kept while the size stays: a live view renews it every second.
    if (FPicture.size() != pixels || FPicture.devicePixelRatio() != dpr) {
        // The pixmap is sized in device pixels but painted in widget units: 800 x 400 at a ratio
        // of 1.5 takes 1200 x 600.
        FPicture = QPixmap(pixels);
        FPicture.setDevicePixelRatio(dpr);
    }
    FPicture.fill(Qt::white);
    QPainter painter(&FPicture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawTimeGrid(painter);
    FScene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size())), FChart->geometry());
    drawSeries(painter);
    drawTimeLabels(painter);
    FPictureStale = false;
}

QPixmap TViewerChart::Picture(bool withLegend)
{
    FChart->legend()->setVisible(withLegend);
    renderPicture();
    // Shares the pixels until the second rendering writes to FPicture, which then detaches and
    // leaves this copy with its legend.
    QPixmap picture = FPicture;
    FChart->legend()->setVisible(false);
    // The legend changes the plot area, so the cached picture is rendered again without it.
    renderPicture();
    return picture;
}

// The cursor is drawn over the copied picture, so moving it needs no new rendering. With
// repainting off the last picture is shown alone.
void TViewerChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FPictureStale && FAutoRepaint)
        renderPicture();
    painter.drawPixmap(0, 0, FPicture);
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
    // The geometry comes first because Redraw reads the plot area that follows from it.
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
    // Held as a chart value, so the cursor stays at its time when the view is zoomed or panned.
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
    // Within 4 pixels of the line the press grips the cursor instead of starting a zoom, unless
    // the cursor follows the mouse anyway.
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
        const double perPx = (FPanStart.max - FPanStart.min) / std::max(1.0, PlotArea().width());
        // Measured from the press and its range, so rounding does not add up over many moves. With
        // 2 ms per pixel, 50 pixels to the right turn 2000..3000 into 1900..2900.
        const double shift = (pos.x() - FDragStart.x()) * perPx;
        setRangeX({FPanStart.min - shift, FPanStart.max - shift});
        return;
    }
    case TDrag::zoom:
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
    // The state is reset first, so the drag ends on every path below.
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
        // Only the horizontal direction is tested, so a leftward drag steps back whether it goes
        // up or down.
        ZoomBack();
        return;
    }
    const QPointF a = MapToValue(start);
    const QPointF b = MapToValue(end);
    // A rightward drag may go up or down, so the ends are sorted. A purely vertical one gives an
    // empty time range, which ZoomTo ignores.
    ZoomTo({std::min(a.x(), b.x()), std::max(a.x(), b.x())}, {std::min(a.y(), b.y()), std::max(a.y(), b.y())});
}

void TViewerChart::wheelEvent(QWheelEvent* event)
{
    if (OnWheel && OnWheel(event)) {
        event->accept();
        return;
    }
    // An ignored wheel event goes on to the parent widget.
    event->ignore();
}

} // namespace quv
