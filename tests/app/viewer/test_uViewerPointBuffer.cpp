// ctest-label: viewer
// The viewer's point buffer: the reduced points of a range hold, per pixel column, the first,
// lowest, highest and last raw point (or, for live series, only the lowest and highest), so the
// drawn picture is that of every point, and the raw points themselves once they are few; checked
// against a plain scan of the raw points. Data-file records taken at once give the same buffer as
// their points taken one by one.
#include "app/viewer/uViewerPointBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <span>

using namespace quv;

namespace {

TViewerPointBuffer noisy(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0, 1);
    TViewerPointBuffer b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        // Single-point spikes that thinning by sampling would lose.
        b.append(std::int64_t(i) * 1000 + (i % 7), i % 9973 == 0 ? 500.0f : 10 * std::sin(i / 500.0f) + noise(gen));
    b.finish();
    return b;
}

} // namespace

TEST(ViewerPointBuffer, ReducedPointsHoldEveryColumnsExtremes)
{
    TViewerPointBuffer b = noisy(200000, 1);
    struct Case { const char* name; std::int64_t t0, t1; int columns, perColumn; };
    const Case cases[] = {
        {"whole", 0, 200000LL * 1000, 800, 4},
        {"zoomed", 31'337'000, 95'000'000, 613, 4},
        {"narrow columns", 5'000'000, 5'400'000, 97, 4},
        {"whole, two a column", 0, 200000LL * 1000, 800, 2},
        {"narrow columns, two a column", 5'000'000, 5'400'000, 97, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int64_t> picked;
        b.reduce(c.t0, c.t1, c.columns, picked, c.perColumn);
        ASSERT_TRUE(std::is_sorted(picked.begin(), picked.end()));
        EXPECT_LE(picked.size(), size_t(c.perColumn * c.columns + 2));
        EXPECT_GT(picked.size(), size_t(c.columns));
        const std::set<std::int64_t> chosen(picked.begin(), picked.end());
        // Every column's raw lowest and highest values are among the fed points.
        const double width = double(c.t1 - c.t0) / c.columns;
        std::int64_t i = b.lowerBound(c.t0);
        for (int col = 0; col < c.columns; ++col) {
            const std::int64_t edge = col + 1 == c.columns ? c.t1 + 1 : c.t0 + std::int64_t(std::ceil(width * (col + 1)));
            float lo = INFINITY, hi = -INFINITY;
            bool any = false;
            for (; i < b.size() && b.time(i) < edge; ++i) {
                lo = std::min(lo, b.value(i));
                hi = std::max(hi, b.value(i));
                any = true;
            }
            if (!any)
                continue;
            bool hasLo = false, hasHi = false;
            for (const std::int64_t k : chosen)
                if (b.time(k) >= c.t0 + std::int64_t(std::ceil(width * col)) - 1 && b.time(k) < edge) {
                    hasLo = hasLo || b.value(k) == lo;
                    hasHi = hasHi || b.value(k) == hi;
                }
            ASSERT_TRUE(hasLo && hasHi) << "column " << col;
        }
        // The points just outside the range lead the lines out of the picture.
        EXPECT_LT(b.time(picked.front()), c.t0 == 0 ? 1 : c.t0);
    }
}

TEST(ViewerPointBuffer, FewPointsAreFedRawAndOrderIsMended)
{
    TViewerPointBuffer b;
    for (const auto& [t, v] : std::vector<std::pair<std::int64_t, float>>{
             {30, 3}, {10, 1}, {20, 2}, {40, NAN}, {50, INFINITY}, {60, -INFINITY}})
        b.append(t, v);
    b.finish();
    ASSERT_EQ(b.size(), 6);
    EXPECT_EQ(b.time(0), 10);
    EXPECT_EQ(b.value(2), 3);
    std::vector<std::int64_t> picked;
    b.reduce(15, 35, 100, picked);
    EXPECT_EQ(picked, (std::vector<std::int64_t>{0, 1, 2, 3}));
    float lo, hi;
    ASSERT_TRUE(b.valueRange(0, 5, lo, hi));
    EXPECT_EQ(lo, 1);  // NaN and infinities never win
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(b.indexAtOrBefore(5), 0);
    EXPECT_EQ(b.indexAtOrBefore(25), 1);
    EXPECT_EQ(b.indexAtOrBefore(99), 5);

    TViewerPointBuffer empty;
    empty.reduce(0, 10, 10, picked);
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(empty.valueRange(0, 0, lo, hi));
}

TEST(ViewerPointBuffer, TwelveBytesAPoint)
{
    TViewerPointBuffer b;
    b.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        b.append(i, float(i));
    b.finish();
    EXPECT_LE(b.bytes(), 1'000'000 * 13);
}

namespace {

// Data-file records, little-endian: 8 bytes of time, 4 of an IEEE single.
std::vector<char> recordsOf(const std::vector<std::pair<std::int64_t, float>>& points)
{
    std::vector<char> bytes;
    for (const auto& [t, v] : points) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(char(std::uint64_t(t) >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(bits >> (8 * i)));
    }
    return bytes;
}

} // namespace

TEST(ViewerPointBuffer, RecordsTakenAtOnceMatchPointsTakenOneByOne)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> noise(-1, 1);
    auto points = [&](int n, std::int64_t from, int step) {
        std::vector<std::pair<std::int64_t, float>> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(from + std::int64_t(i) * step, i % 50 == 3 ? NAN : i % 77 == 5 ? INFINITY : noise(gen));
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, float>> points;
        std::vector<size_t> pieces;  // sizes of the successive record runs; the rest in one
    };
    auto unordered = points(300, 0, 10);
    std::swap(unordered[100], unordered[200]);
    auto nanFirst = points(200, 0, 1);
    nanFirst[0].second = nanFirst[64].second = NAN;
    nanFirst[128].second = -INFINITY;
    const Case cases[] = {
        {"in order, pieces across run boundaries", points(1000, 5, 3), {1, 63, 64, 65, 0, 200, 7}},
        {"equal times stay in order", points(200, 0, 0), {100}},
        {"out of order inside a piece", unordered, {}},
        {"out of order between pieces", points(300, 0, -1), {150}},
        {"gaps first in their runs", nanFirst, {64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TViewerPointBuffer single, whole;
        for (const auto& [t, v] : c.points)
            single.append(t, v);
        const std::vector<char> bytes = recordsOf(c.points);
        std::span<const char> rest(bytes);
        for (const size_t piece : c.pieces) {
            whole.appendRecords(rest.first(piece * 12));
            rest = rest.subspan(piece * 12);
        }
        whole.appendRecords(rest);
        for (int finished = 0; finished < 2; ++finished) {
            ASSERT_EQ(whole.size(), single.size());
            for (std::int64_t i = 0; i < single.size(); ++i) {
                ASSERT_EQ(whole.time(i), single.time(i)) << i;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(whole.value(i)), std::bit_cast<std::uint32_t>(single.value(i)))
                    << i;
            }
            for (const auto& [first, last] : {std::pair<std::int64_t, std::int64_t>{0, 999}, {1, 130}, {64, 191}, {70, 71}}) {
                float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
                ASSERT_EQ(whole.valueRange(first, last, lo1, hi1), single.valueRange(first, last, lo2, hi2));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(lo1), std::bit_cast<std::uint32_t>(lo2));
                EXPECT_EQ(std::bit_cast<std::uint32_t>(hi1), std::bit_cast<std::uint32_t>(hi2));
            }
            single.finish();
            whole.finish();
        }
        std::vector<std::int64_t> a, b;
        single.reduce(single.time(0), single.time(single.size() - 1), 7, a);
        whole.reduce(whole.time(0), whole.time(whole.size() - 1), 7, b);
        EXPECT_EQ(a, b);
    }
    // Bytes short of a whole record add nothing.
    TViewerPointBuffer partial;
    const std::vector<char> one = recordsOf({{1, 2}});
    partial.appendRecords(std::span(one).first(11));
    EXPECT_TRUE(partial.empty());
}

