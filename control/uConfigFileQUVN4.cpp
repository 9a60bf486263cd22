/*
 * Names the INI keys of TQUVN4 models and moves their values between model and text. visitDevice
 * and visitRecord are templates over writer or reader and over a const or mutable model, so a
 * store and a load share one list of keys. The overrides cast the general model to TQUVN4 and call
 * them; a model of another class makes the cast throw std::bad_cast. The keys for General are
 * written separately, and a load takes back just part of them.
 */
#include "control/uConfigFileQUVN4.h"

namespace quv {
namespace {

// One display graphic: its items, then its axis and pen.
template <class IO, class G>
void visitGraphic(IO& io, G& graphic, const char* list, const char* yMin, const char* yStep, const char* yFmt,
                  const char* penWidth)
{
    // The lambda serves the reader, which makes missing items with it before filling them; the
    // writer ignores it. The graphic is both the list of items and the holder of the four values
    // below.
    io.list(list, graphic, [] { return std::make_unique<TQuvViewGraphic>(); });
    io.key(yMin, graphic.ymin);
    io.key(yStep, graphic.ystep);
    io.key(yFmt, graphic.yfmt);
    io.key(penWidth, graphic.penwidth);
}

// The device section, written and read alike; the network settings only with a WLAN module.
template <class IO, class M>
void visitDevice(IO& io, M& m)
{
    io.key("RTC_RULE", m.RTC_RULE);
    io.key("ViewTimeOff", m.ViewTimeOff);
    io.key("ViewTimeLogo", m.ViewTimeLogo);
    io.key("ViewCfg", m.ViewCfg);
    io.list("ViewTableList", m.ViewTableList(), [] { return std::make_unique<TQuvViewTable>(); });
    visitGraphic(io, m.ViewGraphicList1(), "ViewGraphicList1", "ViewGraphicList1_y_min", "ViewGraphicList1_y_step",
                 "ViewGraphicList1_yfmt", "ViewGraphicList1_penwidth");
    visitGraphic(io, m.ViewGraphicList2(), "ViewGraphicList2", "ViewGraphicList2_y_min", "ViewGraphicList2_y_step",
                 "ViewGraphicList2_yfmt", "ViewGraphicList2_penwidth");
    // The model decides on a load too: network keys in the file are skipped for a logger without
    // the module. Keys meant for every logger must stand above this return.
    if (!m.hasWLAN())
        return;
    io.key("WLAN_CFG_HOST", m.WLAN_CFG_HOST);
    io.key("WLAN_CFG_SSID", m.WLAN_CFG_SSID);
    io.key("WLAN_CFG_PWD", m.WLAN_CFG_PWD);
}

// The record section, written and read alike; the module's times by the module the logger has.
template <class IO, class M>
void visitRecord(IO& io, M& m)
{
    visitRecordKeys(io, m, [] {});
    // The two module tests are independent, so a model that reports both gets both groups of keys.
    if (m.hasWLAN()) {
        io.key("WLAN_CFG", m.WLAN_CFG);
        io.key("WLAN_TIME_FROM", m.WLAN_TIME_FROM);
        io.key("WLAN_TIME_TO", m.WLAN_TIME_TO);
        io.key("WLAN_TIME_FROM2", m.WLAN_TIME_FROM2);
        io.key("WLAN_TIME_TO2", m.WLAN_TIME_TO2);
    }
    if (m.hasBLE()) {
        io.key("BLE_CFG", m.BLE_CFG);
        io.key("BLE_TIME_CFG", m.BLE_TIME_CFG);
        io.key("BLE_TIME_FROM", m.BLE_TIME_FROM);
        io.key("BLE_TIME_TO", m.BLE_TIME_TO);
        io.key("BLE_PWD", m.BLE_PWD);
    }
}

} // namespace

void TConfigFileQUVN4::writeGeneral(TConfigKeyWriter& io, const TQUV& model) const
{
    const auto& m = dynamic_cast<const TQUVN4&>(model);
    io.key("MODUL_CFG", m.MODUL_CFG);
    io.key("ACCU_CAPACITY", m.ACCU_CAPACITY);
    io.key("KE_TYPE", m.KE_TYPE);
    io.key("STATE", m.STATE);
    io.key("sLogoFile", m.sLogoFile);
    io.key("DIFFTIME", m.DIFFTIME);
    io.key("VALID_DIFFTIME", m.VALID_DIFFTIME);
    io.date("CFG_TIME", m.CFG_TIME);
    io.key("CFG_TIME_NOTEQUAL", m.CFG_TIME_NOTEQUAL);
    io.key("RTC_OFFSET", m.RTC_OFFSET);
    // ApplyConfigurationIni looks for both lists in General under these names. The limits also use
    // task_list, but in the record section, so the two do not collide.
    io.list("channel_list", m.Channels());
    io.list("task_list", m.Tasks());
    if (m.hasWLAN())
        io.key("has_wlan", 1);
    if (m.hasBLE())
        io.key("has_ble", 1);
}

void TConfigFileQUVN4::writeDevice(TConfigKeyWriter& io, const TQUV& model) const
{
    visitDevice(io, dynamic_cast<const TQUVN4&>(model));
}

void TConfigFileQUVN4::writeRecord(TConfigKeyWriter& io, const TQUV& model) const
{
    visitRecord(io, dynamic_cast<const TQUVN4&>(model));
}

void TConfigFileQUVN4::readDevice(TConfigKeyReader& io, TConfigKeyReader& general, TQUV& model) const
{
    auto& m = dynamic_cast<TQUVN4&>(model);
    // Both values stand in General yet load with the device section; a load of the record section
    // alone leaves them unchanged.
    general.key("quv_name", m.QUVNAME);
    general.key("RTC_OFFSET", m.RTC_OFFSET);
    visitDevice(io, m);
    // The loaded key is one of the settings to write: the module gets it with the network name.
    if (m.hasWLAN())
        m.WLAN_CFG_PWD_WRITE = true;
}

void TConfigFileQUVN4::readRecord(TConfigKeyReader& io, TQUV& model) const
{
    visitRecord(io, dynamic_cast<TQUVN4&>(model));
}

const TConfigFileQUVN4& ConfigFileQUVN4()
{
    // Built on the first call and shared from then on; callers get a reference and do not own it.
    static const TConfigFileQUVN4 family;
    return family;
}

} // namespace quv
