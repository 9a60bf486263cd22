/*
 * Carries out one order against the logger: Execute sorts it into a class, opens the link, lets
 * one run function do the work, then settles the model copies and closes the link, also when an
 * exception passes through. Before talking to the logger, the run functions choose which model
 * copy to work on. The section flags isRead, isChanged and enqWrite carry what is known from one
 * order to the next and decide what is read or written. The helpers towards the end take the
 * command set and the model from their caller, so that both logger families can share the same
 * sequences.
 */
#include "control/ubTask.h"

#include "comm/ubCommandQUV.h"
#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "control/ubThread.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace quv {
namespace {

// Bounds how long a stop request can go unnoticed during a wait: the flag is looked at again after
// each slice.
constexpr int kSleepSliceMs = 5;
constexpr double kMaxClockDifferenceS = 864000.0; // ten days

bool terminationRequested()
{
    // Outside a worker thread there is no current thread object; that counts as "not terminated",
    // so a wait there runs its full time.
    const TQuvThread* thread = TQuvThread::current();
    return thread && thread->isTerminated();
}

} // namespace

void InterruptibleSleep(int ms)
{
    using clock = std::chrono::steady_clock;
    // The deadline is fixed once, so slices that oversleep do not add up, and the steady clock
    // keeps a change of the system time from stretching or cutting the wait. A negative ms is
    // treated as 0.
    const auto end = clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    while (true) {
        // Checked before the time, so even a wait of 0 ms raises the cancel when the worker has
        // been told to stop.
        if (terminationRequested())
            throw EQuv(tecCANCEL);
        // The cast drops fractions, so a remainder under 1 ms counts as finished.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        if (left <= 0)
            return;
        // The last slice is cut to what is left: 12 ms is slept as about 5, 5 and 2.
        QThread::msleep(static_cast<unsigned long>(std::min<long long>(left, kSleepSliceMs)));
    }
}

TTask::TTask(TBaseController& controller) : TBaseTask(controller) {}

TController& TTask::controller() const
{
    // The cast to a reference throws std::bad_cast when the task was built with a controller that
    // is not a TController.
    return dynamic_cast<TController&>(*FController);
}

void TTask::deviceWait(int ms) const
{
    // An empty function means that no replacement was set. A replacement takes over the whole
    // wait, including any reaction to a cancel.
    if (FDeviceWait)
        FDeviceWait(ms);
    else
        InterruptibleSleep(ms);
}

TQuvThread* TTask::worker()
{
    return TQuvThread::current();
}

void TTask::postProgress(int position)
{
    // Clamped before the cast to unsigned, where -1 would turn into 4294967295. Without a worker
    // the position is dropped silently.
    if (TQuvThread* thread = worker())
        thread->postProgress(static_cast<std::uint32_t>(std::max(position, 0)));
}

void TTask::postMaxProgress(int maximum)
{
    if (TQuvThread* thread = worker())
        thread->postMaxProgress(static_cast<std::uint32_t>(std::max(maximum, 0)));
}

void TTask::sendText(const QString& text)
{
    if (TQuvThread* thread = worker())
        thread->sendText(text);
}

// ---------------------------------------------------------------------------------------------
TTask::OrderClass TTask::classify(TOrder order)
{
    // Decides which run function Execute picks. An order not listed here falls to Plain, so a new
    // section order must be added to the OneSection group or its section is never looked up.
    switch (order) {
    case orderReadAllSections:
        return OrderClass::ReadAll;
    case orderApplyConfig:
    case orderApplyConfigAndSave:
    case orderApplyConfigAndStart:
    case orderApplyConfigAndSaveAndStart:
        return OrderClass::Apply;
    case orderStoreConfig:
    case orderApplyConfigAndSaveAndStartP2:
        return OrderClass::Store;
    case orderLoadConfig:
        return OrderClass::Load;
    case orderStartKE:
    case orderStopKE:
    case orderUpdateKE:
    case orderWriteSettingsKE:
    case orderReadCfgDevice:
    case orderReadCfgRecord:
    case orderReadCfgCalibration:
    case orderReadCfgKE:
        return OrderClass::OneSection;
    default:
        return OrderClass::Plain;
    }
}

