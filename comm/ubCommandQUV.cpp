/*
 * Builds each logger request in the shared transmit packet, sends it and decodes the answer from
 * the shared receive packet. The path is the same nearly everywhere: request() clears the packet
 * and sets b1 and b2, the put helpers or setters fill b3 to b6, send() runs the exchange, and the
 * answer is read before the next command replaces it. The numbers in the F names are the command
 * code and the sub-command. Channel and task numbers are range-checked before anything is sent.
 * The two-part page read keeps its own request packet, so other commands can be built between its
 * halves.
 */
#include "comm/ubCommandQUV.h"

#include "comm/ucQuvConstants.h"
#include "core/ubExceptions.h"
#include "core/ucConvert.h"

namespace quv {

namespace {

constexpr int kFactoryCode = 15;

// The character a device byte stands for, and the byte a character is sent as (its low byte).
QChar deviceChar(std::uint8_t b, bool blankControls)
{
    // Bytes from 32 up map to the Unicode character of the same number, so 0xB0 becomes the degree
    // sign. With blankControls a 0x00 or 0x0A becomes a blank.
    return QChar(static_cast<char16_t>(blankControls && b < 32 ? 32 : b));
}

std::uint8_t charByte(QChar c)
{
    return static_cast<std::uint8_t>(c.unicode() & 0xFF);
}

// Bit 7 is a disable flag, so it is set when enabled is false: format 2 gives 0x02 when enabled
// and 0x82 when disabled. channelLevelOfs decodes the same layout.
std::uint8_t levelFormatByte(bool enabled, std::uint8_t format)
{
    return static_cast<std::uint8_t>((format & 0x7F) | (enabled ? 0 : 0x80));
}

} // namespace

void TCommandQUV::requestMemoryPage(std::uint32_t pageNo)
{
    checkPageNo(pageNo);
    // A request of its own: the link asks again with it while other commands may run between.
    pageRequest(0, static_cast<std::uint16_t>(pageNo), FPacketPage, FPacketPageTx);
    // The request goes out here and the exchange stays open until receiveMemoryPage hands the same
    // two packets to the link. FPacketPage was read only for its size so far, so setMemoryPageSize
    // has to come before this call.
    beginTransferCommand(11, FPacketPageTx, FPacketPage);
}

void TCommandQUV::receiveMemoryPage()
{
    // The answer's code byte is compared with byte 0 of FPacketPageTx, so that packet must stay
    // unchanged between the two halves.
    finishTransferCommand(FPacketPageTx, FPacketPage);
}

// The argument is the sub-command whose float is being decoded. This answer is the same for each
// of them and sends channel floats through BytesToSingleErased.
bool TCommandQUV::erasedChannelValueReadsZero(int) const
{
    return true;
}

// --- helpers ----------------------------------------------------------------------------------

void TCommandQUV::checkChannel(int ch)
{
    // The channel travels in a single byte, so 0 to 255 is what fits; 256 would be cut to channel
    // 0. Whether the logger has that channel is not checked here.
    if (ch < 0 || ch > 0xFF)
        throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Channel number %1 out of range").arg(ch));
}

// The bound is a parameter because the room for a task number differs: requestFactoryTask has four
// bits and passes 15, while requestTask relies on the declared default.
void TCommandQUV::checkTask(int task, int highest)
{
    if (task < 0 || task > highest)
        throw EQuv(tecTASK_INVALID, QStringLiteral("Task number %1 out of range").arg(task));
}

// Call this before filling any data byte, since Clear wipes the packet. Without the clear, data of
// the previous command would go out in bytes the new one leaves unset. The casts keep only the low
// byte, so range checks belong before this call.
void TCommandQUV::request(int sub, int selector)
{
    FPacketTx.Clear();
    FPacketTx.setByte(1, static_cast<std::uint8_t>(sub));
    FPacketTx.setByte(2, static_cast<std::uint8_t>(selector));
}

void TCommandQUV::send(int code)
{
    // A wrong answer code raises here, so the callers' decoding lines run only on an answer that
    // belongs to their code. FPacketRx keeps that answer until the next send.
    TransferCommand(code, FPacketTx, FPacketRx);
}

void TCommandQUV::requestChannel(int sub, int ch)
{
    checkChannel(ch);
    request(sub, ch);
}

void TCommandQUV::requestTask(int sub, int task)
{
    checkTask(task);
    request(sub, task);
}

// The part selector lives in the high nibble, so only 16 tasks fit.
void TCommandQUV::requestFactoryTask(int sub, int part, int task)
{
    checkTask(task, 0x0F);
    // Part 3 of task 5 gives b2 = 0x35. A task above 15 would spill into the part nibble and
    // address another part.
    request(sub, (part << 4) | task);
}

void TCommandQUV::sendChannel(int code, int sub, int ch)
{
    requestChannel(sub, ch);
    send(code);
}

void TCommandQUV::sendTask(int code, int sub, int task)
{
    requestTask(sub, task);
    send(code);
}

void TCommandQUV::sendFactoryTask(int sub, int part, int task)
{
    requestFactoryTask(sub, part, task);
    send(kFactoryCode);
}

void TCommandQUV::putFloat(float value)
{
    std::uint8_t b1, b2, b3, b4;
    // The bytes go out in reverse, b4 in byte 3 through b1 in byte 6, and answerFloat reads them
    // back in that same order. Change both together, or a written value would be read back with
    // its bytes swapped.
    SingleToBytes(value, b1, b2, b3, b4);
    FPacketTx.setByte(3, b4);
    FPacketTx.setByte(4, b3);
    FPacketTx.setByte(5, b2);
    FPacketTx.setByte(6, b1);
}

float TCommandQUV::answerFloat(bool erasedReadsZero) const
{
    const std::uint8_t b1 = FPacketRx.byteAt(6), b2 = FPacketRx.byteAt(5), b3 = FPacketRx.byteAt(4), b4 = FPacketRx.byteAt(3);
    // The flag selects only the conversion; the byte order is the same for both.
    return erasedReadsZero ? BytesToSingleErased(b1, b2, b3, b4) : BytesToSingle(b1, b2, b3, b4);
}

// sub must be the sub-command whose answer is now in FPacketRx, because it decides how an erased
// value is read.
float TCommandQUV::channelAnswerFloat(int sub) const
{
    return answerFloat(erasedChannelValueReadsZero(sub));
}

void TCommandQUV::putChars(int first, const QString& text, int from, int count)
{
    for (int i = 0; i < count; ++i) {
        const int pos = from + i;
        // Positions past the end of the text become blanks, so a short name also overwrites what
        // an older, longer one left. "AB" from 0 with count 4 sends A, B and two blanks; the same
        // text from 4 sends four blanks.
        const QChar c = pos < text.size() ? text.at(pos) : QChar(u' ');
        FPacketTx.setByte(first + i, charByte(c));
    }
}

QString TCommandQUV::answerChars(int first, int count, bool blankControls, bool trim) const
{
    QString s;
    for (int i = 0; i < count; ++i)
        s.append(deviceChar(FPacketRx.byteAt(first + i), blankControls));
    if (!trim)
        return s;
    // Blanks only: QString::trimmed would also take no-break spaces and NEL, which are name bytes.
    qsizetype from = 0, to = s.size();
    // For " T1  " from stops at 1 and to at 3, which leaves "T1". If the text is all blanks, from
    // reaches to, the second loop does not run and the result is empty.
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.mid(from, to - from);
}

// The address is also the offset into the name: addr 4 sends characters 4 to 7. Callers pass the
// whole name each time and step addr by four to write all of it.
void TCommandQUV::writeName(int sub, std::uint8_t addr, const QString& name)
{
    request(sub, addr);
    putChars(3, name, addr, 4);
    send(4);
}

std::uint8_t TCommandQUV::readMaxBaudrateIndex()
{
    request(2);
    send(1);
    return FPacketRx.byteAt(3);
}

// In this answer b1 to b6 are all data: the serial number takes b1 to b4 and the application ID b5
// and b6. No sub-command comes back that could be compared with the request.
void TCommandQUV::readSerial(std::uint32_t& SN, std::uint16_t& APP_ID)
{
    request(3);
    send(1);
    SN = FPacketRx.GetDWordLH(1);
    APP_ID = FPacketRx.GetWordLH(5);
}

void TCommandQUV::readRecordState(std::uint8_t& ctrl, std::uint16_t& page, std::uint16_t& pos)
{
    // The cap byte arrives in the same answer and is dropped here.
    std::uint8_t cap = 0;
    F1_32_GetRecordStateCap(ctrl, cap, page, pos);
}

void TCommandQUV::F1_32_GetRecordStateCap(std::uint8_t& ctrl, std::uint8_t& cap, std::uint16_t& page, std::uint16_t& pos)
{
    request(32);
    send(1);
    ctrl = FPacketRx.byteAt(1);
    cap = FPacketRx.byteAt(2);
    page = FPacketRx.GetWordLH(3);
    pos = FPacketRx.GetWordLH(5);
}

// The channel goes into b3 and b2 stays 0, unlike in requestChannel, so the range check is made
// here directly. The answer's data bytes are not decoded.
void TCommandQUV::requestMeasurement(int ch)
{
    checkChannel(ch);
    request(48, 0);
    FPacketTx.setByte(3, static_cast<std::uint8_t>(ch));
    send(1);
}

QString TCommandQUV::F1_64_getIntInfo(std::uint8_t addr)
{
    request(64, addr);
    send(1);
    // The six bytes are returned as received, with neither blanking nor trimming, so control
    // characters and trailing blanks reach the caller.
    return answerChars(1, 6, false, false);
}

// resultByte picks the answer byte that is returned. Callers such as stopRecording ignore it, but
// a wrong answer code still raises for them.
std::uint8_t TCommandQUV::control(int sub, int selector, int resultByte)
{
    request(sub, selector);
    send(2);
    return FPacketRx.byteAt(resultByte);
}

std::uint8_t TCommandQUV::startAtSeconds(int selector, std::uint32_t seconds, int resultByte)
{
    request(8, selector);
    FPacketTx.SetDWordLH(3, seconds);
    send(2);
    return FPacketRx.byteAt(resultByte);
}

void TCommandQUV::startTasks(std::uint16_t tasks)
{
    request(6);
    FPacketTx.SetWordLH(3, tasks);
    send(2);
}

// No answer is awaited, so a normal return says only that the frame was handed to the link, not
// that the logger acted on it. setBaudrateIndex uses this path.
void TCommandQUV::sendOnly(int sub, int selector)
{
    request(sub, selector);
    TxCommand(2, FPacketTx);
}

void TCommandQUV::sendReset()
{
    request(128);
    FPacketTx.SetWordLH(3, firmware::kResetGuard);
    TxCommand(2, FPacketTx);
}

void TCommandQUV::stopRecording()
{
    control(9);
}

void TCommandQUV::activateSection(std::uint8_t section)
{
    control(16, section);
}

void TCommandQUV::clearSection(std::uint8_t section)
{
    control(17, section);
}

void TCommandQUV::F2_20_refreshLimits()
{
    control(20, 1);
}

void TCommandQUV::setBaudrateIndex(std::uint8_t idxBaudrate)
{
    sendOnly(32, idxBaudrate);
}

// An answer has b1 to b6 free for six characters, while a write carries four because b1 and b2
// hold the sub-command and address. The result keeps its trailing blanks, so pieces can be joined
// without shifting.
QString TCommandQUV::readName(int sub, std::uint8_t addr)
{
    request(sub, addr);
    send(3);
    return answerChars(1, 6, true, false);
}

// Config words are read with code 3 and written with code 4; the word sits in b3 and b4 in both
// directions.
std::uint16_t TCommandQUV::readConfigWord(int sub)
{
    request(sub);
    send(3);
    return FPacketRx.GetWordLH(3);
}

void TCommandQUV::writeConfigWord(int sub, std::uint16_t value)
{
    request(sub);
    FPacketTx.SetWordLH(3, value);
    send(4);
}

// --- code 5 -----------------------------------------------------------------------------------

void TCommandQUV::F5_0_GetTasks(std::uint8_t& tasks)
{
    request(0);
    send(5);
    tasks = FPacketRx.byteAt(1);
}

// Code 5 sub-command 1 and code 15 sub-command 21 answer with the same layout, so both go through
// here and differ only in code and sub.
void TCommandQUV::taskInfo(int code, int sub, int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                           std::uint8_t& ChannelCnt)
{
    sendTask(code, sub, task);
    ID = FPacketRx.GetWordLH(1);
    cfg = FPacketRx.GetWordLH(3);
    ChannelBase = FPacketRx.byteAt(5);
    ChannelCnt = FPacketRx.byteAt(6);
}

void TCommandQUV::F5_1_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                                   std::uint8_t& ChannelCnt)
{
    taskInfo(5, 1, task, ID, cfg, ChannelBase, ChannelCnt);
}

