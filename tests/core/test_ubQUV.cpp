// ctest-label: model
#include "support/ModelJsonCheck.h"
#include "core/ubQUV.h"

#include "core/uLangText.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

using namespace quv;
using quvtest::pythonCheck;

namespace {

// The returned pointer refers to the item held by the model's list, so callers can set further
// fields but must not delete it.
TChannelQUV* addChannel(TQUV& model, float gain, float ofs)
{
    TChannelQUV* ch = model.Channels().addNew();
    ch->Info.dGain = gain;
    ch->Info.dOfs = ofs;
    return ch;
}

// A model class of its own, for copies across classes.
class TOtherQUV : public TQUV {
public:
    // copyFrom raises std::bad_cast for a different model class, so the copy has to be created as
    // this very class before it is filled.
    std::unique_ptr<TBaseQUV> createCopy() const override
    {
        auto copy = std::make_unique<TOtherQUV>();
        copy->copyFrom(*this);
        return copy;
    }
};

} // namespace

TEST(Model, CalcRecordedValueAtTheChannelBounds)
{
    TQUV model;
    addChannel(model, 1, 0);
    addChannel(model, 2, 1);
    addChannel(model, 0.5f, -10);
    EXPECT_FLOAT_EQ(model.calcRecordedValue(2, -3), -11.5f);  // the last channel scales
    EXPECT_FLOAT_EQ(model.calcRecordedValue(1, 32767), 65535.0f);
    EXPECT_FLOAT_EQ(model.calcRecordedValue(0, -32768), -32768.0f);
    // Channel numbers outside the list give 0 instead of raising. 3 is the first one past the end,
    // and the model without channels below has no valid number at all.
    for (const int ch : {3, 4, -1, std::numeric_limits<int>::min()})
        EXPECT_EQ(model.calcRecordedValue(ch, 100), 0.0f) << ch;
    EXPECT_EQ(TQUV().calcRecordedValue(0, 100), 0.0f);
}

TEST(Model, ScalingRoundsOnceFromDouble)
{
    TChannelQUV ch;
    ch.Info.dGain = 0.1f;
    ch.Info.dOfs = 0.2f;
    // 0.1f * 12345 in single precision first would differ in the last bit.
    const double exact = static_cast<double>(0.1f) * 12345 + static_cast<double>(0.2f);
    EXPECT_EQ(ch.CalcRecordedValue(12345), static_cast<float>(exact));
}

TEST(Model, BaseCapabilities)
{
    TQUV model;
    EXPECT_FALSE(model.getRecordActive() || model.hasRecordInfo() || model.hasPIN() || model.hasKE() ||
                 model.hasBLE() || model.hasWLAN() || model.hasSDCard() || model.hasExternalControl() ||
                 model.isKnownVersion(0x6601, 0x0600));
    EXPECT_EQ(model.getQUVCFGTime(), "?");
    EXPECT_EQ(model.getTypeStr(), "?");
    EXPECT_EQ(model.getMemoryCapacity(), "TO-DO%");
    EXPECT_EQ(model.getBatteryCapacity(), 1000);
    // Starts at 0 so that the -1 checked below must have been set by the call.
    int error = 0;
    EXPECT_EQ(model.calculatePredictionTime(0, error), 0.0);
    EXPECT_EQ(error, -1);

    struct Case { std::uint16_t ver; bool cfgTime, cfgTime2; };
    // The minor number counts as a whole number and not as a decimal fraction: 5 lies below 45,
    // and 46 is the first to have the second feature.
    const Case cases[] = {{MakeID(2, 4), false, false}, {MakeID(2, 5), true, false},
                          {MakeID(2, 45), true, false}, {MakeID(2, 46), true, true}};
    for (const Case& c : cases) {
        model.ID.VER = c.ver;
        EXPECT_EQ(model.hasCfgTime(), c.cfgTime) << c.ver;
        EXPECT_EQ(model.hasCfgTime2(), c.cfgTime2) << c.ver;
    }
}

