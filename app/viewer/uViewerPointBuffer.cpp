/*
 * Keeps a series as two parallel arrays, times and values, and picks few enough points from a time
 * range to draw it with its peaks intact. While times arrive in order, each full block of kRun
 * points is summarised as it fills. A time that steps back stops this until finish() sorts the
 * points and rebuilds the summaries, so finish() has to come before the binary searches by time.
 * The minimum and maximum search combines these summaries with loose points, and both the value
 * range and the reduction rest on it.
 */
#include "app/viewer/uViewerPointBuffer.h"

#include "core/ubQuvZipFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

namespace quv {

namespace {
// NaN (a sensor error) and infinities (raw float bits of a damaged page) are gaps in the line:
// they never win a minimum or maximum.
bool lower(float a, float b) { return std::isfinite(a) && (a < b || !std::isfinite(b)); }
// A finite value beats a gap, so a range that starts with a gap still finds its peak. Equal values
// do not win, which keeps the earliest point.
bool higher(float a, float b) { return std::isfinite(a) && (a > b || !std::isfinite(b)); }
}

void TViewerPointBuffer::reserve(std::int64_t count)
{
    // A negative count would turn into a huge size in the casts below.
    if (count <= 0)
        return;
    FTime.reserve(static_cast<size_t>(count));
    FValue.reserve(static_cast<size_t>(count));
}

void TViewerPointBuffer::append(std::int64_t time, float value)
{
    // Equal times still count as sorted.
    if (!FTime.empty() && time < FTime.back())
        FSorted = false;
    FTime.push_back(time);
    FValue.push_back(value);
    summarizeCompleteRuns();
}

void TViewerPointBuffer::appendRecords(std::span<const char> records)
{
    // The division drops an incomplete record at the end.
    const size_t count = records.size() / kQuvZipValueSize;
    if (count == 0)
        return;
    const size_t from = FTime.size();
    FTime.resize(from + count);
    FValue.resize(from + count);
    // The first record is compared with the last point stored, so a step back between two blocks
    // is noticed too.
    std::int64_t previous = from == 0 ? std::numeric_limits<std::int64_t>::min() : FTime[from - 1];
    bool sorted = true;
    for (size_t i = 0; i < count; ++i) {
        const char* record = records.data() + i * kQuvZipValueSize;
        const std::int64_t time = QuvZipRecordTime(record);
        sorted &= time >= previous;
        previous = time;
        FTime[from + i] = time;
        FValue[from + i] = QuvZipRecordValue(record);
    }
    FSorted = FSorted && sorted;
    summarizeCompleteRuns();
}

void TViewerPointBuffer::summarizeCompleteRuns()
{
    // Sorting will move the points, and a summary belongs to fixed positions.
    if (!FSorted)
        return;
    // Starts at the first point without a summary; a remainder shorter than kRun waits for later
    // points.
    for (auto done = static_cast<std::int64_t>(FRuns.size()) * kRun; done + kRun <= size(); done += kRun)
        summarize(done);
}

void TViewerPointBuffer::finish()
{
    // Points that came in order were summarised run by run as they arrived.
    if (FSorted && static_cast<std::int64_t>(FRuns.size()) == size() / kRun)
        return;
    // Sorts indices so that both arrays get the same order. The stable sort keeps equal times as
    // they arrived: times 5, 3, 5 give the order 1, 0, 2.
    if (!FSorted) {
        std::vector<std::int64_t> order(FTime.size());
        std::iota(order.begin(), order.end(), std::int64_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [this](std::int64_t a, std::int64_t b) { return FTime[a] < FTime[b]; });
        std::vector<std::int64_t> t(FTime.size());
        std::vector<float> v(FValue.size());
        for (size_t i = 0; i < order.size(); ++i) {
            t[i] = FTime[static_cast<size_t>(order[i])];
            v[i] = FValue[static_cast<size_t>(order[i])];
        }
        FTime.swap(t);
        FValue.swap(v);
        FSorted = true;
    }
    FRuns.clear();
    FRuns.reserve(FTime.size() / kRun);
    for (std::int64_t from = 0; from + kRun <= size(); from += kRun)
        summarize(from);
}

void TViewerPointBuffer::clear()
{
    FTime = {};
    FValue = {};
    FRuns = {};
    FSorted = true;
}

std::int64_t TViewerPointBuffer::bytes() const
{
    return static_cast<std::int64_t>(FTime.capacity() * sizeof(std::int64_t) + FValue.capacity() * sizeof(float)
                                     + FRuns.capacity() * sizeof(Run));
}

void TViewerPointBuffer::summarize(std::int64_t from)
{
    // Value by value as lower() and higher() pick, but with selects instead of jumps: a new
    // extreme at every few values would cost a mispredicted jump each. A run of gaps only keeps
    // its first point for both.
    const float* v = FValue.data() + from;
    constexpr std::uint32_t kExponent = 0x7F800000;  // all ones: NaN or an infinity
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    std::uint32_t loAt = 0;
    std::uint32_t hiAt = 0;
    for (std::uint32_t i = 0; i < kRun; ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(v[i]);
        const bool finite = (bits & kExponent) != kExponent;
        // A gap stands in as an infinity, which never wins.
        const float forLo = std::bit_cast<float>(finite ? bits : kExponent);
        const float forHi = std::bit_cast<float>(finite ? bits : kExponent | 0x80000000u);
        // The positions must be chosen before lo and hi take in the new value, or the comparisons
        // would never hold.
        loAt = forLo < lo ? i : loAt;
        hiAt = forHi > hi ? i : hiAt;
        lo = std::min(forLo, lo);
        hi = std::max(forHi, hi);
    }
    // Positions are stored in one byte, so kRun must not exceed 256.
    FRuns.push_back(Run{v[loAt], v[hiAt], static_cast<std::uint8_t>(loAt), static_cast<std::uint8_t>(hiAt)});
}

std::int64_t TViewerPointBuffer::lowerBound(std::int64_t t) const
{
    return std::lower_bound(FTime.begin(), FTime.end(), t) - FTime.begin();
}

// The last of equal times is taken: for times 10, 20, 20, 30, asking for 20 gives 2. Asking for 5
// gives 0, although that point lies later.
std::int64_t TViewerPointBuffer::indexAtOrBefore(std::int64_t t) const
{
    if (FTime.empty())
        return 0;
    const std::int64_t after = std::upper_bound(FTime.begin(), FTime.end(), t) - FTime.begin();
    return after == 0 ? 0 : after - 1;
}

// Searches a up to but not including b; a must be a valid index, and stays the answer when all
// values are gaps.
void TViewerPointBuffer::extremes(std::int64_t a, std::int64_t b, std::int64_t& loAt, std::int64_t& hiAt) const
{
    loAt = hiAt = a;
    auto take = [&](float lo, float hi, std::int64_t iLo, std::int64_t iHi) {
        if (lower(lo, FValue[static_cast<size_t>(loAt)]))
            loAt = iLo;
        if (higher(hi, FValue[static_cast<size_t>(hiAt)]))
            hiAt = iHi;
    };
    auto takePoint = [&](std::int64_t i) {
        const float v = FValue[static_cast<size_t>(i)];
        take(v, v, i, i);
    };
    // Loose points up to a run boundary, whole runs from the summary, then the rest.
    const std::int64_t runsEnd = static_cast<std::int64_t>(FRuns.size()) * kRun;
    std::int64_t i = a;
    for (; i < b && i % kRun != 0; ++i)
        takePoint(i);
    // Points past the last summary are left to the loop below.
    for (; i + kRun <= b && i + kRun <= runsEnd; i += kRun) {
        const Run& r = FRuns[static_cast<size_t>(i / kRun)];
        take(r.lo, r.hi, i + r.loAt, i + r.hiAt);
    }
    for (; i < b; ++i)
        takePoint(i);
}

// Here last is included, and both ends are clamped to the stored points.
bool TViewerPointBuffer::valueRange(std::int64_t first, std::int64_t last, float& lo, float& hi) const
{
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, size() - 1);
    if (first > last)
        return false;
    std::int64_t loAt, hiAt;
    extremes(first, last + 1, loAt, hiAt);
    lo = FValue[static_cast<size_t>(loAt)];
    hi = FValue[static_cast<size_t>(hiAt)];
    return true;
}

