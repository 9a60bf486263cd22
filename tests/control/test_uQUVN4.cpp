// ctest-label: model control
#include "control/uQUVN4.h"
#include "core/uLangText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace quv;

namespace {

// ---------------------------------------------------------------------------------------------
// Capability rules: every rule at its threshold, just below and just above. Version words are
// written as the loggers send them (major byte, minor byte: 2.24 = 0x0218).

enum class Word { VER, VER_PC };

// One row per capability question. The loop below turns a row into three models, one version step
// below, at and above the threshold, so a row describes a single switch-over.
struct Rule {
    const char* name;
    // Filled from a pointer to a const member function; std::function calls it on the model passed
    // in, so queries of different names fit one table.
    std::function<bool(const TQUVN4&)> query;
    Word word;
    std::uint16_t threshold;
    // 2.24 with true here means 2.24 itself already has the feature; 1.8 with false means that 1.9
    // is the first version to have it.
    bool trueAtThreshold;   // "from" (at or above) rather than "above"
    bool trueAbove = true;  // False for the one "at most" rule
    // Some rules also depend on the module type or a configuration bit. Without the right value
    // here they would answer false on both sides of the threshold, and the version limit would go
    // untested: hasBleLimits needs type 1, hasExternalControl needs bit 0x0020.
    std::uint16_t keType = 0;
    std::uint16_t modulCfg = 0;
};

// Builds a model in which just one of the two version words is set. A query that reads the other
// word therefore does not follow the threshold and fails its row.
std::unique_ptr<TQUVN4> modelWith(Word word, std::uint16_t version, std::uint16_t keType = 0,
                                  std::uint16_t modulCfg = 0)
{
    auto m = std::make_unique<TQUVN4>();
    m->ID.MCLASS = 0x6617;
    (word == Word::VER ? m->ID.VER : m->ID.VER_PC) = version;
    m->KE_TYPE = keType;
    m->MODUL_CFG = modulCfg;
    return m;
}

TEST(QUVN4Capabilities, EveryRuleAtItsThreshold)
{
    const Rule rules[] = {
        {"areChannelsConfigurable", &TQUVN4::areChannelsConfigurable, Word::VER, 0x0108, true},
        {"isQuvNameAvaliable", &TQUVN4::isQuvNameAvaliable, Word::VER, 0x0101, false},
        {"hasUTC", &TQUVN4::hasUTC, Word::VER, 0x0108, false},
        {"isBLEConfigurable", &TQUVN4::isBLEConfigurable, Word::VER, 0x0108, false},
        {"hasLocalStart", &TQUVN4::hasLocalStart, Word::VER, 0x010A, false},
        {"hasSyncTime", &TQUVN4::hasSyncTime, Word::VER, 0x010C, false},
        {"isBLEBaseStationAvailable", &TQUVN4::isBLEBaseStationAvailable, Word::VER, 0x0110, false},
        {"isTaskOptionsAvailable", &TQUVN4::isTaskOptionsAvailable, Word::VER, 0x011A, false},
        {"hasKE", &TQUVN4::hasKE, Word::VER, 0x0150, true},
        {"hasKEState", &TQUVN4::hasKEState, Word::VER, 0x020A, false},
        {"hasLimits", &TQUVN4::hasLimits, Word::VER, 0x0218, true},
        {"hasRecordInfo", &TQUVN4::hasRecordInfo, Word::VER, 0x0218, true},
        {"hasExternalControl", &TQUVN4::hasExternalControl, Word::VER, 0x0218, true, true, 0, 0x0020},
        {"hasBleLimits", &TQUVN4::hasBleLimits, Word::VER, 0x0218, true, true, 1},
        {"hasWifiAutostartPOR", &TQUVN4::hasWifiAutostartPOR, Word::VER, 0x022A, false, true, 2},
        {"isFX2orFX3Available", &TQUVN4::isFX2orFX3Available, Word::VER, 0x0250, false},
        {"hasHiddenChannels", &TQUVN4::hasHiddenChannels, Word::VER_PC, 0x0110, false},
        {"hasFastFlexRate", &TQUVN4::hasFastFlexRate, Word::VER_PC, 0x021A, false},
        {"has8DisplayLines", &TQUVN4::has8DisplayLines, Word::VER_PC, 0x021A, true, false},
    };
    // The "at most" row traced: has8DisplayLines with 0x021A and trueAbove false expects true at
    // 2.25, true at 2.26 and false at 2.27.
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        // Below the threshold the answer has to be the opposite of the one above it, so the row
        // needs no third flag.
        const bool trueBelow = !r.trueAbove;
        // The version is one plain number, so subtracting 1 gives the previous minor version:
        // 0x0150 - 1 = 0x014F, from 1.80 to 1.79. A threshold with a minor byte of 0 would borrow
        // from the major byte. The temporary model lives until the end of the full expression,
        // long enough for the query.
        EXPECT_EQ(r.query(*modelWith(r.word, r.threshold - 1, r.keType, r.modulCfg)), trueBelow) << "below";
        EXPECT_EQ(r.query(*modelWith(r.word, r.threshold, r.keType, r.modulCfg)), r.trueAtThreshold) << "at";
        EXPECT_EQ(r.query(*modelWith(r.word, r.threshold + 1, r.keType, r.modulCfg)), r.trueAbove) << "above";
    }
}