void TCommandQUV::F5_2_GetTaskConfigMeasRate(int task, std::uint16_t& config, std::uint32_t& rate)
{
    sendTask(5, 2, task);
    config = FPacketRx.GetWordLH(1);
    rate = FPacketRx.GetDWordLH(3);
}

// The value is taken from b3 to b6 and the answer's b1 and b2 are ignored. writeTaskLong puts its
// value in the same four bytes.
void TCommandQUV::taskLong(int sub, int task, std::uint32_t& value)
{
    sendTask(5, sub, task);
    value = FPacketRx.GetDWordLH(3);
}

void TCommandQUV::F5_3_GetTaskMeasRateMin(int task, std::uint32_t& rate) { taskLong(3, task, rate); }
void TCommandQUV::F5_4_GetTaskPreTime(int task, std::uint32_t& pretime) { taskLong(4, task, pretime); }
void TCommandQUV::F5_5_getTaskOptions(int task, std::uint32_t& options) { taskLong(5, task, options); }

void TCommandQUV::F5_16_GetTaskName1(int task, QString& name) { name = taskNameHalf(16, 0, task); }
void TCommandQUV::F5_17_GetTaskName2(int task, QString& name) { name = taskNameHalf(17, 0, task); }

// Four characters of a task name in b3..b6: the measuring task's name with control characters
// as blanks (part 0), the factory record's name parts (3 and 4) exactly as received.
QString TCommandQUV::taskNameHalf(int sub, int factoryPart, int task)
{
    // Part 0 can stand for the measuring task because the factory record uses its parts 0 to 2 for
    // configuration, so no name half has that number.
    if (factoryPart == 0) {
        sendTask(5, sub, task);
        // The half is not trimmed because its blanks may lie inside the full name: "Pump 1" comes
        // as "Pump" and " 1  ", and trimming the second half would join them to "Pump1".
        return answerChars(3, 4, true, false);
    }
    sendFactoryTask(sub, factoryPart, task);
    return answerChars(3, 4, false, false);
}

