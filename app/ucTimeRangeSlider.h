#pragma once
// A range control over a time axis: the whole span as a track with time labels, the selected part
// between two handles that the mouse drags. Times are local wall-clock milliseconds.

#include <QWidget>
#include <cstdint>
#include <functional>

namespace quv {

class TTimeRangeSlider : public QWidget {
public:
    explicit TTimeRangeSlider(QWidget* parent = nullptr);

    void setRange(std::int64_t minimum, std::int64_t maximum);
    // Clamped to the range; a begin after the end is swapped.
    void setSelection(std::int64_t begin, std::int64_t end);
    std::int64_t minimum() const { return FMin; }
    std::int64_t maximum() const { return FMax; }
    std::int64_t selectionBegin() const { return FBegin; }
    std::int64_t selectionEnd() const { return FEnd; }

    // Called after the user moved a handle (not after setSelection).
    std::function<void()> OnChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect track() const;
    int xOf(std::int64_t t) const;
    std::int64_t timeAt(int x) const;

    std::int64_t FMin = 0;
    std::int64_t FMax = 1;
    std::int64_t FBegin = 0;
    std::int64_t FEnd = 1;
    int FDragging = 0; // 0 none, 1 begin, 2 end
};

} // namespace quv
