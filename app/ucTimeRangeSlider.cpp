/*
 * Shows a time span as a track and lets the mouse drag the two ends of a selection. xOf and timeAt
 * convert between times and pixels through the rectangle from track, so painting and dragging
 * agree. FBegin never passes FEnd, and both stay within FMin..FMax.
 */
#include "app/ucTimeRangeSlider.h"

#include "core/ucQuvDateTime.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace quv {

namespace {
constexpr int kHandleWidth = 10;
constexpr int kMargin = 8;
// Counts the intervals, so there are six tick marks.
constexpr int kLabels = 5;
} // namespace

TTimeRangeSlider::TTimeRangeSlider(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(64);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TTimeRangeSlider::sizeHint() const
{
    return {480, 64};
}

void TTimeRangeSlider::setRange(std::int64_t minimum, std::int64_t maximum)
{
    FMin = minimum;
    // The span is at least 1, which keeps xOf from dividing by zero: 100..100 becomes 100..101.
    FMax = std::max(maximum, minimum + 1);
    // Fits the old selection into the new range.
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

// Inset by half a handle, so handles at the ends stay inside the margin. A width of 480 gives a
// track from 13, 454 wide.
QRect TTimeRangeSlider::track() const
{
    return QRect(kMargin + kHandleWidth / 2, 8, width() - 2 * kMargin - kHandleWidth, 24);
}

// Rounds to the nearest pixel: on that track the middle time lies at 13 + 227 = 240.
int TTimeRangeSlider::xOf(std::int64_t t) const
{
    const QRect r = track();
    const double f = double(t - FMin) / double(FMax - FMin);
    return r.left() + int(f * r.width() + 0.5);
}

// Positions beside the track give the nearest end of the range, so a drag may leave the widget.
std::int64_t TTimeRangeSlider::timeAt(int x) const
{
    const QRect r = track();
    const double f = std::clamp(double(x - r.left()) / std::max(1, r.width()), 0.0, 1.0);
    return FMin + std::int64_t(f * double(FMax - FMin) + 0.5);
}

void TTimeRangeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = track();
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(r, 3, 3);
    const QRect sel(QPoint(xOf(FBegin), r.top()), QPoint(xOf(FEnd), r.bottom()));
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(110);
    p.setBrush(fill);
    p.drawRect(sel);
    p.setBrush(palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    for (const std::int64_t t : {FBegin, FEnd})
        p.drawRoundedRect(QRect(xOf(t) - kHandleWidth / 2, r.top() - 4, kHandleWidth, r.height() + 8), 2, 2);
    // Time labels along the axis: the two ends always, the ones between where they fit.
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm(font());
    const int baseline = r.bottom() + 10 + fm.ascent();
    const auto labelRect = [&](int i) {
        const std::int64_t t = FMin + (FMax - FMin) * i / kLabels;
        const QString text = FormatDateTimeByIndex(0, MsToDateTime(t));
        const int w = fm.horizontalAdvance(text);
        // Centred on its tick but kept inside the widget.
        const int x = std::clamp(xOf(t) - w / 2, 0, std::max(0, width() - w));
        return std::pair<QRect, QString>(QRect(x, baseline - fm.ascent(), w, fm.height()), text);
    };
    // The end labels are measured first, so the inner ones can leave them room.
    const auto [first, firstText] = labelRect(0);
    const auto [last, lastText] = labelRect(kLabels);
    QRect previous = first;
    for (int i = 0; i <= kLabels; ++i) {
        const std::int64_t t = FMin + (FMax - FMin) * i / kLabels;
        p.drawLine(xOf(t), r.bottom() + 4, xOf(t), r.bottom() + 8);
        if (i == 0 || i == kLabels)
            continue;
        const auto [rect, text] = labelRect(i);
        // Skips a label that would come closer than 12 pixels to the one drawn before it or to the
        // end label.
        if (rect.left() < previous.right() + 12 || rect.right() + 12 > last.left())
            continue;
        p.drawText(rect.left(), baseline, text);
        previous = rect;
    }
    p.drawText(first.left(), baseline, firstText);
    // On a narrow widget the end label gives way to the first.
    if (last.left() > first.right() + 12)
        p.drawText(last.left(), baseline, lastText);
}

void TTimeRangeSlider::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    // The nearer handle is taken, the begin on a tie.
    FDragging = std::abs(x - xOf(FBegin)) <= std::abs(x - xOf(FEnd)) ? 1 : 2;
    // With both handles in one place the side of the press decides. The tie rule would pick the
    // begin, which cannot move right past the end.
    if (FBegin == FEnd)
        FDragging = x < xOf(FBegin) ? 1 : 2;
    // The handle jumps to the press at once, and OnChange is called even without a move.
    mouseMoveEvent(event);
}

void TTimeRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging == 0)
        return;
    const std::int64_t t = timeAt(event->position().toPoint().x());
    // A handle stops at the other one instead of crossing it.
    if (FDragging == 1)
        FBegin = std::min(t, FEnd);
    else
        FEnd = std::max(t, FBegin);
    update();
    if (OnChange)
        OnChange();
}

void TTimeRangeSlider::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = 0;
}

} // namespace quv