bool TTask::plainOperation(TOrder order)
{
    // Reached only for orders classed as Plain. An order without a case here still gets the link
    // opened and the logger state refreshed by its callers, then reports failure.
    switch (order) {
    case orderReadInitialInfo: return ReadInit();
    case orderSetup: return ReadSetup();
    case orderStart:
    case orderStartMultiple: return StartLogger();
    case orderStop:
    case orderStopMultiple:
    case orderApplyConfigStopDevice: return StopLogger();
    case orderStartRealTime: return ReadRealTime();
    case orderRecordsList: return ReadRecordInfoOnly();
    case orderRecordsReadout: return ReadRecordData();
    case orderUpdateLoggerState: return UpdateLoggerState();
    case orderUpdateSensorData: return UpdateSensorReadings();
    case orderUpdateSensorDataWait: return UpdateSensorReadingsWait();
    case orderReadCalValue: return ReadCaliValue();
    case orderFormat:
    case orderFormatMultiple: return FormatLogger();
    default: return false;
    }
}

bool TTask::Execute(TOrder order)
{
    TController& c = controller();
    const OrderClass orderClass = classify(order);
    // Section lookups and loops need the family's sections (both families have three).
    const bool withSections = c.Sections().Count() > 1;
    TSection* section = nullptr;
    if (orderClass == OrderClass::OneSection) {
        // Resolved before the link is opened, so an order that no section serves costs no traffic
        // with the logger.
        section = withSections ? c.Sections().getSectionByOrder(order) : nullptr;
        if (!section)
            return TBaseTask::Execute(order); // nothing serves it: fails without the link
    }
    // Sampled before the run functions, since they set and clear the isRead flags this answer
    // depends on. It later selects the copy that a read or load starts from.
    const bool someSectionRead = anySectionRead();

    bool result = false;
    try {
        c.openTransfer();
        switch (orderClass) {
        case OrderClass::Plain: result = runPlain(order); break;
        case OrderClass::ReadAll: result = runReadAll(someSectionRead); break;
        case OrderClass::Apply: result = runApply(); break;
        case OrderClass::Store: result = runStore(); break;
        case OrderClass::Load: result = runLoad(someSectionRead); break;
        case OrderClass::OneSection: result = runOneSection(*section, someSectionRead); break;
        }
        // Matches the copy that runPlain started: a refresh copy is closed with refreshEnded,
        // while the calibration reading and the configuration orders used another copy and are
        // settled instead.
        if (orderClass == OrderClass::Plain && order != orderReadCalValue)
            controller().refreshEnded(order == orderReadInitialInfo);
        else
            c.settleCopies();
    } catch (...) {
        // A section read that broke off leaves nothing marked as read.
        if (orderClass == OrderClass::ReadAll || orderClass == OrderClass::OneSection)
            ResetAllSections();
        c.settleCopies(); // what it did read before breaking off is the logger's
        // The link is closed before the exception travels on, so the next order can open it again
        // whatever went wrong in this one.
        c.closeTransfer();
        throw;
    }
    // Stands outside the try block, so an exception raised while closing does not enter the
    // handler and close the link a second time.
    c.closeTransfer();
    return result;
}

bool TTask::anySectionRead() const
{
    return !sectionsWhere(&TSection::isRead, true).empty();
}

std::vector<TOrder> TTask::sectionsWhere(bool TSection::*flag, bool value) const
{
    // The flag comes in as a pointer to member, which lets one loop answer for isRead, isChanged
    // and enqWrite alike. An empty result means that no section matches.
    std::vector<TOrder> found;
    const TSectionsList& sections = controller().Sections();
    for (int i = 0; i < sections.Count(); ++i)
        if (sections.getItem(i)->*flag == value)
            found.push_back(sections.getItem(i)->Order);
    return found;
}

TModelCopies& TTask::copies() const
{
    return controller().Copies();
}

TModelCopies::From TTask::readBase(bool someSectionRead)
{
    // Once something has been read, the stored copy is the base, so that a later read adds to it
    // instead of starting over from the live one.
    return someSectionRead ? TModelCopies::From::Stored : TModelCopies::From::Live;
}

TModelCopies::From TTask::editedOrReadBase() const
{
    // Unlike readBase, this lets unsaved edits win for as long as a work copy is being edited.
    return copies().editing() ? TModelCopies::From::Work : readBase();
}