// --- code 6 -----------------------------------------------------------------------------------

void TCommandQUV::writeTaskLong(int sub, int task, std::uint32_t value)
{
    requestTask(sub, task);
    FPacketTx.SetDWordLH(3, value);
    send(6);
}

void TCommandQUV::F6_2_SetTaskMeasRate(int task, std::uint32_t rate) { writeTaskLong(2, task, rate); }
void TCommandQUV::F6_4_SetTaskPreTime(int task, std::uint32_t pretime) { writeTaskLong(4, task, pretime); }
void TCommandQUV::F6_5_setTaskOptions(int task, std::uint32_t options) { writeTaskLong(5, task, options); }

void TCommandQUV::writeTaskName(int sub, int task, const QString& name, int from)
{
    requestTask(sub, task);
    putChars(3, name, from, 4);
    send(6);
}

// Both halves take the whole name and cut out their own four characters: "Outdoor" is sent as
// "Outd" and then as "oor" with one blank. Characters from the ninth on are not sent.
void TCommandQUV::F6_16_SetTaskName1(int task, const QString& name) { writeTaskName(16, task, name, 0); }
void TCommandQUV::F6_17_SetTaskName2(int task, const QString& name) { writeTaskName(17, task, name, 4); }

// --- code 7 -----------------------------------------------------------------------------------

