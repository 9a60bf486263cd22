#pragma once
// The points of one channel in the viewer: every loaded (time, value) pair, kept compactly
// (12 bytes a point), with a small min/max summary per run of points so that the chart can be
// fed a handful of points per pixel column without losing a peak.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quv {

class TViewerPointBuffer {
public:
    // Points per summary run.
    static constexpr std::int64_t kRun = 64;

    void reserve(std::int64_t count);
    // time: nanoseconds since 2000-01-01 UTC.
    void append(std::int64_t time, float value);
    // The same for every record of a data-file block (the whole records of the bytes), at once.
    void appendRecords(std::span<const char> records);
    // Puts the points in time order (stable) when they are not, and builds the summary. Call once
    // the points are in; append after it keeps the summary current.
    void finish();
    void clear();

    std::int64_t size() const { return static_cast<std::int64_t>(FTime.size()); }
    bool empty() const { return FTime.empty(); }
    std::int64_t time(std::int64_t i) const { return FTime[static_cast<size_t>(i)]; }
    float value(std::int64_t i) const { return FValue[static_cast<size_t>(i)]; }
    // Bytes held, the summary included.
    std::int64_t bytes() const;

    // First index whose time is at or after t (size() when none).
    std::int64_t lowerBound(std::int64_t t) const;
    // The last point at or before t, else the first point; 0 when there are none.
    std::int64_t indexAtOrBefore(std::int64_t t) const;
    // Smallest and largest value over [first, last] (indexes, inclusive); false when empty.
    bool valueRange(std::int64_t first, std::int64_t last, float& lo, float& hi) const;

    // The indexes to draw for the time range [t0, t1] split into `columns` columns: every point
    // of the range when they are few enough (at most perColumn per column), otherwise per column
    // its first, lowest, highest and last point (perColumn 4), or only its lowest and highest
    // (perColumn 2, which draws the same one-pixel column for half the points), in time order.
    // One point on each side of the range is added, so that lines leave the visible area as they
    // would.
    void reduce(std::int64_t t0, std::int64_t t1, int columns, std::vector<std::int64_t>& out,
                int perColumn = 4) const;

private:
    struct Run {
        float lo, hi;
        std::uint8_t loAt, hiAt;  // offsets in the run
    };
    void summarize(std::int64_t from);
    // Summarises the runs completed since the last one while the points are in time order.
    void summarizeCompleteRuns();
    // Lowest and highest point of [a, b) (b > a).
    void extremes(std::int64_t a, std::int64_t b, std::int64_t& loAt, std::int64_t& hiAt) const;

    std::vector<std::int64_t> FTime;
    std::vector<float> FValue;
    std::vector<Run> FRuns;  // summary of the complete runs
    bool FSorted = true;
};

} // namespace quv