bool TTask::runPlain(TOrder order)
{
    // The calibration dialog measures on the work copy as the wizard left it; every other plain
    // order works on the refresh copy, so that no wizard or dialog loses its edits to it.
    if (order == orderReadCalValue)
        copies().startWork(TModelCopies::From::Work);
    else
        copies().startRefresh();
    // orderUpdateLoggerState is left out because plainOperation makes that very call; otherwise
    // the logger would be asked twice. The result of this refresh is not looked at, so a false
    // here does not stop the order.
    if (order != orderUpdateLoggerState)
        UpdateLoggerState();
    return plainOperation(order);
}

bool TTask::runSectionSteps(const TLangRes& stepText, const std::function<bool(const TSection&)>& wanted,
                            const std::function<bool(TSection&)>& step)
{
    TSectionsList& sections = controller().Sections();
    bool result = true;
    int counter = 0;
    // With no more than one section nothing is run: the closing text and progress 0 are still
    // sent, and the result is true.
    if (sections.Count() > 1) {
        for (int i = 0; i < sections.Count(); ++i) {
            TSection& section = *sections.getItem(i);
            if (!wanted(section))
                continue;
            // The counter holds the steps already done, so with three wanted sections the
            // positions are 0, 1, 2 and finally 3. Sections that are not wanted do not move it.
            postProgress(counter);
            sendText(LoadLangText(stepText));
            // The step stands on the left of && on purpose: it runs even after an earlier one
            // failed. If the first of three fails, the other two are still processed and the total
            // stays false.
            result = step(section) && result;
            ++counter;
        }
    }
    sendText(LoadLangText(ltFinishingUp));
    postProgress(counter);
    return result;
}

bool TTask::readMissingSections()
{
    // Remembers what this call tried, so that a failure takes back only those marks. With A read
    // earlier, B read now and C failing, the loop below clears B and C and leaves A alone.
    std::vector<TSection*> readNow;
    const bool result = runSectionSteps(
        ltReading, [](const TSection& section) { return !section.isRead; },
        [&readNow](TSection& section) {
            // A section without a read function counts as failed, and so does the whole reading.
            section.isRead = section.ReadSectionFn && section.ReadSectionFn();
            // Noted whether the read succeeded or not, since after a failure the successful ones
            // must be taken back as well.
            readNow.push_back(&section);
            return section.isRead;
        });
    if (result)
        return true;
    // Nothing of a reading that failed counts as read: the next one asks the logger again.
    for (TSection* section : readNow)
        section->isRead = false;
    ResetAllSections();
    return false;
}

bool TTask::runReadAll(bool someSectionRead)
{
    copies().startWork(readBase(someSectionRead));
    UpdateLoggerState();
    const bool result = readMissingSections();
    // The sensor values and the clock are read even when a section failed; their outcome does not
    // change the result.
    UpdateSensorReadings();
    cmdReadRTC();
    // The changed sections are handed to the copies only after a complete read, so a partial one
    // is not reported as a new state.
    if (result)
        copies().read(sectionsWhere(&TSection::isChanged, true));
    return result;
}

bool TTask::runApply()
{
    ResetAllSections();
    // The logger keeps some settings of each section in sections it shares with the others:
    // what is left out of the write goes there as the logger holds it.
    const std::vector<TOrder> unwritten = sectionsWhere(&TSection::enqWrite, false);
    // The list is taken before the steps run, because each written section clears its enqWrite and
    // a later query would name it too. The same list serves again at the end.
    copies().startApply(unwritten);
    // Has to stand ahead of the first save: once a section has been written, refusing the logger
    // would come too late.
    refuseAnotherLogger();
    UpdateLoggerState();
    const bool result = runSectionSteps(
        ltApplying, [](const TSection& section) { return section.enqWrite; },
        [](TSection& section) {
            // A missing save function counts as a failed save. If the save throws instead, the
            // flags below keep their values and the section stays queued for writing.
            const bool saved = section.SaveSectionFn && section.SaveSectionFn();
            // Marked written also after a failed save; the order itself reports the failure.
            section.isRead = true;
            section.enqWrite = false;
            section.isChanged = false;
            return saved;
        });
    UpdateSensorReadingsWait();
    // Reached also when a save returned false, in step with the flags, which count such a section
    // as written. An exception skips it.
    copies().applied(unwritten);
    return result;
}

