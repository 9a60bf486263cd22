/*
 * Draws a time axis with a selection between two handles and turns mouse and wheel input into
 * changes of that selection or of the visible part. Three nested pairs carry the state: the whole
 * range, the view inside it and the selection inside it. Zooming, scrolling and dragging the strip
 * end in setVisibleRange, which keeps the view's limits, while handle drags write the selection
 * directly and call OnChange. xOf and timeAt convert between time and pixel relative to the view,
 * and TimeScaleTicks picks the tick positions that paintScale labels.
 */
#include "app/datafiles/ucTimeRangeSlider.h"

#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quv {

namespace {
constexpr int kHandleWidth = 10;
constexpr int kMargin = 8;
constexpr int kLabelGap = 12;
constexpr std::int64_t kMsPerMinute = 60'000;
// One wheel notch zooms by this factor.
constexpr double kWheelZoom = 1.25;
// Minute steps below a day divide the day, so the ticks keep to the same clock times every day.
constexpr std::int64_t kMinuteSteps[] = {1,   2,   5,   10,   15,       30,       60,       120,
                                         180, 360, 720, 1440, 2 * 1440, 7 * 1440, 14 * 1440};
// The last entry also serves as the fallback when no step is wide enough for its label.
constexpr int kMonthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200};

// Rounds towards minus infinity, where C++ division truncates towards zero, so times before the
// zero point fall on the right step: floorDiv(-1, 60) is -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool isLocalTime(std::int64_t t)
{
    return LocalTimeInfo(MsToDateTime(t)).kind != TLocalTimeKind::lkInvalid;
}

void minuteTicks(std::int64_t viewMin, std::int64_t viewMax, std::int64_t stepMs, std::vector<std::int64_t>& out)
{
    // Adding stepMs - 1 before the division rounds up to the first multiple inside the view:
    // 61,000 with a step of 60,000 gives 120,000, while 60,000 stays as it is.
    for (std::int64_t t = floorDiv(viewMin + stepMs - 1, stepMs) * stepMs; t <= viewMax; t += stepMs)
        if (isLocalTime(t))
            out.push_back(t);
}

void monthTicks(std::int64_t viewMin, std::int64_t viewMax, int months, std::vector<std::int64_t>& out)
{
    const QDate first = DateOf(MsToDateTime(viewMin));
    // Months are counted from year 0 so that steps align across years. March 2021 is 24254; with a
    // step of 3 it rounds down to 24252, which is January 2021. That tick may lie before the view,
    // hence the test against viewMin below.
    int index = first.year() * 12 + first.month() - 1;
    index = int(floorDiv(index, months)) * months;
    for (;; index += months) {
        const int year = int(floorDiv(index, 12));
        const std::int64_t t = DateTimeToMs(EncodeDate(year, index - year * 12 + 1, 1));
        if (t > viewMax)
            return;
        if (t >= viewMin && isLocalTime(t))
            out.push_back(t);
    }
}

QString timeLabel(std::int64_t t)
{
    return FormatDateTime(FormatSettings().ShortTimeFormat, MsToDateTime(t));
}

QString dateLabel(std::int64_t t)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, MsToDateTime(t));
}
} // namespace

TTimeScale TimeScaleTicks(std::int64_t viewMin, std::int64_t viewMax, int pixels, int timeLabelPx, int dateLabelPx)
{
    TTimeScale scale;
    if (viewMax <= viewMin || pixels <= 0)
        return scale;
    const double pxPerMs = double(pixels) / double(viewMax - viewMin);
    // True if neighbouring ticks leave room for a label. For an hour across 600 pixels and labels
    // of 45 pixels, steps of 1 and 2 minutes give 10 and 20 pixels and fail, and 5 minutes gives
    // 50 and is taken.
    const auto fits = [&](std::int64_t stepMs) {
        return double(stepMs) * pxPerMs >= (stepMs < MsPerDay ? timeLabelPx : dateLabelPx);
    };
    for (const std::int64_t minutes : kMinuteSteps) {
        if (!fits(minutes * kMsPerMinute))
            continue;
        scale.StepMs = minutes * kMsPerMinute;
        scale.DateLabels = scale.StepMs >= MsPerDay;
        minuteTicks(viewMin, viewMax, scale.StepMs, scale.Ticks);
        return scale;
    }
    scale.DateLabels = true;
    for (const int months : kMonthSteps) {
        // The 30-day month only estimates the spacing; monthTicks places the ticks on the real
        // first day of each month.
        scale.StepMs = months * 30 * MsPerDay;
        if (fits(scale.StepMs) || months == kMonthSteps[std::size(kMonthSteps) - 1]) {
            monthTicks(viewMin, viewMax, months, scale.Ticks);
            break;
        }
    }
    return scale;
}