void TCommandQUV::F7_0_GetChannels(std::uint8_t& channels)
{
    request(0);
    send(7);
    channels = FPacketRx.byteAt(1);
}

// Control bytes become blanks before the trimming, so a field padded with zero bytes loses its
// padding and one made only of them comes back empty.
QString TCommandQUV::channelText(int code, int sub, int ch)
{
    sendChannel(code, sub, ch);
    return answerChars(1, 6, true, true);
}

// Sub-commands 2, 6, 10 and 14 read the name of a level, and the number after each reads the unit
// of that level.
void TCommandQUV::F7_2_GetChannelName(int ch, QString& name) { name = channelText(7, 2, ch); }
void TCommandQUV::F7_3_GetChannelUnit(int ch, QString& name) { name = channelText(7, 3, ch); }
void TCommandQUV::F7_6_GetChannelDeviceName(int ch, QString& name) { name = channelText(7, 6, ch); }
void TCommandQUV::F7_7_GetChannelDeviceUnit(int ch, QString& name) { name = channelText(7, 7, ch); }
void TCommandQUV::F7_10_GetChannelBaseName(int ch, QString& name) { name = channelText(7, 10, ch); }
void TCommandQUV::F7_11_GetChannelBaseUnit(int ch, QString& name) { name = channelText(7, 11, ch); }
void TCommandQUV::F7_14_GetChannelDispName(int ch, QString& name) { name = channelText(7, 14, ch); }
void TCommandQUV::F7_15_GetChannelDispUnit(int ch, QString& name) { name = channelText(7, 15, ch); }

void TCommandQUV::channelCtrlGain(int ch, std::uint16_t& ID, bool& Enabled, bool& Math, std::uint8_t& FlexChannel, float& gain)
{
    sendChannel(7, 4, ch);
    // One word packs the ID into its low 12 bits and flags into the upper four. 0xA012 gives ID
    // 0x012, Enabled true, Math false and FlexChannel 1.
    const std::uint16_t word = FPacketRx.GetWordLH(1);
    ID = word & 0x0FFF;
    // Bit 13 is tested first, so a word with both bits 13 and 12 set gives 1, not 2.
    FlexChannel = (word & 0x2000) ? 1 : (word & 0x1000) ? 2 : 0;
    Math = (word & 0x4000) != 0;
    Enabled = (word & 0x8000) != 0;
    gain = channelAnswerFloat(4);
}

void TCommandQUV::F7_5_GetChannelOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, 5, ch);
    // The format byte is passed on whole here, whereas the device and level offset reads mask it.
    format = FPacketRx.byteAt(1);
    cfg = FPacketRx.byteAt(2);
    ofs = channelAnswerFloat(5);
}

void TCommandQUV::channelGain(int sub, int ch, std::uint16_t& ID, float& gain)
{
    sendChannel(7, sub, ch);
    ID = FPacketRx.GetWordLH(1);
    gain = channelAnswerFloat(sub);
}

void TCommandQUV::F7_8_GetChannelDeviceGain(int ch, std::uint16_t& ID, float& gain) { channelGain(8, ch, ID, gain); }
void TCommandQUV::F7_12_GetChannelBaseGain(int ch, std::uint16_t& ID, float& gain) { channelGain(12, ch, ID, gain); }
void TCommandQUV::F7_16_GetChannelDispGain(int ch, std::uint16_t& ID, float& gain) { channelGain(16, ch, ID, gain); }