void TViewerPointBuffer::reduce(std::int64_t t0, std::int64_t t1, int columns, std::vector<std::int64_t>& out,
                                int perColumn) const
{
    perColumn = perColumn < 4 ? 2 : 4;
    out.clear();
    if (FTime.empty() || t1 < t0)
        return;
    columns = std::max(columns, 1);
    // Starts one point before t0 so that the line enters from the left edge. With times 10 to 50
    // in tens and a range of 15 to 35, indices 0 to 3 are taken.
    const std::int64_t begin = std::max<std::int64_t>(lowerBound(t0) - 1, 0);
    const std::int64_t end = std::min(indexAtOrBefore(t1) + 2, size());  // one past the point after t1
    // Few enough points are passed on unreduced.
    if (end - begin <= std::int64_t(perColumn) * columns) {
        out.resize(static_cast<size_t>(end - begin));
        std::iota(out.begin(), out.end(), begin);
        return;
    }
    // Columns by time; the points outside [t0, t1] at both ends stand alone.
    const double width = double(t1 - t0) / columns;
    std::int64_t a = begin;
    if (time(a) < t0)
        out.push_back(a++);
    const std::int64_t last = (end > a && time(end - 1) > t1) ? end - 1 : end;
    for (int c = 0; c < columns && a < last; ++c) {
        // A range of 0 to 100 in 4 columns has edges 25, 50, 75 and 101; the last one is t1 + 1 so
        // that a point at t1 is included.
        const std::int64_t edge = c + 1 == columns ? t1 + 1 : t0 + static_cast<std::int64_t>(std::ceil(width * (c + 1)));
        const std::int64_t b = std::min(std::lower_bound(FTime.begin() + a, FTime.begin() + last, edge) - FTime.begin(), last);
        if (b <= a)
            continue;
        std::int64_t loAt, hiAt;
        extremes(a, b, loAt, hiAt);
        // Index order keeps the line running forward in time, whichever extreme comes first.
        const std::int64_t pick[4] = {a, std::min(loAt, hiAt), std::max(loAt, hiAt), b - 1};
        const auto picks = perColumn == 4 ? std::span(pick) : std::span(pick).subspan(1, 2);
        // One point can fill several roles: picks 10, 10, 15, 19 are written as 10, 15, 19.
        for (const std::int64_t i : picks)
            if (out.empty() || out.back() < i)
                out.push_back(i);
        a = b;
    }
    if (last < end)
        out.push_back(last);
}

} // namespace quv
