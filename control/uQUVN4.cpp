/*
 * Implements the second-family device model with its channels, measuring tasks, display views and
 * radio module states. The model owns these parts, and its copyFrom takes them over piece by piece
 * after the base class has accepted the source. Tasks hold only channel numbers, so their data
 * rate and current are worked out against a model passed in, with each number checked against its
 * channel list. The capability questions compare version words and the module type, and methods
 * such as getMemoryCapacity and getKEState choose their way by them.
 */
#include "control/uQUVN4.h"

#include "control/uPageQUVN4.h"
#include "control/uSensorsQUVT2.h"
#include "core/ubItemCopy.h"
#include "core/ucQuvReg.h"
#include "core/uLangText.h"

#include <algorithm>
#include <array>
#include <typeinfo>

namespace quv {

// ---------------------------------------------------------------------------------------------
// Channel

QString TChannelQUVN4::getName() const
{
    // Only types 1 and 2 get the sensor's number in their name. With serial number 1234, "Temp
    // 1234" becomes "Temp  Flex1234": the blank before the removed number stays, beside the one in
    // " Flex".
    if (FlexChannelType != 1 && FlexChannelType != 2)
        return Info.sName;
    const QString sn = QString::number(FlexChannelSN);
    QString name = Info.sName;
    name.remove(sn, Qt::CaseInsensitive);
    return name + QStringLiteral(" Flex") + sn;
}

std::unique_ptr<TChannelQUV> TChannelQUVN4::createCopy() const
{
    return copyOfItem(*this);
}

// The cast to a reference raises std::bad_cast for a channel of another class, so the target is
// still unchanged when a wrong source is refused.
void TChannelQUVN4::copyFrom(const TChannelQUV& source)
{
    (void)dynamic_cast<const TChannelQUVN4&>(source); // only from this family
    TChannelQUVLevels::copyFrom(source);
}

// ---------------------------------------------------------------------------------------------
// Measuring task

std::unique_ptr<TMTaskQUV> TMTaskQUVN4::createCopy() const
{
    return copyOfItem(*this);
}

// As with the channels, a task of another class raises before a field changes.
void TMTaskQUVN4::copyFrom(const TMTaskQUV& source)
{
    (void)dynamic_cast<const TMTaskQUVN4&>(source); // only from this family
    TMTaskQUVRates::copyFrom(source);
}

// A MeasRate of 512 gives 0.5 s. Zero or a negative rate gives 0, which callers must not divide
// by.
double TMTaskQUVN4::getMeasureTime_s() const
{
    return MeasRate > 0 ? MeasRate / 1024.0 : 0.0;
}

bool TMTaskQUVN4::hasRecordedChannel(const TQUV& model) const
{
    const int count = model.Channels().Count();
    for (int i = 0; i < ChannelCount(); ++i) {
        const std::int32_t ch = getChannel(i);
        // The range test has to come first, since a task may hold a number that is no index into
        // the model's channels; such an entry counts as not recorded.
        if (ch >= 0 && ch < count && model.Channels()[ch].RecActive)
            return true;
    }
    return false;
}

double TMTaskQUVN4::calculateCurrent_uA(const TQUV& model) const
{
    const bool recorded = hasRecordedChannel(model);
    // The interval goes on in milliseconds, so a MeasRate of 512 becomes 500. Without a recorded
    // channel the interval is 0 and the fast peak is off, whatever the task has set.
    const double intervalMs = recorded ? getMeasureTime_s() * 1000.0 : 0.0;
    return calcSensorCurrent(ID, reg_config, intervalMs, recorded && isFastPeakActive());
}

// Adds up the bytes of one measurement and divides them by the interval: two channels of 4 bytes
// each at a MeasRate of 512 give 8 / 0.5 = 16 bytes per second. A channel counts here only when it
// is enabled as well as recorded, while hasRecordedChannel asks for the recording alone.
double TMTaskQUVN4::calculateBytesPerSeconds(const TQUV& model) const
{
    const double seconds = getMeasureTime_s();
    // Keeps the division at the end from running into an interval of 0.
    if (seconds <= 0)
        return 0;
    const int count = model.Channels().Count();
    int bytes = 0;
    for (int i = 0; i < ChannelCount(); ++i) {
        const std::int32_t ch = getChannel(i);
        if (ch < 0 || ch >= count)
            continue;
        const TChannelQUV& channel = model.Channels()[ch];
        if (channel.Enabled && channel.RecActive)
            bytes += channel.getAmountBytes();
    }
    return bytes / seconds;
}

// ---------------------------------------------------------------------------------------------
// Display views

std::unique_ptr<TQuvViewTable> TQuvViewTable::CreateCopy() const
{
    auto copy = std::make_unique<TQuvViewTable>();
    copy->CopyFrom(*this);
    return copy;
}

void TQuvViewGraphic::CopyFrom(const TQuvViewGraphic& source)
{
    channel = source.channel;
    color = source.color;
}

std::unique_ptr<TQuvViewGraphic> TQuvViewGraphic::CreateCopy() const
{
    auto copy = std::make_unique<TQuvViewGraphic>();
    copy->CopyFrom(*this);
    return copy;
}

void TQuvViewGraphic::writeJson(TJsonObjectWriter& writer) const
{
    // These names are the stored form; readJson has to use the same ones, or values written here
    // are not found again.
    writer.field("channel", channel);
    writer.field("color", color);
}

void TQuvViewGraphic::readJson(TJsonObjectReader& reader)
{
    reader.field("channel", channel);
    reader.field("color", color);
}

void TQuvViewGraphicList::CopyFrom(const TQuvViewGraphicList& source)
{
    // The list's own copy knows nothing of the four scale and pen settings, which belong to this
    // class and so follow one by one.
    copyFrom(source);
    ymin = source.ymin;
    ystep = source.ystep;
    yfmt = source.yfmt;
    penwidth = source.penwidth;
}

// ---------------------------------------------------------------------------------------------
// Radio module state

void TKEWLANstateQUVN4::CopyFrom(const TKEWLANstateQUVN4& source)
{
    state = source.state;
    modul_state = source.modul_state;
    modul_error_code = source.modul_error_code;
    rssi = source.rssi;
    error_code = source.error_code;
}

namespace {

// The state words are padded to one width so that the signal strength lines up behind them.
QString paddedStateWord(const TLangRes& word, int width)
{
    // A translated word longer than the width stays whole, because leftJustified does not cut by
    // default; the number then follows it directly.
    return LoadLangText(word).leftJustified(width);
}

} // namespace

// Only modul_state 2 goes on to the bits of state; the other values have a fixed text. The bits
// are tested from ready down to joined, so the furthest step reached wins: 0x00E0 has all three
// set and reads as ready. With none of them set the module still shows as scanning.
QString TKEWLANstateQUVN4::getModulStateStr() const
{
    constexpr int scanningWidth = 10;
    constexpr int linkWidth = 11;
    switch (modul_state) {
    case 1: return paddedStateWord(ltModuleScanning_60440, scanningWidth);
    case 2: break;
    case 3: return LoadLangText(ltModuleRetry_60444);
    case 4: return LoadLangText(ltModuleGetVersion_60445);
    default: return LoadLangText(ltModuleInactive_60446);
    }
    QString text;
    if (state & 0x0080)
        text = paddedStateWord(ltModuleReady_60443, linkWidth);
    else if (state & 0x0040)
        text = paddedStateWord(ltModuleConnected_60442, linkWidth);
    else if (state & 0x0020)
        text = paddedStateWord(ltModuleJoined_60441, linkWidth);
    else
        return paddedStateWord(ltModuleScanning_60440, scanningWidth);
    // A strength below -127 is not shown, and the text then ends with the padded word.
    if (rssi >= -127)
        text += QString::number(rssi);
    return text;
}

QString TKEWLANstateQUVN4::getModulStateCodeStr() const
{
    // Only the digits are made upper case, as the prefix is joined on afterwards: a state of
    // 0x00e0 gives "0x00E0".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(state, 4, 16, QLatin1Char('0')).toUpper();
}

QString TKEWLANstateQUVN4::getModulResultStr() const
{
    // The module's own result texts, by result code (20 reads so on the module as well).
    static const std::array<const char*, 29> texts{
        "?",           "unused",        "Start",         "Startup stop",  "Startup error", "Startup no rx",
        "Startup no tx", "WiFi on",     "No network",    "Startup timeout", "Ready stop",  "Ready error",
        "No server",   "No transfer",   "Nothing to do", "Error stop",    "Error start",   "Error restart",
        "Error off",   "Error ?",       "ersion",        "Version error", "Version ok",    "Version stop",
        "WiFi error",  "Wrong SSID",    "Wrong key",     "Unknown URL",   "No IP assigned"};
    QString result = QStringLiteral("[%1] ").arg(modul_error_code);
    // The number in brackets appears in any case, and a code beyond the table gets no text: 8
    // gives "[8] No network", while 40 gives just "[40] ".
    if (modul_error_code < texts.size())
        result += QLatin1String(texts[modul_error_code]);
    return result;
}

void TKEBLEstateQUVN4::CopyFrom(const TKEBLEstateQUVN4& source)
{
    state = source.state;
    state2 = source.state2;
    modul_state = source.modul_state;
}

// The three states named here are the ones getStateInt reports as active; a new state has to be
// added in both places to keep them in step.
QString TKEBLEstateQUVN4::getStateStr() const
{
    switch (state) {
    case 2: return LoadLangText(ltAdvertising);
    case 3: return LoadLangText(ltConnected);
    case 5: return LoadLangText(ltClosing);
    default: return LoadLangText(ltInactive_649);
    }
}

QString TKEBLEstateQUVN4::getStateCodeStr() const
{
    return QString::number(state) + QStringLiteral(" : ") + QString::number(state2);
}

// ---------------------------------------------------------------------------------------------
// Model

namespace {

constexpr int kPageCount = 8192;

} // namespace

// The base gets the same factory that getREF_MemInfo returns. It has to be passed in, because a
// virtual call made while the base is being built would not reach this class.
TQUVN4::TQUVN4() : TQUV(&newMemInfo<TMemInfo2>) {}

std::unique_ptr<TBaseQUV> TQUVN4::createCopy() const
{
    return copyOfItem(*this);
}

void TQUVN4::copyFrom(const TBaseQUV& source)
{
    TQUV::copyFrom(source); // raises for a model of another class
    if (&source == this)
        return;
    // The unchecked cast holds because the base copy has already refused other classes. A field
    // left out of the assignments below keeps the target's own value.
    const auto& o = static_cast<const TQUVN4&>(source);
    MODUL_CFG = o.MODUL_CFG;
    ACCU_CAPACITY = o.ACCU_CAPACITY;
    KE_TYPE = o.KE_TYPE;
    STATE = o.STATE;
    LIMIT_CFG0 = o.LIMIT_CFG0;
    DIFFTIME = o.DIFFTIME;
    VALID_DIFFTIME = o.VALID_DIFFTIME;
    CFG_TIME = o.CFG_TIME;
    CFG_TIME_NOTEQUAL = o.CFG_TIME_NOTEQUAL;
    RTC_OFFSET = o.RTC_OFFSET;
    RTC_RULE = o.RTC_RULE;
    REC_CTRL = o.REC_CTRL;
    REC_PAGE = o.REC_PAGE;
    REC_STARTTIME = o.REC_STARTTIME;
    REC_STOPTIME = o.REC_STOPTIME;
    REC_STARTPASS = o.REC_STARTPASS;
    REC_STOPPASS = o.REC_STOPPASS;
    REC_STARTMODE = o.REC_STARTMODE;
    REC_STOPMODE = o.REC_STOPMODE;
    REC_OPT = o.REC_OPT;
    REC_CAP = o.REC_CAP;
    sLogoFile = o.sLogoFile;
    FLimits.copyFrom(o.FLimits);
    ViewTimeOff = o.ViewTimeOff;
    ViewTimeLogo = o.ViewTimeLogo;
    ViewCfg = o.ViewCfg;
    FViewGraphicList1.CopyFrom(o.FViewGraphicList1);
    FViewGraphicList2.CopyFrom(o.FViewGraphicList2);
    FViewTableList.CopyFrom(o.FViewTableList);
    copyModuleFrom(o);
}

// KE_TYPE is not among these fields, so after this call alone hasBLE and hasWLAN answer as before;
// copyFrom sets it separately.
void TQUVN4::copyModuleFrom(const TQUVN4& o)
{
    BLE_QUV = o.BLE_QUV;
    BLE_VER = o.BLE_VER;
    BLE_IF = o.BLE_IF;
    BLE_CFG = o.BLE_CFG;
    BLE_TIME_CFG = o.BLE_TIME_CFG;
    BLE_TIME_FROM = o.BLE_TIME_FROM;
    BLE_TIME_TO = o.BLE_TIME_TO;
    BLE_PWD = o.BLE_PWD;
    FKEBLEstate.CopyFrom(o.FKEBLEstate);
    WLAN_CLASS = o.WLAN_CLASS;
    WLAN_VER = o.WLAN_VER;
    WLAN_PRINT = o.WLAN_PRINT;
    WLAN_CFG = o.WLAN_CFG;
    WLAN_TIME_CFG = o.WLAN_TIME_CFG;
    WLAN_TIME_FROM = o.WLAN_TIME_FROM;
    WLAN_TIME_TO = o.WLAN_TIME_TO;
    WLAN_TIME_FROM2 = o.WLAN_TIME_FROM2;
    WLAN_TIME_TO2 = o.WLAN_TIME_TO2;
    WLAN_CFG_POR = o.WLAN_CFG_POR;
    WLAN_CFG_MAC = o.WLAN_CFG_MAC;
    WLAN_CFG_SSID = o.WLAN_CFG_SSID;
    WLAN_CFG_PWD = o.WLAN_CFG_PWD;
    WLAN_CFG_HOST = o.WLAN_CFG_HOST;
    WLAN_CFG_PWD_WRITE = o.WLAN_CFG_PWD_WRITE;
    FKEWLANstate.CopyFrom(o.FKEWLANstate);
}

// Refreshes the fields behind getRecordActive and much of getMemoryCapacity, and leaves the
// settings alone. A model of another class raises std::bad_cast before anything changes.
void TQUVN4::copyRecState(const TQUV& source)
{
    const auto& o = dynamic_cast<const TQUVN4&>(source);
    REC_CTRL = o.REC_CTRL;
    REC_PAGE = o.REC_PAGE;
    REC_CAP = o.REC_CAP;
}

double TQUVN4::calculatePredictionTime(int typePrediction, int& ErrorCode) const
{
    return predictionFromTasks(typePrediction, ErrorCode);
}

// Returns the function that makes a page, not a page itself.
TPageRef TQUVN4::getREF_Page() const
{
    return &newPage<TPageQUVN4>;
}

QString TQUVN4::getQUVCFGTime() const
{
    return FormatDateTimeByIndex(0, CFG_TIME);
}

QString TQUVN4::getTypeStr() const
{
    return ID.MCLASS == MCLASS_QUVN4 ? QStringLiteral("QUVN4B") : QStringLiteral("?");
}

// From firmware 2.24 on the logger's own percentage decides: a REC_CAP of 30 gives "70%", and a
// value above 100 is capped so that the text stops at "0%". Older firmware falls back on the page
// number.
QString TQUVN4::getMemoryCapacity() const
{
    // The logger reports how full its memory is; this text is what is free.
    if (hasRecordInfo())
        return QString::number(100 - std::min<int>(REC_CAP, 100)) + QLatin1Char('%');
    if ((STATE & 0x0001) != 0 || (REC_CTRL & 0x03) == 1)
        return QStringLiteral("100%");
    // A page number beyond the ring (bad device data) must not give a negative fill.
    const int used = std::clamp(kPageCount - static_cast<int>(REC_PAGE), 0, kPageCount);
    // Multiplying before dividing keeps the percentage in integers: a REC_PAGE of 2048 leaves 6144
    // pages, and 6144 * 100 / 8192 is 75. Fractions are dropped.
    return QString::number(used * 100 / kPageCount) + QLatin1Char('%');
}

// --- capabilities ---

namespace {

// "from" a version: at or above it; "above": strictly above.
constexpr bool from(std::uint16_t version, std::uint8_t major, std::uint8_t minor)
{
    // Minor numbers compare as whole numbers, not as decimals: 1.10 is 0x010A and lies above 1.8,
    // which is 0x0108.
    return version >= MakeID(major, minor);
}
// The two helpers differ just at the version named: firmware 1.8 passes from(1, 8), so its
// channels are configurable, but not above(1, 8), so it has no UTC.
constexpr bool above(std::uint16_t version, std::uint8_t major, std::uint8_t minor)
{
    return version > MakeID(major, minor);
}

} // namespace

bool TQUVN4::areChannelsConfigurable() const { return from(ID.VER, 1, 8); }
bool TQUVN4::isQuvNameAvaliable() const { return above(ID.VER, 1, 1); }
bool TQUVN4::hasUTC() const { return above(ID.VER, 1, 8); }
bool TQUVN4::isBLEConfigurable() const { return above(ID.VER, 1, 8); }
bool TQUVN4::hasLocalStart() const { return above(ID.VER, 1, 10); }
bool TQUVN4::hasSyncTime() const { return above(ID.VER, 1, 12); }
bool TQUVN4::isBLEBaseStationAvailable() const { return above(ID.VER, 1, 16); }
bool TQUVN4::isTaskOptionsAvailable() const { return above(ID.VER, 1, 26); }
bool TQUVN4::hasKE() const { return from(ID.VER, 1, 80); }
bool TQUVN4::hasKEState() const { return hasKE() && above(ID.VER, 2, 10); }
// Firmware below 1.80 counts as having BLE whatever KE_TYPE holds. From 1.80 on the type decides,
// and a value other than 1 or 2 means neither BLE nor WLAN.
bool TQUVN4::hasBLE() const { return !hasKE() || KE_TYPE == 1; }
bool TQUVN4::hasWLAN() const { return hasKE() && KE_TYPE == 2; }
bool TQUVN4::hasWLANTimeHourly() const { return hasWLAN() && from(ID.VER, 1, 18); }
bool TQUVN4::hasLimits() const { return from(ID.VER, 2, 24); }
bool TQUVN4::hasRecordInfo() const { return from(ID.VER, 2, 24); }
bool TQUVN4::hasExternalControl() const { return from(ID.VER, 2, 24) && (MODUL_CFG & 0x0020) != 0; }
bool TQUVN4::hasBleLimits() const { return hasBLE() && hasLimits() && from(ID.VER, 2, 24); }
bool TQUVN4::hasWifiAutostartPOR() const { return hasWLAN() && above(ID.VER, 2, 42); }
bool TQUVN4::isFX2orFX3Available() const { return above(ID.VER, 2, 80); }
// This and the next two go by VER_PC, so loggers with equal firmware may answer differently.
bool TQUVN4::hasHiddenChannels() const { return above(ID.VER_PC, 1, 16); }
bool TQUVN4::hasFastFlexRate() const { return above(ID.VER_PC, 2, 26); }
// The exact opposite of hasFastFlexRate: 2.26 still has the 8 lines, 2.27 no longer.
bool TQUVN4::has8DisplayLines() const { return !above(ID.VER_PC, 2, 26); }

// At most one branch applies, since WLAN needs KE_TYPE 2 with firmware from 1.80, where BLE needs
// type 1. The final 0 is reached from 1.80 on with another type.
int TQUVN4::getKEState() const
{
    if (hasWLAN())
        return FKEWLANstate.getModulStateInt();
    if (hasBLE())
        return FKEBLEstate.getStateInt();
    return 0;
}

// With interface 15 a BLE_VER of 7 reads "0.7".
QString TQUVN4::getBLEVersionStr() const
{
    // Modules of interface 15 count their version as a plain number.
    if (BLE_IF == 15)
        return QStringLiteral("0.") + QString::number(BLE_VER);
    return VersionText(BLE_VER);
}

bool TQUVN4::isRecActive(int task) const
{
    if (task < 0 || task >= Tasks().Count())
        return false;
    bool active = false;
    // The walk cannot stop early, so a channel once found has to be remembered; plain assignment
    // would leave the last channel's answer.
    forEachTaskChannel(Tasks()[task], *this, [&](const TChannelQUV& ch) { active = active || ch.RecActive; });
    return active;
}

void TQUVN4::setRecActive(int task, bool active)
{
    if (task < 0 || task >= Tasks().Count())
        return;
    // RecActive belongs to the channel, not to the task, so a channel used by two tasks is
    // switched for both.
    forEachTaskChannel(Tasks()[task], *this, [&](TChannelQUV& ch) { ch.RecActive = active; });
}

// ---------------------------------------------------------------------------------------------
QString DefaultBLEPassword()
{
    // Read anew on each call, so a password set through setDefaultBLEPassword counts from the next
    // call on.
    return RegistryConfig.sRegBLEDefaultPassword;
}

void setDefaultBLEPassword(const QString& password)
{
    RegistryConfig.sRegBLEDefaultPassword = password;
}

} // namespace quv