TEST(Model, EmptyStringsOfErasedMemory)
{
    const TQUV model;
    // One character 0x00FF anywhere in the text is enough to make it count as empty, whereas a
    // string of length zero does not.
    EXPECT_TRUE(model.isEmptyString(QString(3, QChar(0x00FF))));
    EXPECT_TRUE(model.isEmptyString(QStringLiteral("Name\u00FF")));
    EXPECT_TRUE(model.isEmptyString(QStringLiteral("\u00FFName")));
    EXPECT_FALSE(model.isEmptyString(QString()));
    EXPECT_FALSE(model.isEmptyString(QStringLiteral("y\u0178")));  // capital Y with diaeresis differs
}

TEST(Model, LimitTexts)
{
    // The three condition texts have different ranges: 6 is unknown for alarms but valid for
    // recording, and 4 is already too high for BLE. Numbers out of range give an empty text and do
    // not raise.
    EXPECT_EQ(TQUV::getLimitAlarmConditionText(0), "off");
    EXPECT_EQ(TQUV::getLimitAlarmConditionText(5), "start > T1, stop < T2");
    EXPECT_EQ(TQUV::getLimitAlarmConditionText(6), "");
    EXPECT_EQ(TQUV::getLimitRecConditionText(0), "always");
    EXPECT_EQ(TQUV::getLimitRecConditionText(2), "> T2");
    EXPECT_EQ(TQUV::getLimitRecConditionText(3), TQUV::getLimitAlarmConditionText(3));
    EXPECT_EQ(TQUV::getLimitRecConditionText(6), "threshold of another channel ");
    EXPECT_EQ(TQUV::getLimitRecConditionText(7), "never");
    EXPECT_EQ(TQUV::getLimitRecConditionText(8), "");
    EXPECT_EQ(TQUV::getLimitRecConditionText(-1), "");
    EXPECT_EQ(TQUV::getLimitBleConditionText(2), "like recording");
    EXPECT_EQ(TQUV::getLimitBleConditionText(3), "always");
    EXPECT_EQ(TQUV::getLimitBleConditionText(4), "");
    EXPECT_EQ(TQUV::getLimitOnOffText(true), "yes");

    SetLanguage(langGerman);
    EXPECT_EQ(TQUV::getLimitAlarmConditionText(5), "Start > S1, Stopp < S2");
    EXPECT_EQ(TQUV::getLimitBleConditionText(1), "wie Alarm");
    EXPECT_EQ(TQUV::getLimitOnOffText(false), "nein");
    // The language is a global setting, so it has to be put back or later tests in the same
    // process would get German texts.
    SetLanguage(langEnglish);
}

TEST(Model, TaskChannelsAndLookup)
{
    TMTaskListQUV tasks;
    tasks.addNew()->ID = 4;
    tasks.addNew()->ID = 29;
    tasks.addNew()->ID = 4;
    // The lookup returns the index and not the ID. With ID 4 present twice the first one wins, and
    // a missing ID gives -1.
    EXPECT_EQ(tasks.findTaskID(4), 0);
    EXPECT_EQ(tasks.findTaskID(29), 1);
    EXPECT_EQ(tasks.findTaskID(1), -1);

    TMTaskQUV& task = *tasks.getItem(1);
    task.addChannel(3);
    task.addChannel(0);
    EXPECT_EQ(task.ChannelCount(), 2);
    // getChannel takes a position in the task's own list and returns the channel number stored
    // there: channels 3 and 0 were added, so position 1 holds 0. A bad position raises, unlike a
    // failed findTaskID.
    EXPECT_EQ(task.getChannel(1), 0);
    EXPECT_THROW(task.getChannel(2), std::out_of_range);
    EXPECT_THROW(task.getChannel(-1), std::out_of_range);
    EXPECT_EQ(task.getMeasureTime_s(), 1.0);
    EXPECT_FALSE(task.isHidden());
}

TEST(Model, ChannelMaskBits)
{
    // 0xF5 is 1111 0101. Only the low four bits count, for current, min, max and avg from bit 0
    // upwards, so current and max are set and the way back gives 0x05. Min and avg together make 2
    // + 8 = 0x0A.
    const TSetQuvChannelMask mask = TChannelQUV::ByteToMask(0xF5);
    EXPECT_TRUE(mask.contains(tcmCurrent));
    EXPECT_FALSE(mask.contains(tcmMin));
    EXPECT_TRUE(mask.contains(tcmMax));
    EXPECT_FALSE(mask.contains(tcmAvg));
    EXPECT_EQ(TChannelQUV::MaskToByte(mask), 0x05);
    EXPECT_EQ(TChannelQUV::MaskToByte({tcmMin, tcmAvg}), 0x0A);
}

