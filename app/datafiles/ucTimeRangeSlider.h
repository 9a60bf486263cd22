#pragma once
// A range control over a time axis: the whole span as a track with a minute scale, the selected
// part between two handles that the mouse drags. The wheel zooms the visible part of the axis (up
// to a tenth of the whole span) around the pointer; Shift+wheel, a horizontal wheel or a drag in
// the overview strip above the track moves it. Times are local wall-clock milliseconds.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace quv {

// The ticks of a time scale over [viewMin, viewMax] drawn across `pixels`: on whole minutes, at
// round steps (minutes and hours that divide a day, then days, then calendar months), the
// smallest step whose ticks lie at least the label's width apart (timeLabelPx below a day,
// dateLabelPx from a day on). Local times skipped by a change to daylight-saving time get no tick.
struct TTimeScale {
    std::int64_t StepMs = 0; // a month step counts 30 days
    bool DateLabels = false; // the step is a day or more: ticks are labelled with dates
    std::vector<std::int64_t> Ticks;
};
TTimeScale TimeScaleTicks(std::int64_t viewMin, std::int64_t viewMax, int pixels, int timeLabelPx,
                          int dateLabelPx);

class TTimeRangeSlider : public QWidget {
public:
    static constexpr int MaxZoom = 10;

    explicit TTimeRangeSlider(QWidget* parent = nullptr);

    // Also shows the whole range again.
    void setRange(std::int64_t minimum, std::int64_t maximum);
    // Clamped to the range; a begin after the end is swapped.
    void setSelection(std::int64_t begin, std::int64_t end);
    std::int64_t minimum() const { return FMin; }
    std::int64_t maximum() const { return FMax; }
    std::int64_t selectionBegin() const { return FBegin; }
    std::int64_t selectionEnd() const { return FEnd; }

    // The visible part of the axis: kept inside the range and no shorter than a MaxZoom-th of it.
    void setVisibleRange(std::int64_t begin, std::int64_t end);
    // factor > 1 zooms in, keeping `anchor` at its place on the axis.
    void zoomAt(std::int64_t anchor, double factor);
    void scrollBy(std::int64_t delta);
    std::int64_t visibleMinimum() const { return FViewMin; }
    std::int64_t visibleMaximum() const { return FViewMax; }

    // Called after the user moved a handle (not after setSelection, nor after zooming).
    std::function<void()> OnChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class TDrag { None, Begin, End, View };

    QRect track() const;
    QRect overview() const;
    bool zoomed() const { return FViewMin > FMin || FViewMax < FMax; }
    int xOf(std::int64_t t) const;
    int clampedXOf(std::int64_t t) const;
    std::int64_t timeAt(int x) const;
    void centreViewAt(int x);
    void paintScale(QPainter& p) const;
    void paintOverview(QPainter& p) const;

    std::int64_t FMin = 0;
    std::int64_t FMax = 1;
    std::int64_t FBegin = 0;
    std::int64_t FEnd = 1;
    std::int64_t FViewMin = 0;
    std::int64_t FViewMax = 1;
    TDrag FDragging = TDrag::None;
};

} // namespace quv