TTimeRangeSlider::TTimeRangeSlider(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(sizeHint().height());
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TTimeRangeSlider::sizeHint() const
{
    // The height leaves room below the track for the tick marks and two rows of text, the times
    // and the days.
    return {480, track().bottom() + 12 + 2 * fontMetrics().height()};
}

void TTimeRangeSlider::setRange(std::int64_t minimum, std::int64_t maximum)
{
    FMin = minimum;
    // The range is at least 1 ms long, because its length and that of the view are used as
    // divisors.
    FMax = std::max(maximum, minimum + 1);
    FViewMin = FMin;
    FViewMax = FMax;
    // Clamps the old selection to the new range again; one lying wholly outside collapses onto the
    // nearer end.
    setSelection(FBegin, FEnd);
}

void TTimeRangeSlider::setSelection(std::int64_t begin, std::int64_t end)
{
    if (begin > end)
        std::swap(begin, end);
    FBegin = std::clamp(begin, FMin, FMax);
    FEnd = std::clamp(end, FMin, FMax);
    update();
}

void TTimeRangeSlider::setVisibleRange(std::int64_t begin, std::int64_t end)
{
    if (begin > end)
        std::swap(begin, end);
    const std::int64_t whole = FMax - FMin;
    // Rounded up, so the zoom can't exceed MaxZoom: a range of 95 ms gives a shortest view of 10
    // ms, not 9.
    const std::int64_t shortest = std::max<std::int64_t>(1, (whole + MaxZoom - 1) / MaxZoom);
    const std::int64_t span = std::clamp(end - begin, shortest, whole);
    // A view reaching past an end is moved, not cut: in a range of 0 to 100, a request for 90 to
    // 120 becomes 70 to 100.
    FViewMin = std::clamp(begin, FMin, FMax - span);
    FViewMax = FViewMin + span;
    update();
}

void TTimeRangeSlider::zoomAt(std::int64_t anchor, double factor)
{
    // Written as a negation so that NaN is turned away along with zero and negative factors.
    if (!(factor > 0.0))
        return;
    anchor = std::clamp(anchor, FViewMin, FViewMax);
    // Both sides of the anchor shrink by the same factor. With range and view 0 to 100, anchor 25
    // and factor 2, they become 12.5 and 37.5; the span is 50, the anchor's share 0.25 and the new
    // view 12 to 62.
    const double left = double(anchor - FViewMin) / factor;
    const double right = double(FViewMax - anchor) / factor;
    const std::int64_t span = std::int64_t(std::llround(left + right));
    const std::int64_t whole = FMax - FMin;
    if (span >= whole) {
        setVisibleRange(FMin, FMax);
        return;
    }
    // Keep the anchor's share of the view when the span reaches its shortest.
    const std::int64_t shortest = std::max<std::int64_t>(1, (whole + MaxZoom - 1) / MaxZoom);
    const double share = left + right > 0 ? left / (left + right) : 0.5;
    const std::int64_t kept = std::max(span, shortest);
    const std::int64_t begin = anchor - std::int64_t(std::llround(share * double(kept)));
    setVisibleRange(begin, begin + kept);
}

void TTimeRangeSlider::scrollBy(std::int64_t delta)
{
    // Both ends move by the same amount, so at the edge of the range the view stops without
    // changing its length.
    setVisibleRange(FViewMin + delta, FViewMax + delta);
}

QRect TTimeRangeSlider::overview() const
{
    return QRect(kMargin + kHandleWidth / 2, 2, width() - 2 * kMargin - kHandleWidth, 6);
}

QRect TTimeRangeSlider::track() const
{
    return QRect(kMargin + kHandleWidth / 2, 16, width() - 2 * kMargin - kHandleWidth, 24);
}

int TTimeRangeSlider::xOf(std::int64_t t) const
{
    const QRect r = track();
    // Times outside the view give positions outside the track; callers that need a point on it use
    // clampedXOf.
    const double f = double(t - FViewMin) / double(FViewMax - FViewMin);
    return r.left() + int(std::lround(f * r.width()));
}

int TTimeRangeSlider::clampedXOf(std::int64_t t) const
{
    const QRect r = track();
    // QRect::right() is left + width - 1, so the 1 is added to reach the position that xOf gives
    // for the end of the view.
    return std::clamp(xOf(t), r.left(), r.right() + 1);
}

std::int64_t TTimeRangeSlider::timeAt(int x) const
{
    const QRect r = track();
    // The inverse of xOf, limited to the view. The lower bound of 1 avoids a division by zero when
    // the widget is too narrow to have a track.
    const double f = std::clamp(double(x - r.left()) / std::max(1, r.width()), 0.0, 1.0);
    return FViewMin + std::int64_t(f * double(FViewMax - FViewMin) + 0.5);
}

void TTimeRangeSlider::centreViewAt(int x)
{
    const QRect o = overview();
    const double f = std::clamp(double(x - o.left()) / std::max(1, o.width()), 0.0, 1.0);
    const std::int64_t centre = FMin + std::int64_t(f * double(FMax - FMin));
    const std::int64_t span = FViewMax - FViewMin;
    // Adding span back to the halved start keeps an odd length: a span of 5 runs from centre - 2
    // to centre + 3, not to centre + 2.
    setVisibleRange(centre - span / 2, centre - span / 2 + span);
}

void TTimeRangeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = track();
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(r, 3, 3);
    // A selection partly in view is drawn up to the track's edge; one wholly outside isn't drawn.
    if (FEnd >= FViewMin && FBegin <= FViewMax) {
        const QRect sel(QPoint(clampedXOf(FBegin), r.top()), QPoint(clampedXOf(FEnd), r.bottom()));
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(110);
        p.setBrush(fill);
        p.drawRect(sel);
    }
    p.setBrush(palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    for (const std::int64_t t : {FBegin, FEnd})
        if (t >= FViewMin && t <= FViewMax)
            p.drawRoundedRect(QRect(xOf(t) - kHandleWidth / 2, r.top() - 4, kHandleWidth, r.height() + 8), 2, 2);
    paintScale(p);
    if (zoomed())
        paintOverview(p);
}

// Ticks on round times with their labels; below a day a second row names the day at its first
// tick and at each midnight.
void TTimeRangeSlider::paintScale(QPainter& p) const
{
    const QRect r = track();
    const QFontMetrics fm(font());
    // Two-digit day, month, hour and minute make this a wide sample for measuring the labels.
    const std::int64_t sample = DateTimeToMs(EncodeDateTime(2000, 12, 28, 23, 58));
    const int timePx = fm.horizontalAdvance(timeLabel(sample)) + kLabelGap;
    const int datePx = fm.horizontalAdvance(dateLabel(sample)) + kLabelGap;
    const TTimeScale scale = TimeScaleTicks(FViewMin, FViewMax, r.width(), timePx, datePx);
    p.setPen(palette().color(QPalette::Text));
    const int baseline = r.bottom() + 10 + fm.ascent();
    // A label centred under its tick, kept inside the control.
    const auto leftOf = [&](int x, int w) { return std::clamp(x - w / 2, 0, std::max(0, width() - w)); };
    int lastRight = std::numeric_limits<int>::min();
    int lastDateRight = std::numeric_limits<int>::min();
    for (const std::int64_t t : scale.Ticks) {
        const int x = xOf(t);
        p.drawLine(x, r.bottom() + 4, x, r.bottom() + 8);
        const QString text = scale.DateLabels ? dateLabel(t) : timeLabel(t);
        const int w = fm.horizontalAdvance(text);
        const int left = leftOf(x, w);
        // Rounding and the shift at the control's edges can bring labels too close together; the
        // text is then left out but its tick mark stays.
        if (left >= lastRight + kLabelGap / 2) {
            p.drawText(left, baseline, text);
            lastRight = left + w;
        }
        // A time equal to its own day's start is a midnight. The first tick counts as well, so
        // that a view without a midnight still names its day.
        const bool newDay = t == scale.Ticks.front() || floorDiv(t, MsPerDay) * MsPerDay == t;
        if (scale.DateLabels || !newDay)
            continue;
        const QString day = dateLabel(t);
        const int dayWidth = fm.horizontalAdvance(day);
        const int dateLeft = leftOf(x, dayWidth);
        if (dateLeft < lastDateRight + kLabelGap)
            continue;
        p.drawText(dateLeft, baseline + fm.height(), day);
        lastDateRight = dateLeft + dayWidth;
    }
}

// Where the visible part lies in the whole range.
void TTimeRangeSlider::paintOverview(QPainter& p) const
{
    const QRect o = overview();
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Mid));
    p.drawRoundedRect(o, 2, 2);
    const double whole = double(FMax - FMin);
    const int left = o.left() + int(std::lround(double(FViewMin - FMin) / whole * o.width()));
    const int right = o.left() + int(std::lround(double(FViewMax - FMin) / whole * o.width()));
    p.setBrush(palette().color(QPalette::Highlight));
    // At least 4 pixels are added to the left edge, so the mark stays visible on a narrow strip.
    p.drawRoundedRect(QRect(QPoint(left, o.top()), QPoint(std::max(left + 4, right), o.bottom())), 2, 2);
}