bool TTask::runStore()
{
    // Storing starts from the stored copy regardless of the read flags. Without a file name the
    // order fails here, before any command is sent.
    copies().startWork(TModelCopies::From::Stored);
    if (controller().SettingsFile().isEmpty())
        return false;
    UpdateLoggerState();
    return StoreConfiguration();
}

bool TTask::runLoad(bool someSectionRead)
{
    // A file may hold one section only, and a write of it needs the others as the logger has
    // them: what is not read yet is read first, and the file goes on top of what was read.
    copies().startWork(readBase(someSectionRead));
    UpdateLoggerState();
    // If the reading fails, the file is not opened, so its settings do not land on an incomplete
    // base.
    if (!readMissingSections())
        return false;
    // Must come before LoadConfiguration: what the logger holds is recorded first, and the file's
    // values are then laid over it.
    copies().read(sectionsWhere(&TSection::isChanged, true));
    const bool result = LoadConfiguration();
    if (result)
        copies().loaded();
    return result;
}

bool TTask::runOneSection(TSection& section, bool someSectionRead)
{
    sendText(LoadLangText(ltReading));
    copies().startWork(readBase(someSectionRead));
    UpdateLoggerState();
    // Asks the logger even if the section is already marked as read, unlike readMissingSections,
    // which skips such sections. A missing read function leaves it unread and the order fails.
    section.isRead = section.ReadSectionFn && section.ReadSectionFn();
    const bool result = section.isRead;
    UpdateSensorReadings();
    cmdReadRTC();
    if (result)
        copies().read(sectionsWhere(&TSection::isChanged, true));
    else
        ResetAllSections(); // what this read left half done is asked for again next time
    return result;
}

void TTask::refuseAnotherLogger()
{
    // A controller serves one logger, the one its port record names and its copies were read from.
    const TQuvPort& own = controller().QuvPort();
    std::uint16_t deviceClass = 0;
    std::uint32_t serial = 0;
    // A family that cannot ask for the identity skips the comparison, and the order goes on.
    if (!ReadIdentity(deviceClass, serial))
        return;
    // Both values have to match; the same serial number with another device class is refused too,
    // although the message names the serial numbers only.
    if (deviceClass != own.id_class || serial != own.id_sn)
        throw EQuv(tecANOTHER_LOGGER, QStringLiteral("The logger on the port is SN%1, the configuration is of SN%2")
                                          .arg(serial)
                                          .arg(own.id_sn));
}

namespace {

constexpr int kMemoryWakeWaitMs = 10;
constexpr int kMaxBusyWaits = 20;
constexpr int kFailedBusyWaits = 19;

// How a memory type is erased.
struct ErasePlan {
    enum Unit { Block, Sector, Chip } unit;
    int count;    // units, or busy polls of a chip erase
    int waitMs;   // between busy polls
};

// The type number picks unit, count and wait together. Type 2, for instance, erases 33 sectors
// with 500 ms between busy polls; an unlisted type is treated as 1024 blocks.
ErasePlan erasePlanOf(std::uint16_t type)
{
    switch (type) {
    case 1: return {ErasePlan::Block, 4096, 100};
    case 2: return {ErasePlan::Sector, 33, 500};
    case 3: return {ErasePlan::Chip, 250, 1000};
    default: return {ErasePlan::Block, 1024, 100};
    }
}

} // namespace