void TCommandQUV::F7_9_GetChannelDeviceOfs(int ch, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, 9, ch);
    // Only the low three bits are the format, so 0x0B gives 3. F15_32_SetChannelDeviceFormatName
    // applies the same mask when writing.
    format = FPacketRx.byteAt(1) & 0x07;
    cfg = FPacketRx.byteAt(2);
    ofs = channelAnswerFloat(9);
}

void TCommandQUV::channelLevelOfs(int sub, int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    sendChannel(7, sub, ch);
    const std::uint8_t b1 = FPacketRx.byteAt(1);
    // A byte of 0x83 means format 3 and disabled. 0xFF also reads as disabled, with format 127.
    format = b1 & 0x7F;
    enabled = (b1 & 0x80) == 0;
    cfg = FPacketRx.byteAt(2);
    ofs = channelAnswerFloat(sub);
}

void TCommandQUV::F7_13_GetChannelBaseOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    channelLevelOfs(13, ch, enabled, format, cfg, ofs);
}

void TCommandQUV::F7_17_GetChannelDispOfs(int ch, bool& enabled, std::uint8_t& format, std::uint8_t& cfg, float& ofs)
{
    channelLevelOfs(17, ch, enabled, format, cfg, ofs);
}

void TCommandQUV::F7_21_getLimitSettingsAndL1(int ch, std::uint8_t& ctrl, std::uint8_t& ctrl2, float& value)
{
    sendChannel(7, 21, ch);
    ctrl = FPacketRx.byteAt(1);
    ctrl2 = FPacketRx.byteAt(2);
    value = channelAnswerFloat(21);
}

void TCommandQUV::channelFloat(int sub, int ch, float& value)
{
    sendChannel(7, sub, ch);
    value = channelAnswerFloat(sub);
}

void TCommandQUV::F7_22_getLimitL2(int ch, float& value) { channelFloat(22, ch, value); }
void TCommandQUV::F7_33_GetChannelCalP1I(int ch, float& value) { channelFloat(33, ch, value); }
void TCommandQUV::F7_34_GetChannelCalP2S(int ch, float& value) { channelFloat(34, ch, value); }
void TCommandQUV::F7_35_GetChannelCalP2I(int ch, float& value) { channelFloat(35, ch, value); }

// Because of the signed test, an all-ones byte reads as -1 and counts as not enabled, just as 0
// does.
void TCommandQUV::F7_32_GetChannelCalP1S(int ch, bool& enabled, float& value)
{
    sendChannel(7, 32, ch);
    // Enabled is a positive signed byte (1 to 127).
    enabled = static_cast<std::int8_t>(FPacketRx.byteAt(1)) > 0;
    value = channelAnswerFloat(32);
}

void TCommandQUV::F7_48_GetRecordCfgRate(int ch, std::uint8_t& cfg, std::uint8_t& mask, std::uint16_t& rateL,
                                         std::uint16_t& rateH)
{
    sendChannel(7, 48, ch);
    cfg = FPacketRx.byteAt(1);
    mask = FPacketRx.byteAt(2);
    rateL = FPacketRx.GetWordLH(3);
    rateH = FPacketRx.GetWordLH(5);
}

// --- code 8 (and the device level's service writes of code 15) --------------------------------

void TCommandQUV::writeFormatName(int code, int sub, int ch, std::uint8_t formatByte, const QString& name)
{
    requestChannel(sub, ch);
    FPacketTx.setByte(3, formatByte);
    putChars(4, name, 0, 3);
    send(code);
}

// This also sets the cfg byte, so renaming a channel needs its current cfg value to be passed
// along.
void TCommandQUV::writeCfgName(int code, int sub, int ch, std::uint8_t cfg, const QString& name)
{
    requestChannel(sub, ch);
    FPacketTx.setByte(3, cfg);
    putChars(4, name, 3, 3);
    send(code);
}

// The characters start at b4 as in the name writes, and b3 stays 0. A unit of up to three
// characters makes the second part three blanks, which clears the rest of an older unit.
void TCommandQUV::writeUnitPart(int code, int sub, int ch, const QString& name, int from)
{
    requestChannel(sub, ch);
    putChars(4, name, from, 3);
    send(code);
}

void TCommandQUV::writeChannelFloat(int code, int sub, int ch, float value)
{
    requestChannel(sub, ch);
    putFloat(value);
    send(code);
}

// The Disp writes are numbered six above their Base counterparts, 8 to 13 against 2 to 7. The
// device-level writes of code 15 keep the same order at 32 to 37.
void TCommandQUV::F8_2_SetChannelBaseFormatName(int ch, bool enabled, std::uint8_t format, const QString& name)
{
    writeFormatName(8, 2, ch, levelFormatByte(enabled, format), name);
}

void TCommandQUV::F8_8_SetChannelDispFormatName(int ch, bool enabled, std::uint8_t format, const QString& name)
{
    writeFormatName(8, 8, ch, levelFormatByte(enabled, format), name);
}

