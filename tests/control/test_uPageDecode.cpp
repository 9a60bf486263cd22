// ctest-label: datafile
#include "readout_support.h"

#include "control/uPageDecode.h"
#include "control/uPageQUVN4.h"
#include "control/uQUVN4.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <vector>

using namespace quv;

namespace {

struct Value {
    int channel;
    std::int64_t ticks;
    double value;
    bool operator==(const Value&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Value& v)
{
    return os << "{ch " << v.channel << ", t " << v.ticks << ", " << v.value << "}";
}

struct Recorder : TPageEntrySink {
    std::vector<Value> values;
    std::vector<TFlexChannelItem> flex;
    void rawValue(int channel, std::int64_t ticks, std::int16_t raw) override { values.push_back({channel, ticks, double(raw)}); }
    void floatValue(int channel, std::int64_t ticks, float value) override { values.push_back({channel, ticks, value}); }
    void flexChannel(const TFlexChannelItem& item) override { flex.push_back(item); }
};

// A 1056-byte page of erased memory with a header and the given bytes from offset 8 on.
std::vector<std::uint8_t> page(std::uint8_t flags, std::uint64_t ticks, std::initializer_list<std::uint8_t> body,
                               size_t size = 1056)
{
    std::vector<std::uint8_t> p(std::max<size_t>(size, 8 + body.size()), 0xFF);
    p[0] = flags;
    p[1] = std::uint8_t(ticks >> 32);
    for (int i = 0; i < 4; ++i)
        p[2 + i] = std::uint8_t(ticks >> (8 * i));
    p[6] = p[7] = 0;
    size_t at = 8;
    for (auto b : body)
        p[at++] = b;
    p.resize(size);
    return p;
}

constexpr std::uint8_t kExt = 0x10;

} // namespace

TEST(PageTime, FortyBitsAndTickConversion)
{
    const std::vector<std::uint8_t> header = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00};
    EXPECT_EQ(pageTimeTicks(header), 0x0105040302LL);