// Both families erase their memory alike: by blocks, sectors or the whole chip, as the memory's
// format type says, polling the busy flag between the steps.
void TTask::eraseMemoryWith(TCommandQUV& c)
{
    c.F10_1_WakeUp();
    deviceWait(kMemoryWakeWaitMs);
    const ErasePlan plan = erasePlanOf(c.F10_5_GetFormatType());
    // The same number bounds the progress: units for blocks and sectors, polls for a chip. A chip
    // erase can therefore jump from a low position to its end when the memory gets ready early.
    postMaxProgress(plan.count);

    bool failed = false;
    if (plan.unit == ErasePlan::Chip) {
        c.F10_6_EraseChip();
        bool busy = true;
        // Ends at the first idle answer. With 250 polls and 1000 ms between them, a chip gets
        // about 249 seconds before it counts as failed.
        for (int poll = 1; poll <= plan.count && busy; ++poll) {
            postProgress(poll);
            busy = c.F10_3_IsBusy();
            // There is no wait after the last poll, as nothing would be asked afterwards.
            if (busy && poll < plan.count)
                deviceWait(plan.waitMs);
        }
        failed = busy;
    } else {
        // Erases from the highest unit down to 0, while the progress counts up: with 4096 blocks,
        // i = 4095 gives position 1 and i = 0 gives 4096. The first failure ends the loop.
        for (int i = plan.count - 1; i >= 0 && !failed; --i) {
            const auto unit = static_cast<std::uint16_t>(i);
            if (plan.unit == ErasePlan::Sector)
                c.F10_6_EraseSector(unit);
            else
                c.F10_6_EraseBlock(unit);
            postProgress(plan.count - i);
            int waits = 0;
            // Caps the polling of one unit at 20 waits, which is 2 seconds for a block at 100 ms,
            // so a memory that stays busy cannot hold the worker forever.
            while (c.F10_3_IsBusy() && waits < kMaxBusyWaits) {
                deviceWait(plan.waitMs);
                ++waits;
            }
            failed = waits >= kFailedBusyWaits;
        }
    }

    // A timeout is kept in failed rather than thrown inside the loops, so that the memory is put
    // back to sleep before the error is raised.
    c.F10_2_Sleep();
    deviceWait(kMemoryWakeWaitMs);
    if (failed)
        throw EQuv(tecFORMAT);
}

namespace {

// The commands of one channel level; base and display take the same arguments.
struct LevelCommands {
    // Selects which info record of the channel the commands belong to. Record and commands sit in
    // one table, so a level cannot be paired with the commands of the other.
    TQuvChannelInfo TChannelQUVLevels::*info;
    void (TCommandQUV::*formatName)(int, bool, std::uint8_t, const QString&);
    void (TCommandQUV::*cfgName)(int, std::uint8_t, const QString&);
    void (TCommandQUV::*unit1)(int, const QString&);
    void (TCommandQUV::*unit2)(int, const QString&);
    void (TCommandQUV::*gain)(int, float);
    void (TCommandQUV::*ofs)(int, float);
};

constexpr LevelCommands kBaseLevel{&TChannelQUVLevels::BaseInfo,           &TCommandQUV::F8_2_SetChannelBaseFormatName,
                                   &TCommandQUV::F8_3_SetChannelBaseCfgName, &TCommandQUV::F8_4_SetChannelBaseUnit1,
                                   &TCommandQUV::F8_5_SetChannelBaseUnit2,   &TCommandQUV::F8_6_SetChannelBaseGain,
                                   &TCommandQUV::F8_7_SetChannelBaseOfs};
constexpr LevelCommands kDisplayLevel{&TChannelQUVLevels::DispInfo,           &TCommandQUV::F8_8_SetChannelDispFormatName,
                                      &TCommandQUV::F8_9_SetChannelDispCfgName, &TCommandQUV::F8_10_SetChannelDispUnit1,
                                      &TCommandQUV::F8_11_SetChannelDispUnit2,  &TCommandQUV::F8_12_SetChannelDispGain,
                                      &TCommandQUV::F8_13_SetChannelDispOfs};

// The read commands of one channel level; base and display answer alike.
struct LevelReadCommands {
    TQuvChannelInfo TChannelQUVLevels::*info;
    void (TCommandQUV::*name)(int, QString&);
    void (TCommandQUV::*unit)(int, QString&);
    void (TCommandQUV::*gain)(int, std::uint16_t&, float&);
    void (TCommandQUV::*ofs)(int, bool&, std::uint8_t&, std::uint8_t&, float&);
};

constexpr LevelReadCommands kBaseLevelRead{&TChannelQUVLevels::BaseInfo, &TCommandQUV::F7_10_GetChannelBaseName,
                                           &TCommandQUV::F7_11_GetChannelBaseUnit,
                                           &TCommandQUV::F7_12_GetChannelBaseGain,
                                           &TCommandQUV::F7_13_GetChannelBaseOfs};
constexpr LevelReadCommands kDisplayLevelRead{&TChannelQUVLevels::DispInfo, &TCommandQUV::F7_14_GetChannelDispName,
                                              &TCommandQUV::F7_15_GetChannelDispUnit,
                                              &TCommandQUV::F7_16_GetChannelDispGain,
                                              &TCommandQUV::F7_17_GetChannelDispOfs};

TChannelQUVLevels& levelsChannelAt(const TQUV& m, int ch)
{
    // Throws std::bad_cast if the model holds channels without levels. The index is not checked
    // here; callers stay below Channels().Count().
    return dynamic_cast<TChannelQUVLevels&>(m.Channels()[ch]);
}

std::uint8_t limitCtrlByte(const TQuvChannelLimit& limit)
{
    // Bits 0 to 2 hold the recording condition, bits 3 to 5 the alarm condition and bit 6 the
    // global trigger. Recording 2, alarm 3 and trigger on give 2 + 24 + 64 = 90, or 0x5A.
    // readLimitSettingsWith takes the byte apart the same way, so both must change together.
    return static_cast<std::uint8_t>((limit.rec_condition & 0x07) | ((limit.alarm_condition & 0x07) << 3)
                                     | (limit.global_trigger_enabled ? 0x40 : 0));
}

} // namespace