// Checks how version, module type and configuration bits combine, where the table above moves the
// version alone. Each case states all eight answers, so a change to one rule that leaks into
// another shows up.
TEST(QUVN4Capabilities, ModuleTypeAndConfigurationBits)
{
    struct Case {
        const char* name;
        std::uint16_t ver;
        std::uint16_t keType;
        std::uint16_t modulCfg;
        // Expected answers, in the order of the checks in the loop. Below 1.80 the module type is
        // ignored and BLE is reported; from 1.80 on, BLE needs type 1 and WLAN needs type 2, and
        // type 0 gives neither although hasKE is true.
        bool ke, ble, wlan, keState, wlanHourly, bleLimits, extControl, sdCard;
    };
    // The cases sit on both sides of each limit. Bit 0x0020, the control input, counts only from
    // 2.24, while bit 0x0004, the SD card, counts even at 1.0. 0x0024 sets both at once.
    const Case cases[] = {
        {"1.79, no module type", 0x014F, 0, 0, false, true, false, false, false, false, false, false},
        {"1.79 ignores a WLAN type", 0x014F, 2, 0, false, true, false, false, false, false, false, false},
        {"1.80 WLAN", 0x0150, 2, 0, true, false, true, false, true, false, false, false},
        {"1.80 BLE", 0x0150, 1, 0, true, true, false, false, false, false, false, false},
        {"1.80 no module type", 0x0150, 0, 0, true, false, false, false, false, false, false, false},
        {"2.11 WLAN knows its state", 0x020B, 2, 0, true, false, true, true, true, false, false, false},
        {"2.24 BLE with limits", 0x0218, 1, 0, true, true, false, true, false, true, false, false},
        {"2.24 WLAN has no BLE limits", 0x0218, 2, 0, true, false, true, true, true, false, false, false},
        {"2.23 control input bit too early", 0x0217, 1, 0x0020, true, true, false, true, false, false, false,
         false},
        {"2.24 control input and SD card", 0x0218, 1, 0x0024, true, true, false, true, false, true, true, true},
        {"SD card bit on old firmware", 0x0100, 0, 0x0004, false, true, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr needs a name here because the reference below is used for the whole loop
        // body; a temporary would be destroyed at the end of its own statement.
        const auto owner = modelWith(Word::VER, c.ver, c.keType, c.modulCfg);
        const TQUVN4& m = *owner;
        EXPECT_EQ(m.hasKE(), c.ke);
        EXPECT_EQ(m.hasBLE(), c.ble);
        EXPECT_EQ(m.hasWLAN(), c.wlan);
        EXPECT_EQ(m.hasKEState(), c.keState);
        EXPECT_EQ(m.hasWLANTimeHourly(), c.wlanHourly);
        EXPECT_EQ(m.hasBleLimits(), c.bleLimits);
        EXPECT_EQ(m.hasExternalControl(), c.extControl);
        EXPECT_EQ(m.hasSDCard(), c.sdCard);
        // These two are expected to be false for every combination in the table, whatever the
        // version or module type.
        EXPECT_FALSE(m.hasPIN());
        EXPECT_FALSE(m.hasBleFIFO());
    }
    // The base's questions answer the same through the base.
    const auto wlan = modelWith(Word::VER, 0x0218, 2, 0x0020);
    // Calling through a base reference shows that the model's answers are reached by virtual
    // dispatch. A method that merely hid the base's one would pass the table above and fail here.
    const TBaseQUV& base = *wlan;
    EXPECT_TRUE(base.hasWLAN());
    EXPECT_TRUE(base.hasExternalControl());
    EXPECT_TRUE(base.hasRecordInfo());
}

// ---------------------------------------------------------------------------------------------
TEST(QUVN4Texts, WLANModuleState)
{
    // A row sets the three raw fields of the WLAN state and gives both results derived from them,
    // the display text and the activity number.
    struct Case {
        int language;
        std::uint8_t modul_state;
        // Looked at only when modul_state is 2: with modul_state 1 the bits 0x00E0 still read as
        // scanning, and with 0 as inactive. Where several bits are set the more advanced state
        // wins, so 0x00C0 is ready although it contains the connected bit 0x0040.
        std::uint16_t state;
        // Appended after the state word, which is padded to 11 characters so that the numbers line
        // up. -128 stands for no reading: the padding stays and the number is left out, while -127
        // is still printed. The scanning text takes no number.
        std::int16_t rssi;
        const char* text;
        // 1 for modul_state 1 and 2, and 2 for the others, including the unknown value 9. The
        // state bits do not influence it.
        int active;
    };
    // Under the German interface the state words are German, padded alike.
    const Case cases[] = {
        {langEnglish, 2, 0x00C0, -60, "ready      -60", 1},
        {langEnglish, 2, 0x0040, -70, "connected  -70", 1},
        {langEnglish, 2, 0x0020, -127, "joined     -127", 1},
        {langEnglish, 2, 0x0020, -128, "joined     ", 1},
        {langEnglish, 2, 0x0000, -60, "scanning  ", 1},
        {langEnglish, 1, 0x00E0, -60, "scanning  ", 1},
        {langEnglish, 3, 0, 0, "retry", 2},
        {langEnglish, 4, 0, 0, "get version", 2},
        {langEnglish, 0, 0x00E0, -60, "inactive", 2},
        {langEnglish, 9, 0, 0, "inactive", 2},
        {langGerman, 2, 0x00C0, -60, "Bereit     -60", 1},
        {langGerman, 2, 0x0040, -70, "Verbunden  -70", 1},
        {langGerman, 1, 0x00E0, -60, "Suche     ", 1},
        {langGerman, 0, 0, 0, "Inaktiv", 2},
    };
    for (const Case& c : cases) {
        // The language is shared state, not part of the object, so it has to be set before the
        // text is asked for.
        SetLanguage(c.language);
        TKEWLANstateQUVN4 s;
        s.modul_state = c.modul_state;
        s.state = c.state;
        s.rssi = c.rssi;
        EXPECT_EQ(s.getModulStateStr(), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(s.getModulStateInt(), c.active) << c.text;
    }
    // Puts the shared language back for whatever runs later in this process. The checks in the
    // loop are EXPECT, not ASSERT, so a failing row cannot skip this line.
    SetLanguage(langEnglish);

    TKEWLANstateQUVN4 s;
    // The code text has a lower-case prefix and four upper-case hex digits with leading zeros.
    // 0x00C0 tests the padding and 0xABCD the letter case.
    s.state = 0x00C0;
    EXPECT_EQ(s.getModulStateCodeStr(), "0x00C0");
    s.state = 0xABCD;
    EXPECT_EQ(s.getModulStateCodeStr(), "0xABCD");

    // The number in brackets comes first for known and unknown codes alike. Codes 29 and 40 have
    // no text of their own and keep the blank after the bracket.
    const std::pair<std::uint8_t, const char*> results[] = {
        {0, "[0] ?"}, {20, "[20] ersion"}, {26, "[26] Wrong key"}, {28, "[28] No IP assigned"},
        {29, "[29] "}, {40, "[40] "}};
    for (const auto& [code, text] : results) {
        s.modul_error_code = code;
        EXPECT_EQ(s.getModulResultStr(), QString::fromLatin1(text));
    }
}

TEST(QUVN4Texts, BLEModuleState)
{
    // Here a single field drives both the text and the activity number, unlike the WLAN state with
    // its separate bits.
    struct Case {
        std::uint8_t state;
        const char* text;
        int active;
    };
    // States 2, 3 and 5 count as active. 4 lies between them but is treated like 0, so a range
    // check from 2 to 5 would be wrong. The trailing blank of the inactive text is part of what is
    // compared.
    const Case cases[] = {{2, "Advertising", 1}, {3, "Connected", 1}, {5, "Closing", 1},
                          {0, "Inactive ", 2},   {4, "Inactive ", 2}};
    for (const Case& c : cases) {
        TKEBLEstateQUVN4 s;
        s.state = c.state;
        EXPECT_EQ(s.getStateStr(), QString::fromLatin1(c.text));
        EXPECT_EQ(s.getStateInt(), c.active);
    }
    TKEBLEstateQUVN4 s;
    s.state = 3;
    s.state2 = 17;
    // 513 is 0x0201; the expected text shows that the word is printed as one decimal number and
    // not split into bytes.
    s.modul_state = 513;
    EXPECT_EQ(s.getStateCodeStr(), "3 : 17");
    EXPECT_EQ(s.getModulStateStr(), "513");
}

// getKEState chooses its source by KE_TYPE: 2 takes the WLAN state, 1 the BLE state, and 0 gives
// 0.
TEST(QUVN4Texts, ModuleStateFollowsTheModuleType)
{
    const auto owner = modelWith(Word::VER, 0x0218, 2, 0);
    TQUVN4& m = *owner;
    // The two states are set so that they answer differently, 1 for WLAN and 2 for BLE. With equal
    // answers a wrong choice of source would go unnoticed.
    m.KEWLANstate().modul_state = 2;
    m.KEBLEstate().state = 0;
    EXPECT_EQ(m.getKEState(), 1);  // the WLAN state, not the BLE state
    m.KE_TYPE = 1;
    EXPECT_EQ(m.getKEState(), 2);  // now the BLE state
    m.KE_TYPE = 0;
    EXPECT_EQ(m.getKEState(), 0);  // a module of no known type
}

// BLE_IF decides how BLE_VER is read. With 15 the word 7 becomes "0.7"; with 1 the word 0x0105 is
// split into major byte 1 and a two-digit minor byte, giving "1.05". Read the second way, 7 would
// have been "0.07".
TEST(QUVN4Texts, BLEVersion)
{
    TQUVN4 m;
    m.BLE_VER = 7;
    m.BLE_IF = 15;
    EXPECT_EQ(m.getBLEVersionStr(), "0.7");
    m.BLE_IF = 1;
    m.BLE_VER = 0x0105;
    EXPECT_EQ(m.getBLEVersionStr(), "1.05");
}

// For a flex channel the serial number is cut out of the stored name and " Flex" plus the number
// is put at the end. The stored name itself is not changed.
TEST(QUVN4Texts, FlexChannelIsNamedAfterItsSensor)
{
    TChannelQUVN4 ch;
    ch.Info.sName = "T 12345";
    ch.Info.sUnit = "°C";
    ch.FlexChannelSN = 12345;
    EXPECT_EQ(ch.getName(), "T 12345");  // a fixed channel keeps its name
    // Both flex types rename alike. "T 12345" without the number leaves "T " with its blank, and "
    // Flex12345" brings another, hence the two blanks in the expected name.
    for (const std::uint8_t type : {1, 2}) {
        ch.FlexChannelType = type;
        EXPECT_EQ(ch.getName(), "T  Flex12345");
    }
    // Each occurrence of the number is removed, not just the first or the last: "12345rH12345"
    // leaves "rH".
    ch.Info.sName = "12345rH12345";
    EXPECT_EQ(ch.getName(), "rH Flex12345");
    EXPECT_EQ(ch.GetUnit(), "°C");
}

// The percentage is the free part of the memory. Before 2.24 it is worked out from the page
// position in a ring of 8192 pages; from 2.24 on it is 100 minus the reported fill.
TEST(QUVN4Texts, MemoryCapacity)
{
    struct Case {
        const char* name;
        std::uint16_t ver;
        std::uint16_t state;
        std::uint8_t recCtrl;
        std::uint16_t recPage;
        std::uint8_t recCap;
        const char* text;
    };
    // Page 4096 leaves (8192 - 4096) / 8192 = 50%, and page 8191 leaves one page, which is cut to
    // 0%. Before 2.24, state 1 or recording mode 1 gives 100% whatever the page. The 2.24 row sets
    // both and still expects 100 - 37 = 63%, so the reported fill goes first. A fill of 250 or
    // page 9000 would come out negative and is held at 0%.
    const Case cases[] = {
        {"half the ring", 0x0200, 0, 0, 4096, 0, "50%"},
        {"last page", 0x0200, 0, 0, 8191, 0, "0%"},
        {"page 0 is the whole ring", 0x0200, 0, 0, 0, 0, "100%"},
        {"state full", 0x0200, 1, 0, 4096, 0, "100%"},
        {"recording mode 1", 0x0200, 0, 1, 4096, 0, "100%"},
        {"recording mode 2 counts pages", 0x0200, 0, 2, 4096, 0, "50%"},
        {"2.24 reports its fill", 0x0218, 1, 1, 4096, 37, "63%"},
        {"2.24 with a fill beyond the memory", 0x0218, 0, 0, 4096, 250, "0%"},
        {"2.23 does not", 0x0217, 0, 0, 4096, 37, "50%"},
        {"page outside the ring", 0x0200, 0, 0, 9000, 0, "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = modelWith(Word::VER, c.ver);
        TQUVN4& m = *owner;
        m.STATE = c.state;
        m.REC_CTRL = c.recCtrl;
        m.REC_PAGE = c.recPage;
        m.REC_CAP = c.recCap;
        EXPECT_EQ(m.getMemoryCapacity(), QString::fromLatin1(c.text));
    }
}

// The text depends on the device class in ID.MCLASS; a class that this model does not know yields
// "?" and not an empty text.
TEST(QUVN4Texts, TypeText)
{
    TQUVN4 m;
    m.ID.MCLASS = 0x6617;
    EXPECT_EQ(m.getTypeStr(), "QUVN4B");
    m.ID.MCLASS = 0x6601;
    EXPECT_EQ(m.getTypeStr(), "?");
}

// ---------------------------------------------------------------------------------------------
// A model with something in every list and every field group.
void fill(TQUVN4& m)
{
    m.ID = {0x6617, 0x0218, 0x021B};
    m.SN = 4711;
    m.QUVNAME = "Cold room";
    // Values differ by index (Cfg 1, 2, 3 and limits 0, 10, 20), so items that are lost, doubled
    // or out of order can be told apart. Channels and limits are added in step, three of each.
    for (int i = 0; i < 3; ++i) {
        auto* ch = m.Channels().addNew<TChannelQUVN4>();
        ch->Enabled = true;
        // Channels 0 and 1 are recorded and 2 is not. The prediction test counts on task 0 having
        // exactly two recorded channels, so changing this changes its hand-computed figures.
        ch->RecActive = i != 2;
        ch->MTaskNo = 0;
        ch->Info.sName = QStringLiteral("ch%1").arg(i);
        ch->Cfg = static_cast<std::uint8_t>(i + 1);
        ch->DispInfo.dGain = 1.5f;
        m.Limits().addNew<TQuvChannelLimit>()->limit_L1 = 10.0 * i;
    }
    auto* task = m.Tasks().addNew<TMTaskQUVN4>();
    task->ID = 4;
    // In ticks of 1/1024 s, so this task measures once a second.
    task->MeasRate = 1024;
    task->addChannel(0);
    task->addChannel(1);
    m.STATE = 2;
    m.REC_CTRL = 3;
    m.REC_PAGE = 100;
    m.REC_CAP = 12;
    m.RTC_OFFSET = -4;
    m.sLogoFile = "logo.bmp";
    m.ViewCfg = 0x0101;
    m.ViewTableList().addNew()->channel = 2;
    auto* g = m.ViewGraphicList1().addNew();
    g->channel = 1;
    g->color = 5;
    // These four belong to the list itself and not to an item. A copy that only walks through the
    // items would lose them.
    m.ViewGraphicList1().ymin = -20.5f;
    m.ViewGraphicList1().ystep = 2.5f;
    m.ViewGraphicList1().yfmt = 1;
    m.ViewGraphicList1().penwidth = 3;
    m.ViewGraphicList2().addNew()->channel = 0;
    m.BLE_CFG = 0x13;
    m.BLE_PWD = "1234";
    m.KEBLEstate().state = 3;
    m.WLAN_CFG = 0x21;
    m.WLAN_TIME_TO2 = 0x1730;
    m.WLAN_CFG_SSID = "net";
    m.WLAN_CFG_PWD = "secret-key";
    m.WLAN_CFG_HOST = "host.example";
    m.WLAN_CFG_PWD_WRITE = true;
    // Set to true on purpose: the copy test expects this flag to stay behind while its neighbour
    // WLAN_CFG_PWD_WRITE is carried over.
    m.WLAN_CFG_PWD63 = true;
    m.KEWLANstate().rssi = -61;
}

// First checks that the values arrive, then changes the copy and looks at the source again. The
// second half catches lists or state objects that both models would share.
TEST(QUVN4Copy, CopyIsDeepAndWhole)
{
    TQUVN4 source;
    fill(source);
    const std::unique_ptr<TBaseQUV> made = source.createCopy();
    // createCopy hands back a base pointer owned by the unique_ptr. The cast checks that the real
    // class survived, and the ASSERT after it ends the test before a null pointer is used.
    auto* copy = dynamic_cast<TQUVN4*>(made.get());
    ASSERT_NE(copy, nullptr);

    EXPECT_EQ(copy->SN, 4711u);
    EXPECT_EQ(copy->QUVNAME, "Cold room");
    // A count that is indexed afterwards is checked with ASSERT, because going on with a short
    // list would read past its end.
    ASSERT_EQ(copy->Channels().Count(), 3);
    auto* ch = dynamic_cast<TChannelQUVN4*>(copy->Channels().getItem(1));
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->Cfg, 2);
    EXPECT_EQ(ch->DispInfo.dGain, 1.5f);
    auto* task = dynamic_cast<TMTaskQUVN4*>(copy->Tasks().getItem(0));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->MeasRate, 1024u);
    EXPECT_EQ(task->ChannelCount(), 2);
    ASSERT_EQ(copy->Limits().Count(), 3);
    EXPECT_EQ(copy->Limits()[2].limit_L1, 20.0);
    EXPECT_EQ(copy->RTC_OFFSET, -4);
    EXPECT_EQ(copy->sLogoFile, "logo.bmp");
    ASSERT_EQ(copy->ViewTableList().Count(), 1);
    EXPECT_EQ(copy->ViewTableList()[0].channel, 2);
    ASSERT_EQ(copy->ViewGraphicList1().Count(), 1);
    EXPECT_EQ(copy->ViewGraphicList1()[0].color, 5);
    EXPECT_EQ(copy->ViewGraphicList1().ymin, -20.5f);
    EXPECT_EQ(copy->ViewGraphicList1().ystep, 2.5f);
    EXPECT_EQ(copy->ViewGraphicList1().yfmt, 1);
    EXPECT_EQ(copy->ViewGraphicList1().penwidth, 3);
    EXPECT_EQ(copy->ViewGraphicList2().Count(), 1);
    EXPECT_EQ(copy->BLE_PWD, "1234");
    EXPECT_EQ(copy->KEBLEstate().state, 3);
    EXPECT_EQ(copy->WLAN_TIME_TO2, 0x1730);
    EXPECT_EQ(copy->WLAN_CFG_PWD, "secret-key");
    EXPECT_EQ(copy->WLAN_CFG_HOST, "host.example");
    EXPECT_TRUE(copy->WLAN_CFG_PWD_WRITE);
    EXPECT_EQ(copy->KEWLANstate().rssi, -61);
    EXPECT_FALSE(copy->WLAN_CFG_PWD63);  // each copy keeps its own

    // Changing the copy reaches nothing of the source.
    ch->Info.sName = "changed";
    // Each change from here to the end of the block has a matching check on the source below. They
    // cover item fields, list length, list settings, clearing a list and the two state objects.
    task->MeasRate = 1;
    copy->Limits()[0].rec_condition = 7;
    copy->Limits().addNew<TQuvChannelLimit>();
    copy->ViewTableList()[0].channel = 9;
    copy->ViewGraphicList1()[0].color = 9;
    copy->ViewGraphicList1().ymin = 99;
    copy->ViewGraphicList2().clear();
    copy->KEWLANstate().rssi = 0;
    copy->KEBLEstate().state = 0;
    EXPECT_EQ(source.Channels()[1].Info.sName, "ch1");
    // The list returns its items as the base class; the cast is valid because fill adds only
    // TMTaskQUVN4 objects.
    EXPECT_EQ(static_cast<TMTaskQUVN4&>(source.Tasks()[0]).MeasRate, 1024u);
    EXPECT_EQ(source.Limits()[0].rec_condition, 0);
    EXPECT_EQ(source.Limits().Count(), 3);
    EXPECT_EQ(source.ViewTableList()[0].channel, 2);
    EXPECT_EQ(source.ViewGraphicList1()[0].color, 5);
    EXPECT_EQ(source.ViewGraphicList1().ymin, -20.5f);
    EXPECT_EQ(source.ViewGraphicList2().Count(), 1);
    EXPECT_EQ(source.KEWLANstate().rssi, -61);
    EXPECT_EQ(source.KEBLEstate().state, 3);
}

// Both models start out filled, so a copy that appended would end with 6 channels and 3 table
// entries. The extra table entry also shows that surplus items in the target are dropped.
TEST(QUVN4Copy, CopyOntoAFilledModelReplacesItsLists)
{
    TQUVN4 source;
    fill(source);
    TQUVN4 target;
    fill(target);
    target.ViewTableList().addNew()->channel = 7;
    target.copyFrom(source);
    EXPECT_EQ(target.Channels().Count(), 3);
    EXPECT_EQ(target.Limits().Count(), 3);
    EXPECT_EQ(target.ViewTableList().Count(), 1);
    EXPECT_EQ(target.Tasks()[0].ChannelCount(), 2);
}

// The copy methods take base references, so the compiler accepts a mixed pair and the mismatch is
// found at run time. It has to be reported by an exception, and in both directions.
TEST(QUVN4Copy, OnlyFromTheSameFamily)
{
    TQUVN4 n4;
    TQUVT2 t2;
    EXPECT_THROW(n4.copyFrom(t2), std::bad_cast);
    EXPECT_THROW(t2.copyFrom(n4), std::bad_cast);
    EXPECT_THROW(n4.copyRecState(t2), std::bad_cast);
    // The families' channels and tasks share their fields, but not their classes.
    TChannelQUVN4 n4Channel;
    TChannelQUVT2 t2Channel;
    EXPECT_THROW(n4Channel.copyFrom(t2Channel), std::bad_cast);
    EXPECT_THROW(t2Channel.copyFrom(n4Channel), std::bad_cast);
    TMTaskQUVN4 n4Task;
    TMTaskQUVT2 t2Task;
    EXPECT_THROW(n4Task.copyFrom(t2Task), std::bad_cast);
    EXPECT_THROW(t2Task.copyFrom(n4Task), std::bad_cast);
}

// copyRecState moves only the recording fields. STATE (2 in the source, 9 here) and the name
// differ beforehand, so a copy that took too much would be seen.
TEST(QUVN4Copy, RecordingStateOnly)
{
    TQUVN4 source;
    fill(source);
    TQUVN4 stored;
    stored.QUVNAME = "kept";
    stored.STATE = 9;
    stored.copyRecState(source);
    EXPECT_EQ(stored.REC_CTRL, 3);
    EXPECT_EQ(stored.REC_PAGE, 100);
    EXPECT_EQ(stored.REC_CAP, 12);
    EXPECT_EQ(stored.STATE, 9);
    EXPECT_EQ(stored.QUVNAME, "kept");
    EXPECT_EQ(stored.Channels().Count(), 0);
}

// ---------------------------------------------------------------------------------------------
TEST(QUVN4Prediction, HandComputedValues)
{
    TQUVN4 empty;
    int code = 0;
    // The first argument selects the result: 0 is the running time, 1e6 divided by the current in
    // µA, so 30 µA alone gives about 33333 hours. 1 is the time until the memory is full.
    EXPECT_DOUBLE_EQ(empty.calculatePredictionTime(0, code), 1000.0 * 1000.0 / 30.0);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(empty.calculatePredictionTime(1, code), 0.0);
    EXPECT_EQ(code, 1);
    EXPECT_DOUBLE_EQ(empty.calculatePredictionTime(2, code), 0.0);
    // An unknown selector returns 0 and reports -3 through the second argument. An empty model is
    // no error: its memory time is also 0 but the code is 1, so callers have to look at the code.
    EXPECT_EQ(code, -3);

    // Task type 4 every second (1024 ticks) with two recorded channels: the task draws
    // (150*10 + 2*990)/1000 = 3.48 µA and fills a page of 1056 bytes at 8 B/s in 132 s, which
    // adds 600000/132000 µA.
    TQUVN4 m;
    fill(m);
    // 30 is the base current; with 3.48 and 4.545 it makes about 38.03 µA, or some 26298 hours.
    const double current = 30 + 3.48 + 600000.0 / 132000.0;
    EXPECT_NEAR(m.calculatePredictionTime(0, code), 1e6 / current, 1e-6);
    EXPECT_EQ(code, 1);
    // One page takes 132000 ms, which is 0.03667 hours; over 8192 pages that makes about 300.4
    // hours.
    EXPECT_NEAR(m.calculatePredictionTime(1, code), 132000.0 / 3600000.0 * 8192, 1e-9);

    // Nothing recorded: the current between measurements, and no memory use.
    for (int i = 0; i < m.Channels().Count(); ++i)
        m.Channels()[i].RecActive = false;
    // The task still measures, which adds 2 µA to the base of 30 and gives 31250 hours. With no
    // bytes written the fill time is reported as 0, not as an endless time.
    EXPECT_NEAR(m.calculatePredictionTime(0, code), 1e6 / 32.0, 1e-9);
    EXPECT_DOUBLE_EQ(m.calculatePredictionTime(1, code), 0.0);
}

// isRecActive and setRecActive take the index of a task, not of a channel, and work on the
// channels which that task lists.
TEST(QUVN4Tasks, RecordedChannelsOfATask)
{
    TQUVN4 m;
    fill(m);
    auto* second = m.Tasks().addNew<TMTaskQUVN4>();
    second->addChannel(2);
    // A number outside the channel list has to be skipped both when asking and when setting, while
    // channel 2 of the same task is still handled.
    second->addChannel(40);  // a channel number the model does not have
    EXPECT_TRUE(m.isRecActive(0));
    // False because channel 2, the only existing channel of this task, is not recorded. The two
    // checks after it use task indexes outside the list, which also answer false.
    EXPECT_FALSE(m.isRecActive(1));
    EXPECT_FALSE(m.isRecActive(5));
    EXPECT_FALSE(m.isRecActive(-1));
    m.setRecActive(1, true);
    EXPECT_TRUE(m.Channels()[2].RecActive);
    m.setRecActive(5, false);  // nothing happens
    // Switches off both channels of the first task, not only its first one.
    m.setRecActive(0, false);
    EXPECT_FALSE(m.Channels()[0].RecActive);
    EXPECT_FALSE(m.Channels()[1].RecActive);

    TMTaskQUVN4 task;
    // A new task has no measuring rate, so time and data rate must both come out as 0 without a
    // division by zero. With 512 ticks the time is 512 / 1024 = 0.5 s.
    EXPECT_EQ(task.getMeasureTime_s(), 0.0);
    EXPECT_EQ(task.calculateBytesPerSeconds(m), 0.0);
    task.MeasRate = 512;
    EXPECT_EQ(task.getMeasureTime_s(), 0.5);
    EXPECT_FALSE(task.isHidden());
    task.task_config = 1;  // the first family's hidden bit means nothing here
    EXPECT_FALSE(task.isHidden());

    task.setFastPeak(true);
    EXPECT_EQ(task.Options, 0u);  // not available
    // Bit 0x0100 marks fast peak as available. Without it setFastPeak leaves Options untouched, so
    // the order matters: this bit first, then the call.
    task.reg_config = 0x0100;
    task.setFastPeak(true);
    EXPECT_TRUE(task.isFastPeakActive());
    task.setFastPeak(false);
    EXPECT_FALSE(task.isFastPeakActive());
}

// ---------------------------------------------------------------------------------------------
TEST(QUVN4Json, ItemsRoundTripWithTheirFamilyFields)
{
    TQUVN4 m;
    fill(m);
    const QString channels = m.Channels().SerializeList();
    const QString tasks = m.Tasks().SerializeList();

    TQUVN4 other;
    // The receiving lists get their items beforehand, of this family's classes and in the same
    // number. The static_casts further down rely on those classes.
    for (int i = 0; i < 3; ++i)
        other.Channels().addNew<TChannelQUVN4>();
    other.Tasks().addNew<TMTaskQUVN4>();
    other.Channels().DeserializeList(channels);
    other.Tasks().DeserializeList(tasks);
    const auto& ch = static_cast<const TChannelQUVN4&>(other.Channels()[1]);
    EXPECT_EQ(ch.Cfg, 2);
    EXPECT_EQ(ch.DispInfo.dGain, 1.5f);
    EXPECT_EQ(ch.Info.sName, "ch1");
    EXPECT_EQ(static_cast<const TMTaskQUVN4&>(other.Tasks()[0]).MeasRate, 1024u);

    // Base fields first, then the family's, in declaration order.
    const QString item = m.Channels()[0].SerializeItem();
    // The names are searched with their quotes, so that a key is not found inside a longer one.
    // "Enabled" and "Cal" come from the base, the other three from the family.
    const QStringList order{"\"Enabled\"", "\"Cal\"", "\"Cfg\"", "\"RecRateH\"", "\"DispInfo\""};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(item.indexOf(order[i - 1]), item.indexOf(order[i])) << order[i].toStdString();
}

// ymin and the other settings of the list are filled but must not appear in its text; only the
// items are written.
TEST(QUVN4Json, GraphicListTextHoldsOnlyItsItems)
{
    TQUVN4 m;
    fill(m);
    const QString text = m.ViewGraphicList1().SerializeList();
    EXPECT_FALSE(text.contains("ymin"));
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 1);
    // The array holds each item as a string that contains JSON of its own, so a second parse is
    // needed to reach the fields.
    const QJsonObject item = QJsonDocument::fromJson(doc.array()[0].toString().toUtf8()).object();
    // QJsonObject returns its keys sorted, so this compares the exact set of fields and not the
    // order in which they were written.
    EXPECT_EQ(item.keys(), (QStringList{"channel", "color"}));
    EXPECT_EQ(item["color"].toInt(), 5);
}

// The default is shared by the whole process. The last line restores it, so that tests running
// later do not see the changed value.
TEST(QUVN4Settings, DefaultBLEPasswordIsSettable)
{
    EXPECT_EQ(DefaultBLEPassword(), "9517");
    setDefaultBLEPassword("0000");
    EXPECT_EQ(DefaultBLEPassword(), "0000");
    setDefaultBLEPassword("9517");
}

} // namespace