    struct Case { const char* name; std::int64_t ticks; std::int64_t t2; std::int64_t n4; };
    const Case cases[] = {
        {"one tick", 1, 1'953'000, 976'000},
        {"two ticks", 2, 3'906'000, 1'953'000},
        {"minus one truncates toward zero", -1, -1'953'000, -976'000},
        {"one second", 1024, 2'000'000'000, 1'000'000'000},
        // A present-day second-family count where a double product lands 1 us high.
        {"large count exact", 808'784'485'047, 1'579'657'197'357'421'000, 789'828'598'678'710'000},
        {"largest page time", (1LL << 40) - 1, 2'147'483'647'998'046'000, 1'073'741'823'999'023'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuvT2TicksToNs(c.ticks), c.t2);
        EXPECT_EQ(QuvN4TicksToNs(c.ticks), c.n4);
    }
}

TEST(PageQUVT2, EntriesStepsJumpsAndEnd)
{
    // Steps +1 for channels 0 and 1; b1 0x07 b0 0xFF: channel 0, step -1 in seconds (-512);
    // 00 F8 10 00: a jump of 4096 ticks; channel 31 with step bits set ends the page.
    const auto p = page(0x20, 1000, {
        0x01, 0x00, 0x34, 0x12,
        0x01, 0x08, 0xFF, 0xFF,
        0xFF, 0x07, 0x00, 0x80,
        0x00, 0xF8, 0x10, 0x00,
        0x02, 0x14, 0x05, 0x00,   // channel 2, step +2 with the seconds flag: +1024
        0xFF, 0xFF, 0xFF, 0xFF,
        0x01, 0x00, 0x01, 0x00,   // after the end: never read
    });
    Recorder r;
    EXPECT_EQ(decodePageQUVT2(p, r), 4);
    const std::vector<Value> expected = {
        {0, 1001, 0x1234}, {1, 1002, -1}, {0, 490, -32768}, {2, 490 + 4096 + 1024, 5},
    };
    EXPECT_EQ(r.values, expected);
}

TEST(PageQUVT2, NegativeJumpAndLinkedSizeBound)
{
    // Jump of 0xFFFFFF00 as a signed 32-bit number: -256 ticks. The page is cut after
    // 2 entries and 3 bytes: the partial entry is not read.
    auto p = page(0x00, 0, {0xFF, 0xF8, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x00, 0x07}, 19);
    Recorder r;
    EXPECT_EQ(decodePageQUVT2(p, r), 1);
    EXPECT_EQ(r.values, (std::vector<Value>{{0, -255, 7}}));
}

TEST(PageQUVN4, StepsValuesAndEnd)
{
    const auto p = page(0x00, 0, {
        0x81, 0x00,               // +256
        0x05, 0x00, 0x80, 0x3F,   // channel 5 = 1.0
        0x06, 0x00, 0x20, 0xC1,   // channel 6 = -10.0, same time
        0x90, 0x00,               // -4096
        0x00, 0x00, 0x00, 0x00,   // channel 0 = 0.0
        0xA0, 0x00, 0x00, 0x01,   // 29-bit +256 (b3 is bits 8-15)
        0x01, 0x00, 0x00, 0x00,
        0xA0, 0x00, 0x01, 0x00,   // 29-bit +1 (b2 is bits 0-7)
        0x01, 0x00, 0x00, 0x00,
        0xA0, 0x01, 0x00, 0x00,   // 29-bit +65536
        0x01, 0x00, 0x00, 0x00,
        0xBF, 0xFF, 0xFF, 0xFF,   // 29-bit -1
        0x01, 0x00, 0x00, 0x00,
        0xB0, 0x00, 0x00, 0x00,   // 29-bit -2^28
        0x01, 0x00, 0x00, 0x00,
        0x9F, 0xFF,               // 13-bit -1
        0x7F, 0x00, 0xC0, 0x7F,   // channel 127, bit pattern 7FC00000: a NaN
        0xC0, 0x00, 0x00, 0x00,   // end
        0x02, 0x00, 0x80, 0x3F,
    });
    Recorder r;
    EXPECT_EQ(decodePageQUVN4(p, r), 9);
    ASSERT_EQ(r.values.size(), 9u);
    const std::int64_t t = 256 - 4096;
    const std::vector<Value> head = {
        {5, 256, 1.0}, {6, 256, -10.0}, {0, t, 0.0}, {1, t + 256, 0.0}, {1, t + 257, 0.0},
        {1, t + 257 + 65536, 0.0}, {1, t + 257 + 65535, 0.0}, {1, t + 257 + 65535 - (1 << 28), 0.0},
    };
    EXPECT_EQ(std::vector<Value>(r.values.begin(), r.values.begin() + 8), head);
    EXPECT_EQ(r.values[8].channel, 127);
    EXPECT_EQ(r.values[8].ticks, t + 257 + 65535 - (1 << 28) - 1);
    EXPECT_TRUE(std::isnan(r.values[8].value));
}

TEST(PageQUVN4, TwoByteStepNeedsFourBytesLeft)
{
    // Entries are read while four bytes remain: a step in the last two bytes is never taken.
    const auto p = page(0x00, 10, {0x05, 0x00, 0x80, 0x3F, 0x81, 0x00}, 14);
    Recorder r;
    EXPECT_EQ(decodePageQUVN4(p, r), 1);
    EXPECT_EQ(r.values, (std::vector<Value>{{5, 10, 1.0}}));
}

TEST(PageExtendedHeader, BlocksAreSkippedOrApplied)
{
    // n = 18 words: a type 1 block with one item (m 5) and a type 3 block with one flex item (m 9).
    const auto p = page(kExt, 0, {
        0xE0, 0x00, 0x12, 0x00,
        0x01, 0x00, 0x05, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
        0x03, 0x00, 0x09, 0x00,
        0x02, 0x00, 0x39, 0x30, 0x00, 0x00,     // channel 2, SN 12345
        ' ', 'P', 't', 0x01, '1', ' ',          // name with a control byte
        176, 'C', ' ', 0x85, ' ', ' ',          // unit: degree sign kept, 0x85 a blank
        0x05, 0x00, 0x80, 0x3F,                 // entries start at 12 + 36 = 48
    });
    Recorder n4;
    EXPECT_EQ(decodePageQUVN4(p, n4), 1);
    ASSERT_EQ(n4.flex.size(), 1u);
    EXPECT_EQ(n4.flex[0].Channel, 2);
    EXPECT_EQ(n4.flex[0].SN, 12345u);
    EXPECT_EQ(n4.flex[0].Name, QStringLiteral("Pt 1"));
    EXPECT_EQ(n4.flex[0].Unit, QStringLiteral("°C"));
    EXPECT_EQ(n4.values, (std::vector<Value>{{5, 0, 1.0}}));

    // The first family knows no flex blocks: the page is abandoned.
    Recorder t2;
    EXPECT_EQ(decodePageQUVT2(p, t2), -1);
    EXPECT_TRUE(t2.values.empty());
}

TEST(PageExtendedHeader, DamagedHeadersAbandonOnlyThatPage)
{
    const std::initializer_list<std::uint8_t> entry = {0x01, 0x00, 0x01, 0x00};
    struct Case { const char* name; std::vector<std::uint8_t> page; };
    const Case cases[] = {
        {"marker not 0xE0", page(kExt, 0, {0xE1, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00})},
        {"area past the page", page(kExt, 0, {0xE0, 0x00, 0x0F, 0x02})},
        {"block past the page", page(kExt, 0, {0xE0, 0x00, 0x02, 0x00, 0x01, 0x00, 0x10, 0x02})},
        {"unknown block type", page(kExt, 0, {0xE0, 0x00, 0x02, 0x00, 0x05, 0x00, 0x00, 0x00})},
        {"too short for the marker", page(kExt, 0, {0xE0}, 9)},
        {"too short for a header", page(0, 0, {}, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        EXPECT_EQ(decodePageQUVT2(c.page, r), -1);
        EXPECT_EQ(decodePageQUVN4(c.page, r), -1);
        EXPECT_TRUE(r.values.empty());
    }
    // A sound page after them decodes as usual.
    Recorder r;
    EXPECT_EQ(decodePageQUVT2(page(0, 5, entry), r), 1);
    EXPECT_EQ(r.values, (std::vector<Value>{{0, 6, 1}}));
}

TEST(PageExtendedHeader, ItemsOnlyWhileWholeAndEmptyArea)
{
    // A type 4 block of 20 bytes holds one whole flex item; the rest is passed over. An area of
    // n = 0 puts the entries right at 12.
    const auto p = page(kExt, 0, {
        0xE0, 0x00, 0x0C, 0x00,
        0x04, 0x00, 0x0A, 0x00,
        0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'u', 'n', 'i', 't', 's', '!',
        0xAA, 0xBB,
        0x01, 0x00, 0x80, 0x3F,
    });
    Recorder r;
    EXPECT_EQ(decodePageQUVN4(p, r), 1);
    ASSERT_EQ(r.flex.size(), 1u);
    EXPECT_EQ(r.flex[0].Name, QStringLiteral("ABCDEF"));
    EXPECT_EQ(r.flex[0].Unit, QStringLiteral("units!"));
    EXPECT_EQ(r.values, (std::vector<Value>{{1, 0, 1.0}}));

    Recorder empty;
    EXPECT_EQ(walkExtendedHeader(page(kExt, 0, {0xE0, 0x00, 0x00, 0x00}), TPageFamily::QUVT2, empty), 12);
    EXPECT_EQ(walkExtendedHeader(page(0, 0, {}), TPageFamily::QUVT2, empty), 8);
}

namespace {

struct ExactRecorder : TPageEntrySink {
    QJsonArray values;
    void rawValue(int channel, std::int64_t ticks, std::int16_t raw) override
    {
        values.append(QJsonArray{channel, qint64(QuvT2TicksToNs(ticks)), raw});
    }
    void floatValue(int channel, std::int64_t ticks, float value) override
    {
        values.append(QJsonArray{channel, qint64(QuvN4TicksToNs(ticks)), qint64(std::bit_cast<std::uint32_t>(value))});
    }
};

QString pagesTool()
{
    const QString root = qEnvironmentVariable("QUV_TEST_SOURCE_DIR");
    return (root.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..") : root)
         + QStringLiteral("/tests/tools/datafile_pages.py");
}

} // namespace

// Pages built by an independent Python generator, with exact integer times computed there.
TEST(PageDecoders, RandomPagesAgreeWithIndependentBuilder)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {pagesTool(), QStringLiteral("11"), QStringLiteral("300"), dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    for (const QString family : {QStringLiteral("t2"), QStringLiteral("n4")}) {
        SCOPED_TRACE(family.toStdString());
        QFile bin(dir.filePath(family + QStringLiteral(".bin")));
        QFile json(dir.filePath(family + QStringLiteral(".json")));
        ASSERT_TRUE(bin.open(QIODevice::ReadOnly) && json.open(QIODevice::ReadOnly));
        const QByteArray bytes = bin.readAll();
        const QJsonArray expected = QJsonDocument::fromJson(json.readAll()).array();
        ASSERT_EQ(bytes.size(), expected.size() * 1056);
        int abandoned = 0;
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const std::span<const std::uint8_t> page(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + i * 1056, 1056);
            ExactRecorder r;
            const int n = family == QLatin1String("t2") ? decodePageQUVT2(page, r) : decodePageQUVN4(page, r);
            if (expected[i].isString()) {
                EXPECT_EQ(n, -1);
                EXPECT_TRUE(r.values.isEmpty());
                ++abandoned;
                continue;
            }
            EXPECT_EQ(n, r.values.size());
            ASSERT_EQ(r.values, expected[i].toArray());
        }
        EXPECT_EQ(abandoned, 30);
    }
}

namespace {

class FlexController : public quv::TBaseController {
public:
    explicit FlexController(bool virtualCont) : TBaseController(virtualCont) {}
    void showStatus(int, const QString&) override {}
    void addDebugText(const QString&) override {}
    void addDebugText(const QStringList&) override {}
    void showDebugText(const QString&) override {}
    QString getDisplayName() const override { return QStringLiteral("N4 model"); }
    QString getDeviceName() const override { return QStringLiteral("Hall"); }
    quv::TBaseQUVRef getREF_QUV() const override { return &quv::newQUV<quv::TQUVN4>; }
    quv::TBaseFileWriterRef getREF_FileWriter() const override
    {
        return &quv::newBoundInstance<quv::TBaseFileWriter, quv::TFileWriter>;
    }
    quv::TQUVN4& live() const { return dynamic_cast<quv::TQUVN4&>(*QUV()); }
    quv::TFileWriter& writer() const { return dynamic_cast<quv::TFileWriter&>(*FileWriter()); }
};

} // namespace

// A flex sensor in the pages names this recording's channel the way the channel announces itself
// (name, then " Flex" and the sensor's serial number); the live channel, which the GUI reads
// meanwhile and the next recording is announced from, stays as it was.
TEST(PageQUVN4, FlexSensorNamesThisFileAndLeavesTheLiveChannel)
{
    auto controller = quv::TBaseController::create<FlexController>(false);
    auto ch = std::make_unique<quv::TChannelQUVN4>();
    ch->Info.sName = QStringLiteral("T0");
    ch->Info.sUnit = QStringLiteral("%");
    controller->live().Channels().add(std::move(ch));
    QTemporaryDir dir;
    controller->writer().StartSave(dir.path() + QLatin1Char('/'));
    controller->writer().AddChannel(0, QStringLiteral("T0"), QStringLiteral("%"));

    // Type 3 block (m 18): channel 0 (SN 12345, "Pt1", "°C") and channel 1, which the model lacks.
    const auto p = page(kExt, 0, {
        0xE0, 0x00, 0x14, 0x00,
        0x03, 0x00, 0x12, 0x00,
        0x00, 0x00, 0x39, 0x30, 0x00, 0x00, 'P', 't', '1', ' ', ' ', ' ', 176, 'C', ' ', ' ', ' ', ' ',
        0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 'X', ' ', ' ', ' ', ' ', ' ', 'V', ' ', ' ', ' ', ' ', ' ',
        0x00, 0x00, 0x80, 0x3F,
    });
    quv::TPageQUVN4 decoder(controller.get());
    decoder.setLink(0, p.data(), static_cast<std::int32_t>(p.size()));
    decoder.readData(0);
    controller->writer().FinishSave();

    const quv::TChannelQUV& live = controller->live().Channels()[0];
    EXPECT_EQ(live.Info.sName, QStringLiteral("T0"));
    EXPECT_EQ(live.Info.sUnit, QStringLiteral("%"));
    EXPECT_EQ(live.FlexChannelType, 0);
    EXPECT_EQ(live.FlexChannelSN, 0u);
    EXPECT_EQ(controller->live().Channels().Count(), 1);

    ASSERT_EQ(controller->ReadoutFileList().size(), 1);
    const quvtest::FileContents f = quvtest::readWithPython(controller->ReadoutFileList()[0]);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    ASSERT_EQ(f.channels.size(), 1u);
    EXPECT_EQ(f.channels[0].desc.at("ChDescName"), QStringLiteral("Pt1 Flex12345"));
    EXPECT_EQ(f.channels[0].desc.at("ChDescUnit"), QStringLiteral("°C"));
    ASSERT_EQ(f.channels[0].values.size(), 1u);
    EXPECT_EQ(f.channels[0].values[0].bits, 0x3F800000u);
}