void TCommandQUV::F8_3_SetChannelBaseCfgName(int ch, std::uint8_t cfg, const QString& name) { writeCfgName(8, 3, ch, cfg, name); }
void TCommandQUV::F8_9_SetChannelDispCfgName(int ch, std::uint8_t cfg, const QString& name) { writeCfgName(8, 9, ch, cfg, name); }
void TCommandQUV::F8_4_SetChannelBaseUnit1(int ch, const QString& name) { writeUnitPart(8, 4, ch, name, 0); }
void TCommandQUV::F8_5_SetChannelBaseUnit2(int ch, const QString& name) { writeUnitPart(8, 5, ch, name, 3); }
void TCommandQUV::F8_10_SetChannelDispUnit1(int ch, const QString& name) { writeUnitPart(8, 10, ch, name, 0); }
void TCommandQUV::F8_11_SetChannelDispUnit2(int ch, const QString& name) { writeUnitPart(8, 11, ch, name, 3); }
void TCommandQUV::F8_6_SetChannelBaseGain(int ch, float gain) { writeChannelFloat(8, 6, ch, gain); }
void TCommandQUV::F8_7_SetChannelBaseOfs(int ch, float ofs) { writeChannelFloat(8, 7, ch, ofs); }
void TCommandQUV::F8_12_SetChannelDispGain(int ch, float gain) { writeChannelFloat(8, 12, ch, gain); }
void TCommandQUV::F8_13_SetChannelDispOfs(int ch, float ofs) { writeChannelFloat(8, 13, ch, ofs); }
void TCommandQUV::F8_21_setLimitL1(int ch, float value) { writeChannelFloat(8, 21, ch, value); }
void TCommandQUV::F8_22_setLimitL2(int ch, float value) { writeChannelFloat(8, 22, ch, value); }
void TCommandQUV::F8_32_SetChannelCalP1S(int ch, float value) { writeChannelFloat(8, 32, ch, value); }
void TCommandQUV::F8_33_SetChannelCalP1I(int ch, float value) { writeChannelFloat(8, 33, ch, value); }
void TCommandQUV::F8_34_SetChannelCalP2S(int ch, float value) { writeChannelFloat(8, 34, ch, value); }

void TCommandQUV::F8_35_36_SetChannelCalP2I(int ch, bool enabled, float value)
{
    // The float fills b3 to b6 and leaves no byte for a flag, so the flag selects the sub-command:
    // 36 when enabled, 35 when not.
    writeChannelFloat(8, enabled ? 36 : 35, ch, value);
}

// The two control bytes go out in b3 and b4, but F7_21_getLimitSettingsAndL1 finds them in b1 and
// b2, ahead of the limit value.
void TCommandQUV::F8_20_setLimitSettings(int ch, std::uint8_t ctrl, std::uint8_t ctrl2)
{
    requestChannel(20, ch);
    FPacketTx.setByte(3, ctrl);
    FPacketTx.setByte(4, ctrl2);
    send(8);
}

// F7_48_GetRecordCfgRate returns six bytes in one answer, but a request has only b3 to b6 for
// data. A full write thus needs this call and F8_49_SetRecordRate.
void TCommandQUV::F8_48_SetRecordCfg(int ch, std::uint8_t cfg, std::uint8_t mask)
{
    requestChannel(48, ch);
    FPacketTx.setByte(3, cfg);
    FPacketTx.setByte(4, mask);
    send(8);
}

void TCommandQUV::F8_49_SetRecordRate(int ch, std::uint16_t rateL, std::uint16_t rateH)
{
    requestChannel(49, ch);
    FPacketTx.SetWordLH(3, rateL);
    FPacketTx.SetWordLH(5, rateH);
    send(8);
}

// --- code 10 ----------------------------------------------------------------------------------

void TCommandQUV::F10_1_WakeUp()
{
    request(1);
    send(10);
}

void TCommandQUV::F10_2_Sleep()
{
    request(2);
    send(10);
}

bool TCommandQUV::F10_3_IsBusy()
{
    request(3);
    send(10);
    // Bit 7 is set when the logger is ready: 0x80 gives false and 0x00 gives true. A failed
    // exchange raises and is not reported as busy.
    return (FPacketRx.byteAt(1) & 0x80) == 0;
}

std::uint16_t TCommandQUV::F10_5_GetFormatType()
{
    request(5);
    send(10);
    return FPacketRx.byteAt(1);
}

// The selector decides what index counts: 0 for blocks, 1 for sectors, 2 for the whole chip, where
// index is 0. The same index with another selector erases a different area. The guard word fills
// b5 and b6.
void TCommandQUV::eraseRequest(int selector, std::uint16_t index)
{
    request(6, selector);
    FPacketTx.SetWordLH(3, index);
    FPacketTx.SetWordLH(5, firmware::kEraseGuard);
    send(10);
}

void TCommandQUV::F10_6_EraseBlock(std::uint16_t block) { eraseRequest(0, block); }
void TCommandQUV::F10_6_EraseSector(std::uint16_t sector) { eraseRequest(1, sector); }
void TCommandQUV::F10_6_EraseChip() { eraseRequest(2, 0); }