void TTask::writeChannelLevelWith(TCommandQUV& c, TQUV& m, ChannelLevel level)
{
    const LevelCommands& cmds = level == ChannelLevel::Base ? kBaseLevel : kDisplayLevel;
    for (int ch = 0; ch < m.Channels().Count(); ++ch) {
        TChannelQUVLevels& channel = levelsChannelAt(m, ch);
        if (!channel.Enabled)
            continue;
        // A reference into the model, not a copy: a name that counts as erased memory is cleared
        // in the model as well.
        TQuvChannelInfo& info = channel.*cmds.info;
        (c.*cmds.formatName)(ch, info.bEnabled, info.nDispFmt, info.sName);
        if (m.isEmptyString(info.sName))
            info.sName.clear();
        (c.*cmds.cfgName)(ch, channel.Cfg, info.sName);
        (c.*cmds.unit1)(ch, info.sUnit);
        (c.*cmds.unit2)(ch, info.sUnit);
        (c.*cmds.gain)(ch, info.dGain);
        (c.*cmds.ofs)(ch, info.dOfs);
    }
}

void TTask::writeChannelCalWith(TCommandQUV& c, TQUV& m)
{
    for (int ch = 0; ch < m.Channels().Count(); ++ch) {
        TChannelQUV& channel = m.Channels()[ch];
        if (!channel.Enabled)
            continue;
        c.F8_32_SetChannelCalP1S(ch, channel.Cal.P1S);
        c.F8_33_SetChannelCalP1I(ch, channel.Cal.P1I);
        c.F8_34_SetChannelCalP2S(ch, channel.Cal.P2S);
        // The enable flag travels with the last of the four calibration values here, whereas on
        // reading it arrives with the first one.
        c.F8_35_36_SetChannelCalP2I(ch, channel.Cal.bEnabled, channel.Cal.P2I);
        channel.bCalAllowed = !channel.Cal.bEnabled;
    }
}

void TTask::writeLimitSettingsWith(TCommandQUV& c, const TLimitList& limits, int channels, bool bleCondition)
{
    // The list is not fitted here, so the caller must bring at least as many limits as channels.
    // Disabled channels are written too.
    for (int ch = 0; ch < channels; ++ch) {
        const TQuvChannelLimit& limit = limits[ch];
        const std::uint8_t ctrl2 = bleCondition ? static_cast<std::uint8_t>(limit.ble_condition & 0x03) : 0;
        c.F8_20_setLimitSettings(ch, limitCtrlByte(limit), ctrl2);
        c.F8_21_setLimitL1(ch, static_cast<float>(limit.limit_L1));
        c.F8_22_setLimitL2(ch, static_cast<float>(limit.limit_L2));
    }
}

// ---------------------------------------------------------------------------------------------
// The reading both families share

void TTask::protectedStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // The kind and text of the first exception are lost at this point; callers see a single
        // error code for whatever went wrong in the step.
        throw EQuv(tecNO_QUV_EXCEPTION, QStringLiteral("Reading the logger failed"));
    }
}