// ---------------------------------------------------------------------------------------------
TEST(ModelJson, ChannelAndTaskListsReadByPython)
{
    TQUV model;
    TChannelQUV* a = addChannel(model, 0.5f, -1);
    a->Enabled = true;
    a->MTaskNo = 0;
    // Above the largest signed 32-bit number, so writing it as signed would turn it negative.
    a->FlexChannelSN = 4000000000u;
    // Written as the mask byte: current 1 plus avg 8 gives the 9 expected below.
    a->RecMask = {tcmCurrent, tcmAvg};
    a->fValue = 0.1f;
    // Quotation marks and characters beyond ASCII check the escaping and encoding of the text.
    a->Info.sName = QStringLiteral("T \"in\" \u00B0C\u00FF");
    a->Cal.P2I = 1e-7f;
    TChannelQUV* b = addChannel(model, 1, 0);
    // JSON has no numbers for NaN and the infinities, so they are expected as the strings "NaN"
    // and "-Infinity".
    b->fValue = std::nanf("");
    b->Cal.P1S = -std::numeric_limits<float>::infinity();
    TMTaskQUV* task = model.Tasks().addNew();
    task->ID = 29;
    task->Name = QStringLiteral("Pressure");
    task->addChannel(0);  // private: not written

    EXPECT_EQ(TQUV().Channels().SerializeList(), "[]");
    const QByteArray channels = R"([
      {"Enabled": true, "Math": false, "RTSelected": false, "FlexChannelType": 0,
       "FlexChannelSN": 4000000000, "RecActive": false, "MTaskNo": 0, "bCalAllowed": false,
       "RecMask": 9, "fValue": 0.1,
       "Info": {"bEnabled": false, "sName": "T \"in\" \u00b0C\u00ff", "sUnit": "", "dGain": 0.5,
                "dOfs": -1, "nDispFmt": 0, "nOption": 0, "chID": 0},
       "Cal": {"bEnabled": false, "P1S": 0, "P1I": 0, "P2S": 0, "P2I": 1e-7}},
      {"Enabled": false, "Math": false, "RTSelected": false, "FlexChannelType": 0,
       "FlexChannelSN": 0, "RecActive": false, "MTaskNo": -1, "bCalAllowed": false,
       "RecMask": 0, "fValue": "NaN",
       "Info": {"bEnabled": null, "sName": null, "sUnit": null, "dGain": 1, "dOfs": 0,
                "nDispFmt": null, "nOption": null, "chID": null},
       "Cal": {"bEnabled": null, "P1S": "-Infinity", "P1I": null, "P2S": null, "P2I": null}}
    ])";
    EXPECT_EQ(pythonCheck(model.Channels().SerializeList(), channels), "ok");
    EXPECT_EQ(pythonCheck(model.Tasks().SerializeList(), R"([{"ID": 29, "Name": "Pressure"}])"), "ok");
}