// --- code 11 ----------------------------------------------------------------------------------

// b1 or b2 select the RAM page, depending on the family; the page read itself has both at 0.
void TCommandQUV::pageRequest(int selectorByte, std::uint16_t page, const TPacket& into, TPacket& request)
{
    // The lower limit also keeps the byte count below from becoming negative.
    if (into.size() < 8)
        throw EQuv(QStringLiteral("Page packet too small"));
    request.Clear();
    if (selectorByte > 0)
        request.setByte(selectorByte, 1);
    request.SetWordLH(3, page);
    // The number of page bytes is derived from the receiving packet, less the code byte and the
    // CRC, so request and packet agree: a packet of 258 bytes asks for 256.
    request.SetWordLH(5, static_cast<std::uint16_t>(into.size() - 2));
}

// This is a complete exchange with the shared FPacketTx. Afterwards the page's bytes start at byte
// 1 of into, after the code byte.
void TCommandQUV::readPageInto(int selectorByte, std::uint16_t page, TPacket& into)
{
    pageRequest(selectorByte, page, into, FPacketTx);
    TransferCommand(11, FPacketTx, into);
}

void TCommandQUV::checkPageNo(std::int64_t Page)
{
    // The test is made on the 64-bit value because both callers narrow it to 16 bits afterwards;
    // unchecked, page 65536 would become page 0.
    if (Page < 0 || Page >= kPageCount)
        throw EQuv(QStringLiteral("Page number %1 out of range").arg(Page));
}

// The page lands in the same FPacketPage that the two-part read uses, so bytes still needed from
// an earlier page must be used or copied first.
void TCommandQUV::F11_0_ReadPage(std::int64_t Page)
{
    checkPageNo(Page);
    readPageInto(0, static_cast<std::uint16_t>(Page), FPacketPage);
}

// --- code 15 ----------------------------------------------------------------------------------

void TCommandQUV::F15_0_ActivateFactoryMode()
{
    request(0);
    FPacketTx.SetWordLH(3, FFactoryAccessCode);
    send(kFactoryCode);
}

// Activation uses the same sub-command; the difference is that b3 and b4 stay 0 here, which relies
// on request() having cleared them.
void TCommandQUV::F15_0_DeactivateFactoryMode()
{
    request(0);
    send(kFactoryCode);
}

void TCommandQUV::F15_5_SetSN(std::uint32_t sn)
{
    request(5);
    FPacketTx.SetDWordLH(3, sn);
    send(kFactoryCode);
}

void TCommandQUV::F15_6_ActivateSection(std::uint8_t section)
{
    request(6, section);
    // Sub-commands 6, 7 and 10 carry this guard in b3 and b4, where 5, 9 and 11 carry the value to
    // be stored.
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(kFactoryCode);
}

void TCommandQUV::F15_7_ClearSection(std::uint8_t section)
{
    request(7, section);
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(kFactoryCode);
}

void TCommandQUV::F15_8_GetCfg(std::uint16_t& module)
{
    request(8);
    send(kFactoryCode);
    module = FPacketRx.GetWordLH(3);
}

void TCommandQUV::F15_9_SetCfg(std::uint16_t module)
{
    request(9);
    FPacketTx.SetWordLH(3, module);
    send(kFactoryCode);
}

void TCommandQUV::F15_10_ActivateUpdate()
{
    request(10);
    FPacketTx.SetWordLH(3, firmware::kServiceGuard);
    send(kFactoryCode);
}

void TCommandQUV::F15_11_setApp(std::uint16_t id)
{
    request(11);
    FPacketTx.SetWordLH(3, id);
    send(kFactoryCode);
}

void TCommandQUV::F15_12_setIntInfo(std::uint8_t addr, const QString& info)
{
    request(12, addr);
    // The text is taken from its start whatever addr is, unlike in writeName, so the caller passes
    // just the four characters meant for this address.
    putChars(3, info, 0, 4);
    send(kFactoryCode);
}

// A factory task record is read in five parts of four bytes: 0 to 2 are configuration, 3 and 4 the
// name. Sub-command 16 reads a part and 17 writes it, with the values in the same places in b3 to
// b6.
void TCommandQUV::F15_16_getTaskConfig0(int task, std::uint8_t& all_task_no, std::uint8_t& slot_mask, std::uint16_t& config1)
{
    sendFactoryTask(16, 0, task);
    all_task_no = FPacketRx.byteAt(3);
    slot_mask = FPacketRx.byteAt(4);
    config1 = FPacketRx.GetWordLH(5);
}

void TCommandQUV::F15_16_getTaskConfig1(int task, std::uint16_t& config2, std::uint16_t& pin_mask_EIF)
{
    sendFactoryTask(16, 1, task);
    config2 = FPacketRx.GetWordLH(3);
    pin_mask_EIF = FPacketRx.GetWordLH(5);
}