QString TTask::unerased(const TQUV& model, const QString& text)
{
    return model.isEmptyString(text) ? QString() : text;
}

std::optional<std::int32_t> TTask::clockDifferenceS(TDateTime loggerTime)
{
    // Date values count in days, so the factor 86400 turns the difference into seconds. It is
    // positive when the logger is ahead.
    const double d = (loggerTime - CurrentDateTime()) * 86400.0;
    if (std::fabs(d) >= kMaxClockDifferenceS)
        return std::nullopt;
    // Rounds towards zero on both sides: 1.9 s ahead gives 1, and 0.9 s behind gives 0.
    return static_cast<std::int32_t>(std::trunc(d));
}

void TTask::readChannelsAndTasksWith(TCommandQUV& c, TQUV& m, TLimitList& limits, const ListReading& family)
{
    // The old list goes first, because newChannel appends: only from an empty list does the
    // position of a channel equal its number ch. The task list below relies on the same.
    m.Channels().clear();
    std::uint8_t channelCount = 0;
    c.F7_0_GetChannels(channelCount);
    for (int ch = 0; ch < channelCount; ++ch) {
        TChannelQUVLevels& channel = family.newChannel();
        // Marks the channel as not yet assigned; the check at the end looks for values that are
        // still negative.
        channel.MTaskNo = -1;
        QString text;
        c.F7_2_GetChannelName(ch, text);
        channel.Info.sName = unerased(m, text);
        c.F7_3_GetChannelUnit(ch, text);
        channel.Info.sUnit = text;
        family.readCtrlGain(ch, channel);
        c.F7_5_GetChannelOfs(ch, channel.Info.nDispFmt, channel.Info.nOption, channel.Info.dOfs);
        std::uint8_t mask = 0;
        c.F7_48_GetRecordCfgRate(ch, channel.Cfg, mask, channel.RecRateL, channel.RecRateH);
        channel.RecMask = TChannelQUV::ByteToMask(mask);
        // A channel counts as recording when its mask names at least one entry; there is no
        // separate flag from the logger.
        channel.RecActive = !channel.RecMask.empty();
        if (family.readChannelExtra)
            family.readChannelExtra(ch, channel);
    }
    // Exactly one limit per channel: the work copy may bring entries of an earlier reading.
    FitLimitsToChannels(limits, m.Channels().Count());

    m.Tasks().clear();
    std::uint8_t taskCount = 0;
    c.F5_0_GetTasks(taskCount);
    for (int t = 0; t < taskCount; ++t) {
        TMTaskQUVRates& task = family.newTask();
        std::uint8_t base = 0, count = 0;
        c.F5_1_GetTaskInfo(t, task.ID, task.task_config, base, count);
        QString first, second;
        c.F5_16_GetTaskName1(t, first);
        c.F5_17_GetTaskName2(t, second);
        // Trimmed after joining, so that a space at the seam of the two halves survives.
        task.Name = (first + second).trimmed();
        c.F5_2_GetTaskConfigMeasRate(t, task.reg_config, task.MeasRate);
        c.F5_3_GetTaskMeasRateMin(t, task.MeasRateMin);
        c.F5_4_GetTaskPreTime(t, task.PreTime);
        task.Options = 0;
        if (family.taskOptions)
            c.F5_5_getTaskOptions(t, task.Options);
        // The logger describes a task's channels as a run: base 2 and count 3 give channels 2, 3
        // and 4.
        for (int n = 0; n < count; ++n)
            task.addChannel(base + n);
    }

    // Channel numbers come from the logger: only those inside the list are used.
    const int channels = m.Channels().Count();
    // Runs after all tasks are known. If two tasks name the same channel, the later one wins,
    // since it overwrites MTaskNo.
    for (int t = 0; t < m.Tasks().Count(); ++t) {
        const TMTaskQUV& task = m.Tasks()[t];
        for (int i = 0; i < task.ChannelCount(); ++i) {
            const int ch = task.getChannel(i);
            if (ch >= 0 && ch < channels)
                m.Channels()[ch].MTaskNo = t;
        }
    }
    // Later code can then use MTaskNo as an index without testing for -1. When this throws, the
    // model already holds the new lists. With no channels there is nothing to check.
    for (int ch = 0; ch < channels; ++ch)
        if (m.Channels()[ch].MTaskNo < 0)
            throw EQuv(tecCHANNEL_INVALID, QStringLiteral("Channel %1 belongs to no measuring task").arg(ch));
}