TEST(ModelJson, ListRoundTripKeepsEveryField)
{
    TChannelListQUV in;
    TChannelQUV* a = in.addNew();
    // Every field gets a value other than its default, so that one lost on the way shows up after
    // reading.
    a->Enabled = a->Math = a->RTSelected = a->RecActive = a->bCalAllowed = true;
    a->FlexChannelType = 2;
    a->FlexChannelSN = 123456;
    a->MTaskNo = 7;
    a->RecMask = {tcmMin, tcmMax};
    a->fValue = std::numeric_limits<float>::infinity();
    // 0xBEEF uses the top bit of a 16-bit number, which would come back negative or be refused if
    // it were treated as signed.
    a->Info = {true, QStringLiteral("\u00FF\u00FF"), QStringLiteral("hPa\n"), 3.0e-5f, -273.15f, 3, 1, 0xBEEF};
    a->Cal = {true, 1.5f, 1.25f, std::nanf(""), 99.9f};

    TChannelListQUV out;
    // DeserializeList fills existing items and adds none, so the target needs its one item
    // beforehand.
    out.addNew();
    out.DeserializeList(in.SerializeList());
    const TChannelQUV& b = out[0];
    EXPECT_TRUE(b.Enabled && b.Math && b.RTSelected && b.RecActive && b.bCalAllowed);
    EXPECT_EQ(b.FlexChannelType, 2);
    EXPECT_EQ(b.FlexChannelSN, 123456u);
    EXPECT_EQ(b.MTaskNo, 7);
    EXPECT_EQ(b.RecMask, a->RecMask);
    EXPECT_EQ(b.fValue, a->fValue);
    EXPECT_EQ(b.Info, a->Info);
    // Cal is compared field by field because it contains a NaN, which is not equal even to itself.
    EXPECT_EQ(b.Cal.P1S, 1.5f);
    EXPECT_TRUE(std::isnan(b.Cal.P2S));
    EXPECT_EQ(b.Cal.P2I, 99.9f);
}

TEST(ModelJson, ListLengthsDifferingFromTheArray)
{
    TChannelListQUV source;
    for (const float v : {1.0f, 2.0f, 3.0f})
        source.addNew()->fValue = v;
    const QString text = source.SerializeList();

    TChannelListQUV shorter;  // longer array: only the existing items fill
    shorter.addNew();
    shorter.addNew();
    shorter.DeserializeList(text);
    ASSERT_EQ(shorter.Count(), 2);
    EXPECT_EQ(shorter[1].fValue, 2.0f);

    TChannelListQUV longer;  // shorter array: the rest stays
    for (int i = 0; i < 5; ++i)
        longer.addNew()->fValue = -1;
    // The array has three entries for five items: the first three are overwritten, and items 3 and
    // 4 keep their -1.
    longer.DeserializeList(text);
    ASSERT_EQ(longer.Count(), 5);
    EXPECT_EQ(longer[2].fValue, 3.0f);
    EXPECT_EQ(longer[3].fValue, -1.0f);
    EXPECT_EQ(longer[4].fValue, -1.0f);
}

TEST(ModelJson, DamagedListTexts)
{
    TChannelListQUV list;
    list.addNew()->fValue = 5;
    list.addNew()->fValue = 6;
    const auto unchanged = [&] { return list[0].fValue == 5 && list[1].fValue == 6; };

    // The last text breaks off after one complete element. Even that element must not be loaded,
    // as the text as a whole is not JSON.
    for (const char* text : {"", "[", "not json", "[\"{\\\"fValue\\\":1}\","}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(list.DeserializeList(QString::fromUtf8(text)));  // no JSON: nothing happens
        EXPECT_TRUE(unchanged());
    }
    // A list is an array of strings, each holding the JSON object of one item. Text that parses
    // but breaks this form raises, in contrast to the unreadable texts above, which are ignored.
    // In the last entry 70000 does not fit the 16-bit chID.
    const char* raising[] = {
        "{}",                                        // JSON, no array
        "7",                                         // likewise
        "[{\"fValue\":1}]",                          // element no string
        "[\"{\\\"fValue\\\":1}\", \"[]\"]",          // second element no object
        "[\"{\\\"fValue\\\":1}\", \"{\\\"fValue\\\":true}\"]",  // second member does not fit
        "[\"{\\\"fValue\\\":1}\", \"{\\\"Info\\\":{\\\"chID\\\":70000}}\"]",
    };
    // A failure in the second element must leave the first item alone too, so all elements have to
    // be checked before any of them takes effect.
    for (const char* text : raising) {
        SCOPED_TRACE(text);
        try {
            list.DeserializeList(QString::fromUtf8(text));
            ADD_FAILURE() << "no error";
        } catch (const EQuv& e) {
            EXPECT_EQ(e.code(), tecJSON_INVALID);
        }
        // The first item, which would have read, is not half-loaded either.
        EXPECT_TRUE(unchanged());
    }
}