void TTimeRangeSlider::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The 4 pixels are how far the handles rise above the track, so a press on a handle's top
    // still takes the handle.
    if (zoomed() && pos.y() < track().top() - 4) {
        FDragging = TDrag::View;
        centreViewAt(pos.x());
        return;
    }
    const int x = pos.x();
    // Takes the nearer handle. Clamped positions let a handle outside the view be fetched from the
    // track's edge on its side.
    FDragging = std::abs(x - clampedXOf(FBegin)) <= std::abs(x - clampedXOf(FEnd)) ? TDrag::Begin : TDrag::End;
    // With both handles on one spot the distances are equal and the choice above would be Begin,
    // which can't pass the end. Choosing by the side of the press lets the selection grow either
    // way.
    if (FBegin == FEnd)
        FDragging = x < clampedXOf(FBegin) ? TDrag::Begin : TDrag::End;
    // Moves the chosen handle to the pointer at once, so a plain click changes the selection and
    // calls OnChange too.
    mouseMoveEvent(event);
}

void TTimeRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging == TDrag::None)
        return;
    if (FDragging == TDrag::View) {
        centreViewAt(event->position().toPoint().x());
        return;
    }
    const std::int64_t t = timeAt(event->position().toPoint().x());
    // A dragged handle stops at the other one, which keeps FBegin <= FEnd without swapping handles
    // mid-drag.
    if (FDragging == TDrag::Begin)
        FBegin = std::min(t, FEnd);
    else
        FEnd = std::max(t, FBegin);
    update();
    if (OnChange)
        OnChange();
}

void TTimeRangeSlider::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = TDrag::None;
}

void TTimeRangeSlider::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool scroll = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    // Falls back to the horizontal delta when there is no vertical one, which covers wheels that
    // report only sideways movement.
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    if (notches == 0)
        return;
    // Qt reports 120 per notch of a usual wheel. One notch scrolls by a tenth of the view, forward
    // turns leading to earlier times. In the zoom below, the power makes partial turns add up: two
    // deltas of 60 zoom by 1.25 together, and -120 zooms by 0.8.
    if (scroll)
        scrollBy(-std::int64_t(double(notches) / 120.0 * double(FViewMax - FViewMin) / 10.0));
    else
        zoomAt(timeAt(event->position().toPoint().x()), std::pow(kWheelZoom, double(notches) / 120.0));
    event->accept();
}

} // namespace quv