TEST(ViewerPointBuffer, RangeExtremesAreThoseOfAPlainScanWithGapsAndSignedZeros)
{
    // Few distinct values, so that extremes repeat, with gaps, infinities and both zeros; and a
    // stretch of gaps only, longer than a summary run.
    const float pick[] = {1, -1, 0.0f, -0.0f, 2, -2, NAN, INFINITY, -INFINITY, 0.5f};
    std::mt19937 gen(11);
    TViewerPointBuffer b;
    std::vector<float> values;
    for (int i = 0; i < 64 * 40; ++i) {
        const float v = i >= 640 && i < 800 ? (i % 2 ? NAN : INFINITY) : pick[gen() % std::size(pick)];
        values.push_back(v);
        b.append(i, v);
    }
    b.finish();
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    std::uniform_int_distribution<int> at(0, int(values.size()) - 1);
    for (int k = 0; k < 3000; ++k) {
        int first = at(gen), last = at(gen);
        if (k < 40) {  // whole runs and the gaps-only stretch
            first = 64 * k;
            last = first + 64 * (k % 5 + 1) - 1;
        }
        if (first > last)
            std::swap(first, last);
        // The first point wins until a real value lower (higher) than the one held comes.
        auto lower = [](float a, float b) { return std::isfinite(a) && (a < b || !std::isfinite(b)); };
        auto higher = [](float a, float b) { return std::isfinite(a) && (a > b || !std::isfinite(b)); };
        float lo = values[size_t(first)], hi = lo;
        for (int i = first + 1; i <= last && i < int(values.size()); ++i) {
            if (lower(values[size_t(i)], lo))
                lo = values[size_t(i)];
            if (higher(values[size_t(i)], hi))
                hi = values[size_t(i)];
        }
        float gotLo = 0, gotHi = 0;
        ASSERT_TRUE(b.valueRange(first, last, gotLo, gotHi));
        ASSERT_EQ(bits(gotLo), bits(lo)) << first << ".." << last;
        ASSERT_EQ(bits(gotHi), bits(hi)) << first << ".." << last;
    }
}
