/*
 * Maps a first-family logger's model to the keys of its configuration file and back. The record
 * section is described once, in a template that both writing and reading run, so its two
 * directions cannot drift apart; the device section has separate code for each direction, and a
 * key added there must be added twice. The base model is cast by reference, so a model of another
 * family raises std::bad_cast instead of being misread.
 */
#include "control/uConfigFileQUVT2.h"

namespace quv {
namespace {

// The internal configuration as the logger's configuration word has it.
std::uint16_t intCfgWord(const TQUVT2& m)
{
    // Starts from zero, so only the four tested members show: cINT_CFG_ACCU with cINT_CFG_SDCARD
    // gives 0x1001.
    std::uint16_t word = 0;
    if (m.INT_CFG.contains(cINT_CFG_ACCU))
        word |= 0x0001;
    if (m.INT_CFG.contains(cINT_CFG_EXT_CTRL))
        word |= 0x0020;
    if (m.INT_CFG.contains(cINT_CFG_SDCARD))
        word |= 0x1000;
    if (m.INT_CFG.contains(cINT_CFG_MEM_VMCU))
        word |= 0x2000;
    return word;
}

template <class IO, class M>
void visitRecord(IO& io, M& m)
{
    visitRecordKeys(io, m, [&] { io.key("REC_OPT2", m.REC_OPT2); });
}

} // namespace

void TConfigFileQUVT2::writeGeneral(TConfigKeyWriter& io, const TQUV& model) const
{
    const auto& m = dynamic_cast<const TQUVT2&>(model);
    io.key("STATE", m.STATE);
    io.key("INT_CFG", intCfgWord(m));
    io.key("ACCU_CAPACITY", m.ACCU_CAPACITY);
    io.key("DIFFTIME", m.DIFFTIME);
    io.key("VALID_DIFFTIME", m.VALID_DIFFTIME);
    io.date("CFG_TIME", m.CFG_TIME);
    io.key("SDCARD_INTERN", m.SDCARD_INTERN);
    io.key("SDCARD_CTRL", m.SDCARD_CTRL);
    io.key("SDCARD_CLASS", m.SDCARD_CLASS);
    io.key("SDCARD_VERSION", m.SDCARD_VERSION);
    io.key("REC_POS", m.REC_POS);
    io.key("REC_START_RESULT", m.REC_START_RESULT);
    io.list("channel_list", m.Channels());
    io.list("task_list", m.Tasks());
}

void TConfigFileQUVT2::writeDevice(TConfigKeyWriter& io, const TQUV& model) const
{
    io.key("RTC_RULE", dynamic_cast<const TQUVT2&>(model).RTC_RULE);
}

void TConfigFileQUVT2::writeRecord(TConfigKeyWriter& io, const TQUV& model) const
{
    visitRecord(io, dynamic_cast<const TQUVT2&>(model));
}

void TConfigFileQUVT2::readDevice(TConfigKeyReader& io, TConfigKeyReader& general, TQUV& model) const
{
    auto& m = dynamic_cast<TQUVT2&>(model);
    // The name comes through the general reader; io serves only the device section.
    general.key("quv_name", m.QUVNAME);
    io.key("RTC_RULE", m.RTC_RULE);
}

void TConfigFileQUVT2::readRecord(TConfigKeyReader& io, TQUV& model) const
{
    visitRecord(io, dynamic_cast<TQUVT2&>(model));
}

const TConfigFileQUVT2& ConfigFileQUVT2()
{
    static const TConfigFileQUVT2 family;
    return family;
}

} // namespace quv
