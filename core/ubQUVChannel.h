#pragma once
// One channel of a logger model: what it measures, how a raw sample scales to a physical value,
// its calibration and whether it is recorded. The channel number used everywhere is its index in
// the model's channel list.

#include "core/ubQUVSerializable.h"
#include "core/utQuvSet.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace quv {

// What a channel records per interval; bit n of the device byte is value n.
enum TQuvChannelMask { tcmCurrent = 0, tcmMin = 1, tcmMax = 2, tcmAvg = 3 };
using TSetQuvChannelMask = TQuvSet<TQuvChannelMask>;

struct TQuvChannelInfo {
    bool bEnabled = false;
    QString sName;
    QString sUnit;
    float dGain = 0;
    float dOfs = 0;
    std::uint8_t nDispFmt = 0;  // decimals shown
    std::uint8_t nOption = 0;
    std::uint16_t chID = 0;

    friend bool operator==(const TQuvChannelInfo&, const TQuvChannelInfo&) = default;
};

// Two-point calibration: set value (S) and actual value (I) of each point.
struct TQuvChannelCal {
    bool bEnabled = false;
    float P1S = 0;
    float P1I = 0;
    float P2S = 0;
    float P2I = 0;

    friend bool operator==(const TQuvChannelCal&, const TQuvChannelCal&) = default;
};

// The members of the two records, for the JSON writer and reader alike (Rec may be const).
template <class IO, class Rec>
void visitChannelInfo(IO& io, Rec& info)
{
    io.field("bEnabled", info.bEnabled);
    io.field("sName", info.sName);
    io.field("sUnit", info.sUnit);
    io.field("dGain", info.dGain);
    io.field("dOfs", info.dOfs);
    io.field("nDispFmt", info.nDispFmt);
    io.field("nOption", info.nOption);
    io.field("chID", info.chID);
}

template <class IO, class Rec>
void visitChannelCal(IO& io, Rec& cal)
{
    io.field("bEnabled", cal.bEnabled);
    io.field("P1S", cal.P1S);
    io.field("P1I", cal.P1I);
    io.field("P2S", cal.P2S);
    io.field("P2I", cal.P2I);
}

class TChannelQUV : public TBaseQUVSerializableItem {
public:
    bool Enabled = false;
    bool Math = false;
    bool RTSelected = false;
    std::uint8_t FlexChannelType = 0;  // 0 fixed channel; 1 and 2 plug-in flex sensor
    std::uint32_t FlexChannelSN = 0;
    bool RecActive = false;
    std::int32_t MTaskNo = -1;  // the measuring task serving the channel; -1 none
    bool bCalAllowed = false;
    TSetQuvChannelMask RecMask;
    float fValue = 0;  // last measured value
    TQuvChannelInfo Info;
    TQuvChannelCal Cal;

    virtual QString getName() const { return {}; }
    virtual QString GetUnit() const { return {}; }
    virtual std::unique_ptr<TChannelQUV> createCopy() const;
    // Copies every field above, the records whole. A family's override takes only a source of
    // its own class (another raises std::bad_cast).
    virtual void copyFrom(const TChannelQUV& source);
    // Memory bytes per recorded value.
    virtual int getAmountBytes() const { return 4; }

    // dGain * raw + dOfs, in double precision, rounded to single at the end.
    float CalcRecordedValue(std::int32_t raw) const;

    static TSetQuvChannelMask ByteToMask(std::uint8_t b) { return TSetQuvChannelMask::fromBits(b & 0x0F); }
    static std::uint8_t MaskToByte(TSetQuvChannelMask set) { return set.bits() & 0x0F; }

protected:
    void writeJson(TJsonObjectWriter& writer) const override { visitFields(writer, *this); }
    void readJson(TJsonObjectReader& reader) override { visitFields(reader, *this); }

private:
    template <class IO, class Self>
    static void visitFields(IO& io, Self& self)
    {
        io.field("Enabled", self.Enabled);
        io.field("Math", self.Math);
        io.field("RTSelected", self.RTSelected);
        io.field("FlexChannelType", self.FlexChannelType);
        io.field("FlexChannelSN", self.FlexChannelSN);
        io.field("RecActive", self.RecActive);
        io.field("MTaskNo", self.MTaskNo);
        io.field("bCalAllowed", self.bCalAllowed);
        io.field("RecMask", self.RecMask);
        io.field("fValue", self.fValue);
        io.object("Info", [&](IO& sub) { visitChannelInfo(sub, self.Info); });
        io.object("Cal", [&](IO& sub) { visitChannelCal(sub, self.Cal); });
    }
};

class TChannelListQUV : public TQuvSerializableList<TChannelQUV> {};

} // namespace quv