void TCommandQUV::F15_16_getTaskConfig2(int task, std::uint16_t& pin_mask_ADC, std::uint16_t& pin_mask_SD)
{
    sendFactoryTask(16, 2, task);
    pin_mask_ADC = FPacketRx.GetWordLH(3);
    pin_mask_SD = FPacketRx.GetWordLH(5);
}

void TCommandQUV::F15_16_getTaskName1(int task, QString& name) { name = taskNameHalf(16, 3, task); }
void TCommandQUV::F15_16_getTaskName2(int task, QString& name) { name = taskNameHalf(16, 4, task); }

void TCommandQUV::F15_17_setTaskConfig0(int task, std::uint8_t all_task_no, std::uint8_t slot_mask, std::uint16_t config1)
{
    requestFactoryTask(17, 0, task);
    FPacketTx.setByte(3, all_task_no);
    FPacketTx.setByte(4, slot_mask);
    FPacketTx.SetWordLH(5, config1);
    send(kFactoryCode);
}

// Only part 1 is sent, so a complete configuration takes all three setters. For task 2 this one
// sends b2 = 0x12.
void TCommandQUV::F15_17_setTaskConfig1(int task, std::uint16_t config2, std::uint16_t pin_mask_EIF)
{
    requestFactoryTask(17, 1, task);
    FPacketTx.SetWordLH(3, config2);
    FPacketTx.SetWordLH(5, pin_mask_EIF);
    send(kFactoryCode);
}

void TCommandQUV::F15_17_setTaskConfig2(int task, std::uint16_t pin_mask_ADC, std::uint16_t pin_mask_SD)
{
    requestFactoryTask(17, 2, task);
    FPacketTx.SetWordLH(3, pin_mask_ADC);
    FPacketTx.SetWordLH(5, pin_mask_SD);
    send(kFactoryCode);
}

void TCommandQUV::F15_17_setTaskName1(int task, const QString& name)
{
    requestFactoryTask(17, 3, task);
    putChars(3, name, 0, 4);
    send(kFactoryCode);
}

void TCommandQUV::F15_17_setTaskName2(int task, const QString& name)
{
    requestFactoryTask(17, 4, task);
    putChars(3, name, 4, 4);
    send(kFactoryCode);
}

void TCommandQUV::F15_18_GetDisabledTask(int task, std::uint8_t& all_task_no)
{
    // b2 holds the bare task number without a part nibble, so the general task check applies and
    // not the limit of 15.
    sendTask(kFactoryCode, 18, task);
    all_task_no = FPacketRx.byteAt(3);
}

void TCommandQUV::F15_19_SetDisabledTask(int task, std::uint8_t all_task_no)
{
    requestTask(19, task);
    FPacketTx.setByte(3, all_task_no);
    send(kFactoryCode);
}

void TCommandQUV::F15_20_GetTasksCtrl(std::uint8_t& all_tasks, std::uint8_t& registered_tasks,
                                      std::uint8_t& registered_tasks_max, std::uint8_t& disabled_tasks_max)
{
    request(20);
    send(kFactoryCode);
    all_tasks = FPacketRx.byteAt(1);
    registered_tasks = FPacketRx.byteAt(2);
    registered_tasks_max = FPacketRx.byteAt(3);
    disabled_tasks_max = FPacketRx.byteAt(4);
}

void TCommandQUV::F15_21_GetTaskInfo(int task, std::uint16_t& ID, std::uint16_t& cfg, std::uint8_t& ChannelBase,
                                     std::uint8_t& ChannelCnt)
{
    taskInfo(kFactoryCode, 21, task, ID, cfg, ChannelBase, ChannelCnt);
}

void TCommandQUV::F15_32_SetChannelDeviceFormatName(int ch, std::uint8_t format, const QString& name)
{
    // The mask drops bits 3 to 7, so format 9 goes out as 1. This level has no enable flag, which
    // is why levelFormatByte is not used.
    writeFormatName(kFactoryCode, 32, ch, format & 0x07, name);
}

void TCommandQUV::F15_33_SetChannelDeviceCfgName(int ch, std::uint8_t cfg, const QString& name)
{
    writeCfgName(kFactoryCode, 33, ch, cfg, name);
}

void TCommandQUV::F15_34_SetChannelDeviceUnit1(int ch, const QString& name) { writeUnitPart(kFactoryCode, 34, ch, name, 0); }
void TCommandQUV::F15_35_SetChannelDeviceUnit2(int ch, const QString& name) { writeUnitPart(kFactoryCode, 35, ch, name, 3); }
// Device gain and offset are written with code 15 but read with code 7, through
// F7_8_GetChannelDeviceGain and F7_9_GetChannelDeviceOfs.
void TCommandQUV::F15_36_SetChannelDeviceGain(int ch, float gain) { writeChannelFloat(kFactoryCode, 36, ch, gain); }
void TCommandQUV::F15_37_SetChannelDeviceOfs(int ch, float ofs) { writeChannelFloat(kFactoryCode, 37, ch, ofs); }

} // namespace quv
