// ctest-label: wizard
// The range control's time scale (ticks on round local times, across daylight-saving changes) and
// its zoom: never closer than a tenth of the whole range, never outside it, the selection kept.
#include "support/ScopedTimeZone.h"

#include "app/datafiles/ucTimeRangeSlider.h"
#include "core/ucQuvDateTime.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quv;

namespace {
// Times in these tests are millisecond counts, so kHour is 60 * 60'000 = 3'600'000.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;

// Turns calendar fields into the millisecond count that the scale and the slider take; text() goes
// the other way, so expectations can be written as clock times.
std::int64_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DateTimeToMs(EncodeDateTime(y, mo, d, h, mi, s));
}

// Stops at the minute: a tick at 10:01:30 would also read "10:01", so whole minutes have to be
// checked on the number itself.
std::string text(std::int64_t t)
{
    return DateTimeToQDateTime(MsToDateTime(t)).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// Sends one wheel event and returns after the slider has handled it. The angle is in eighths of a
// degree, 120 being one usual notch; the pixel delta is left null, so the angle alone carries the
// movement.
void wheel(QWidget& w, int x, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(x, 20), QPointF(x, 20), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

// Sends one left-button event. The default y of 28 lies on the axis with the handles; a small y
// such as 4 reaches the overview strip instead.
void mouse(QWidget& w, QEvent::Type type, int x, int y = 28)
{
    // Qt reports the buttons held after the event, so on a release the left button is the cause
    // but no longer among those held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), QPointF(x, y), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}
} // namespace

// Labels 40 px wide below a day, 80 px from a day on.
TEST(TimeScale, TicksOnRoundTimesWithoutOverlap)
{
    // UTC has no clock changes, so the expected texts and counts hold on a machine in another
    // zone. It must be set before at() is first called.
    quvtest::ScopedTimeZone zone("UTC");
    // The step is nominal: in the years case it is 180 days, while the ticks stand on 1 January
    // and 1 July, 181 or 184 days apart.
    struct Case {
        const char* what;
        std::int64_t from, to;
        int pixels;
        std::int64_t step;
        const char *first, *last;
        std::size_t count;
    };
    // The step follows from the room for a label. In the hours case 800 px for 360 minutes give
    // 2.2 px a minute: 30 minutes take 67 px and clear 40, 15 minutes would take 33 and overlap.
    // On 100 px an hour takes 17 px, so three hours (50 px) are needed. The weekly ticks fall on
    // Saturdays, not on multiples of seven days from the start of the range.
    const Case cases[] = {
        {"minutes", at(2026, 6, 10, 10, 0, 30), at(2026, 6, 10, 10, 10, 30), 800, kMinute, "2026-06-10 10:01",
         "2026-06-10 10:10", 10},
        {"hours", at(2026, 6, 10, 9, 10), at(2026, 6, 10, 15, 10), 800, 30 * kMinute, "2026-06-10 09:30",
         "2026-06-10 15:00", 12},
        {"narrow hours", at(2026, 6, 10, 9, 10), at(2026, 6, 10, 15, 10), 100, 3 * kHour, "2026-06-10 12:00",
         "2026-06-10 15:00", 2},
        {"days", at(2026, 6, 10, 6), at(2026, 6, 13, 6), 800, 6 * kHour, "2026-06-10 06:00", "2026-06-13 06:00", 13},
        {"weeks", at(2026, 1, 1), at(2026, 3, 2), 800, 7 * MsPerDay, "2026-01-03 00:00", "2026-02-28 00:00", 9},
        {"years", at(2024, 1, 15), at(2027, 1, 15), 800, 6 * 30 * MsPerDay, "2024-07-01 00:00", "2027-01-01 00:00", 6},
    };
    for (const Case& c : cases) {
        const TTimeScale scale = TimeScaleTicks(c.from, c.to, c.pixels, 40, 80);
        // Ends the test here on an empty list, because front() and back() below would be undefined
        // on it.
        ASSERT_FALSE(scale.Ticks.empty()) << c.what;
        EXPECT_EQ(scale.StepMs, c.step) << c.what;
        EXPECT_EQ(scale.DateLabels, c.step >= MsPerDay) << c.what;
        EXPECT_EQ(text(scale.Ticks.front()), std::string(c.first)) << c.what;
        EXPECT_EQ(text(scale.Ticks.back()), std::string(c.last)) << c.what;
        EXPECT_EQ(scale.Ticks.size(), c.count) << c.what;
        // Used to measure the real gap between neighbouring ticks, since calendar steps are uneven
        // and the nominal step alone would not prove that labels fit.
        const double pxPerMs = double(c.pixels) / double(c.to - c.from);
        for (std::size_t i = 0; i < scale.Ticks.size(); ++i) {
            EXPECT_EQ(scale.Ticks[i] % kMinute, 0) << c.what;
            EXPECT_GE(scale.Ticks[i], c.from) << c.what;
            EXPECT_LE(scale.Ticks[i], c.to) << c.what;
            if (i > 0) {
                EXPECT_GE(double(scale.Ticks[i] - scale.Ticks[i - 1]) * pxPerMs, scale.DateLabels ? 80 : 40) << c.what;
            }
        }
    }
    // A range without length and an axis without width leave nothing to divide up, so both give an
    // empty list.
    EXPECT_TRUE(TimeScaleTicks(5, 5, 800, 40, 80).Ticks.empty());
    EXPECT_TRUE(TimeScaleTicks(0, kHour, 0, 40, 80).Ticks.empty());
}

TEST(TimeScale, DaylightSavingChangesKeepTheClockTimes)
{
    // In this zone the clocks go forward on 29 March 2026 and back on 25 October 2026, the two
    // days used below.
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    // Joins the ticks as clock times; substr(11) cuts off the date and the space after it, leaving
    // "HH:mm".
    const auto texts = [](const TTimeScale& scale) {
        std::string out;
        for (const std::int64_t t : scale.Ticks)
            out += (out.empty() ? "" : " ") + text(t).substr(11);
        return out;
    };
    // Spring: 02:00 to 03:00 does not exist on the clock and gets no tick.
    const TTimeScale spring = TimeScaleTicks(at(2026, 3, 29), at(2026, 3, 29, 6), 240, 40, 80);
    EXPECT_EQ(spring.StepMs, kHour);
    EXPECT_EQ(texts(spring), "00:00 01:00 03:00 04:00 05:00 06:00");
    // Autumn: the clock shows 02:00 once.
    const TTimeScale autumn = TimeScaleTicks(at(2026, 10, 25), at(2026, 10, 25, 6), 240, 40, 80);
    EXPECT_EQ(texts(autumn), "00:00 01:00 02:00 03:00 04:00 05:00 06:00");
    // Day ticks over both changes stay on midnight.
    const std::pair<std::int64_t, std::int64_t> spans[] = {{at(2026, 3, 20), at(2026, 4, 5)},
                                                           {at(2026, 10, 20), at(2026, 11, 5)}};
    for (const auto& [from, to] : spans) {
        // Sixteen days on 1000 px give about 62 px a day, enough for the label width of 60 passed
        // here but not for the 80 used elsewhere. Both end days are on midnight and count, hence
        // 17 ticks.
        const TTimeScale days = TimeScaleTicks(from, to, 1000, 40, 60);
        EXPECT_EQ(days.StepMs, MsPerDay);
        EXPECT_EQ(days.Ticks.size(), 17u);
        for (const std::int64_t t : days.Ticks)
            EXPECT_EQ(text(t).substr(11), "00:00");
    }
}

TEST(TimeRangeSlider, ZoomStaysWithinTenfoldAndTheRange)
{
    TTimeRangeSlider slider;
    // The width fixes which time an x position stands for, so it is set before any event is sent.
    slider.resize(500, slider.sizeHint().height());
    const std::int64_t lo = at(2026, 6, 1), hi = lo + 1000 * kMinute;
    slider.setRange(lo, hi);
    slider.setSelection(lo + 100 * kMinute, lo + 300 * kMinute);
    int changes = 0;
    // Attached after the selection is set, so the counter sees just what zooming and scrolling do;
    // it must still be 0 at the end.
    slider.OnChange = [&] { ++changes; };
    // The shortest view allowed: a tenth of the 1000 minutes, thus 100 minutes.
    const std::int64_t shortest = (hi - lo) / TTimeRangeSlider::MaxZoom;

    // Far more notches than the limit needs, with the bounds checked after each one, so an
    // overshoot on the way is caught too.
    for (int i = 0; i < 30; ++i) {
        wheel(slider, 480, QPoint(0, 120));
        ASSERT_GE(slider.visibleMaximum() - slider.visibleMinimum(), shortest);
        ASSERT_GE(slider.visibleMinimum(), lo);
        ASSERT_LE(slider.visibleMaximum(), hi);
    }
    EXPECT_EQ(slider.visibleMaximum() - slider.visibleMinimum(), shortest);
    // The pointer sat near the right end: the view went there and stayed.
    EXPECT_GT(slider.visibleMinimum(), lo + 800 * kMinute);

    slider.setVisibleRange(lo, hi);
    // A factor of 1000 is cut down to the limit, and the time zoomed at, here the left end, keeps
    // its place.
    slider.zoomAt(lo, 1000.0);
    EXPECT_EQ(slider.visibleMinimum(), lo);
    EXPECT_EQ(slider.visibleMaximum(), lo + shortest);

    // Scrolling stops at the ends with the span kept.
    wheel(slider, 250, QPoint(0, -120 * 100), Qt::ShiftModifier);
    EXPECT_EQ(slider.visibleMaximum(), hi);
    EXPECT_EQ(slider.visibleMaximum() - slider.visibleMinimum(), shortest);
    // A horizontal wheel scrolls without Shift, and a positive angle leads to earlier times.
    wheel(slider, 250, QPoint(120 * 100, 0));
    EXPECT_EQ(slider.visibleMinimum(), lo);
    slider.scrollBy(-kHour);
    EXPECT_EQ(slider.visibleMinimum(), lo);

    // Begin and end are swapped and both lie outside the range; the result is the whole range.
    slider.setVisibleRange(hi + kHour, lo - kHour);
    EXPECT_EQ(slider.visibleMinimum(), lo);
    EXPECT_EQ(slider.visibleMaximum(), hi);
    // Ten minutes are below the shortest view, so the view is widened to 100.
    slider.setVisibleRange(lo + 10 * kMinute, lo + 20 * kMinute);
    EXPECT_EQ(slider.visibleMaximum() - slider.visibleMinimum(), shortest);
    for (int i = 0; i < 30; ++i)
        wheel(slider, 100, QPoint(0, -120));
    EXPECT_EQ(slider.visibleMinimum(), lo);
    EXPECT_EQ(slider.visibleMaximum(), hi);

    EXPECT_EQ(slider.selectionBegin(), lo + 100 * kMinute);
    EXPECT_EQ(slider.selectionEnd(), lo + 300 * kMinute);
    EXPECT_EQ(changes, 0);

    // A new range drops the zoom: the view becomes the whole new range, even though the old view
    // would still fit into it.
    slider.setVisibleRange(lo + 100 * kMinute, lo + 200 * kMinute);
    slider.setRange(lo, hi + kHour);
    EXPECT_EQ(slider.visibleMinimum(), lo);
    EXPECT_EQ(slider.visibleMaximum(), hi + kHour);
}

TEST(TimeRangeSlider, HandlesDragOnTheZoomedAxis)
{
    TTimeRangeSlider slider;
    slider.resize(500, slider.sizeHint().height());
    const std::int64_t lo = at(2026, 6, 1), hi = lo + 1000 * kMinute;
    slider.setRange(lo, hi);
    slider.setSelection(lo, hi);
    // Now 500 px show 100 minutes, so the middle at x = 250 stands for minute 250. On the unzoomed
    // axis it would be minute 500, which the tolerance of two minutes below tells apart.
    slider.setVisibleRange(lo + 200 * kMinute, lo + 300 * kMinute);
    int changes = 0;
    slider.OnChange = [&] { ++changes; };

    // The begin handle lies left of the view: a press at the left end takes it into the view.
    mouse(slider, QEvent::MouseButtonPress, 10);
    mouse(slider, QEvent::MouseMove, 250);
    mouse(slider, QEvent::MouseButtonRelease, 250);
    EXPECT_NEAR(double(slider.selectionBegin() - lo), 250.0 * kMinute, 2.0 * kMinute);
    EXPECT_EQ(slider.selectionEnd(), hi);
    EXPECT_GT(changes, 0);

    // A drag in the overview strip moves the view, not the selection.
    const int before = changes;
    const std::int64_t begin = slider.selectionBegin();
    // A press and release without a move is enough: near the right end of the strip it takes the
    // view to the end of the range.
    mouse(slider, QEvent::MouseButtonPress, 480, 4);
    mouse(slider, QEvent::MouseButtonRelease, 480, 4);
    EXPECT_EQ(slider.visibleMaximum(), hi);
    EXPECT_EQ(slider.selectionBegin(), begin);
    EXPECT_EQ(changes, before);
}