void TTask::readChannelDetailsWith(TCommandQUV& c, TQUV& m,
                                   const std::function<void(int ch, DetailLevel level)>& beforeChannel)
{
    const int channels = m.Channels().Count();
    // Runs one level over all channels before the next level starts. A disabled channel gets
    // neither the beforeChannel call nor any read, so its details keep the values they had.
    const auto pass = [&](DetailLevel level, const std::function<void(int, TChannelQUVLevels&)>& read) {
        for (int ch = 0; ch < channels; ++ch) {
            TChannelQUVLevels& channel = levelsChannelAt(m, ch);
            if (!channel.Enabled)
                continue;
            if (beforeChannel)
                beforeChannel(ch, level);
            read(ch, channel);
        }
    };
    QString text;
    pass(DetailLevel::Device, [&](int ch, TChannelQUVLevels& channel) {
        TQuvChannelInfo& info = channel.DeviceInfo;
        c.F7_6_GetChannelDeviceName(ch, text);
        info.sName = unerased(m, text);
        c.F7_7_GetChannelDeviceUnit(ch, text);
        info.sUnit = text;
        c.F7_8_GetChannelDeviceGain(ch, info.chID, info.dGain);
        c.F7_9_GetChannelDeviceOfs(ch, info.nDispFmt, info.nOption, info.dOfs);
    });
    const auto readLevel = [&](const LevelReadCommands& cmds) {
        // The table is captured by value because the returned function outlives the readLevel
        // call; the other captures belong to the enclosing method, which is still running when
        // pass uses them.
        return [&, cmds](int ch, TChannelQUVLevels& channel) {
            TQuvChannelInfo& info = channel.*cmds.info;
            (c.*cmds.name)(ch, text);
            info.sName = unerased(m, text);
            (c.*cmds.unit)(ch, text);
            info.sUnit = text;
            (c.*cmds.gain)(ch, info.chID, info.dGain);
            (c.*cmds.ofs)(ch, info.bEnabled, info.nDispFmt, info.nOption, info.dOfs);
        };
    };
    pass(DetailLevel::Base, readLevel(kBaseLevelRead));
    pass(DetailLevel::Calibration, [&](int ch, TChannelQUVLevels& channel) {
        c.F7_32_GetChannelCalP1S(ch, channel.Cal.bEnabled, channel.Cal.P1S);
        channel.bCalAllowed = true;
        c.F7_33_GetChannelCalP1I(ch, channel.Cal.P1I);
        c.F7_34_GetChannelCalP2S(ch, channel.Cal.P2S);
        c.F7_35_GetChannelCalP2I(ch, channel.Cal.P2I);
    });
    pass(DetailLevel::Display, readLevel(kDisplayLevelRead));
}

void TTask::readLimitSettingsWith(TCommandQUV& c, TLimitList& limits, int channels, bool bleCondition)
{
    // Makes the indexing below valid for every channel, whatever length the list had before.
    FitLimitsToChannels(limits, channels);
    for (int ch = 0; ch < channels; ++ch) {
        TQuvChannelLimit& limit = limits[ch];
        std::uint8_t ctrl = 0, ctrl2 = 0;
        float value = 0;
        c.F7_21_getLimitSettingsAndL1(ch, ctrl, ctrl2, value);
        // Undoes limitCtrlByte: 0x5A gives recording 2 from the low three bits, alarm 3 after the
        // shift by three, and a set trigger from 0x40.
        limit.rec_condition = ctrl & 0x07;
        limit.alarm_condition = (ctrl >> 3) & 0x07;
        limit.global_trigger_enabled = (ctrl & 0x40) != 0;
        // Where the family has no such condition, the limit keeps the value it already held rather
        // than being set to 0.
        if (bleCondition)
            limit.ble_condition = ctrl2 & 0x03;
        limit.limit_L1 = value;
        c.F7_22_getLimitL2(ch, value);
        limit.limit_L2 = value;
    }
}

} // namespace quv