// ---------------------------------------------------------------------------------------------
TEST(ModelCopy, DeepCopyOfChannelsTasksAndLayout)
{
    TQUV source;
    source.ID = {0x6601, 0x0600, 0x0102};
    // The largest 32-bit value, which would show a detour through a signed type.
    source.SN = 4294967295u;
    source.QUVNAME = QStringLiteral("Lab");
    source.calTaskChannel = 2;
    source.calTaskMask = 0x8000;
    source.MemInfo().setLastPageNo(321);
    addChannel(source, 2, 0)->Info.sName = QStringLiteral("A");
    addChannel(source, 3, 0)->Info.sName = QStringLiteral("B");
    TMTaskQUV* task = source.Tasks().addNew();
    task->ID = 4;
    task->addChannel(1);

    TQUV copy;
    addChannel(copy, 9, 9);  // replaced, not kept
    copy.copyFrom(source);
    EXPECT_EQ(copy.ID.MCLASS, 0x6601);
    EXPECT_EQ(copy.ID.VER_PC, 0x0102);
    EXPECT_EQ(copy.SN, 4294967295u);
    EXPECT_EQ(copy.QUVNAME, "Lab");
    EXPECT_EQ(copy.calTaskChannel, 2);
    EXPECT_EQ(copy.calTaskMask, 0x8000);
    EXPECT_EQ(copy.MemInfo().getLastPageNo(), 321u);
    ASSERT_EQ(copy.Channels().Count(), 2);
    ASSERT_EQ(copy.Tasks().Count(), 1);
    // Equal contents are not enough: the copy needs items of its own, or a later change to one
    // model would show up in the other.
    EXPECT_NE(copy.Channels().getItem(0), source.Channels().getItem(0));
    EXPECT_NE(copy.Tasks().getItem(0), source.Tasks().getItem(0));
    EXPECT_NE(&copy.MemInfo(), &source.MemInfo());
    EXPECT_EQ(copy.Channels()[1].Info.sName, "B");
    EXPECT_EQ(copy.Tasks()[0].ChannelCount(), 1);
    EXPECT_EQ(copy.Tasks()[0].getChannel(0), 1);

    // Changing one copy leaves the other alone.
    source.Channels()[0].Info.sName = QStringLiteral("changed");
    source.Channels()[0].Info.dGain = 7;
    source.Tasks()[0].addChannel(0);
    copy.Channels()[1].RecActive = true;
    EXPECT_EQ(copy.Channels()[0].Info.sName, "A");
    EXPECT_EQ(copy.Channels()[0].Info.dGain, 2.0f);
    EXPECT_EQ(copy.Tasks()[0].ChannelCount(), 1);
    EXPECT_FALSE(source.Channels()[1].RecActive);

    // Copying again does not repeat the task's channels.
    copy.copyFrom(source);
    // The source task has channels 1 and 0 by now. Appending to the one channel already in the
    // copy would give 3 instead of 2.
    EXPECT_EQ(copy.Tasks()[0].ChannelCount(), 2);

    const std::unique_ptr<TBaseQUV> detached = source.createCopy();
    // The copy comes back as a pointer to the base type, so the cast checks its real class. The
    // object still belongs to detached.
    const auto* typed = dynamic_cast<TQUV*>(detached.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Channels()[0].Info.sName, "changed");
}

TEST(ModelCopy, AnotherModelClassRaises)
{
    TQUV plain;
    TOtherQUV other;
    other.SN = 5;
    plain.SN = 9;
    addChannel(plain, 1, 0);
    // TOtherQUV is derived from TQUV, but this direction is refused as well: the classes must be
    // the same. The check has to come before the first field is copied, so that a refused copy
    // leaves the target as it was.
    EXPECT_THROW(plain.copyFrom(other), std::bad_cast);
    EXPECT_THROW(other.copyFrom(plain), std::bad_cast);
    EXPECT_EQ(plain.SN, 9u);  // nothing taken
    EXPECT_EQ(plain.Channels().Count(), 1);
    EXPECT_EQ(other.SN, 5u);

    TOtherQUV again;
    again.copyFrom(other);
    EXPECT_EQ(again.SN, 5u);
    // The temporary owner lives until the end of the full expression, so the pointer is still
    // valid while it is compared.
    EXPECT_NE(dynamic_cast<TOtherQUV*>(other.createCopy().get()), nullptr);
}
