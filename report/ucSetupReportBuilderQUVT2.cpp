#include "report/ucSetupReportBuilderQUVT2.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"

#include <tuple>
#include <typeinfo>

namespace quv {

namespace {

// Clears the builder's fields when the build leaves, also by an exception.
template <class... P>
struct FieldsReset {
    std::tuple<P*&...> fields;
    explicit FieldsReset(P*&... f) : fields(f...) {}
    ~FieldsReset()
    {
        std::apply([](auto&... f) { ((f = nullptr), ...); }, fields);
    }
};

QString yesNo(bool value)
{
    return LoadLangText(value ? ltYes_106 : ltNo_107);
}

// The record a channel's values are shown in: output, else base, else device level.
enum class Level { Device, Base, Disp };

Level effectiveLevel(const TChannelQUVLevels& ch)
{
    if (ch.DispInfo.bEnabled)
        return Level::Disp;
    if (ch.BaseInfo.bEnabled)
        return Level::Base;
    return Level::Device;
}

const TQuvChannelInfo& effectiveInfo(const TChannelQUVLevels& ch)
{
    switch (effectiveLevel(ch)) {
    case Level::Disp: return ch.DispInfo;
    case Level::Base: return ch.BaseInfo;
    default: return ch.DeviceInfo;
    }
}

// The output level shows the format the readout applies (Info), the others their own.
std::uint8_t effectiveFormat(const TChannelQUVLevels& ch)
{
    switch (effectiveLevel(ch)) {
    case Level::Disp: return ch.Info.nDispFmt;
    case Level::Base: return ch.BaseInfo.nDispFmt;
    default: return ch.DeviceInfo.nDispFmt;
    }
}

void markStatus(TSetupReportTableRow& row, int index, bool positive)
{
    if (positive)
        TSetupReportBuilderBase::MarkCellPositive(&row, index);
    else
        TSetupReportBuilderBase::MarkCellInactive(&row, index);
}

void markCalibrated(TSetupReportTableRow& row, int index, const TChannelQUVLevels& ch)
{
    if (ch.DeviceInfo.nOption != 0)
        TSetupReportBuilderBase::MarkCellWarning(&row, index);
    else
        markStatus(row, index, ch.Cal.bEnabled);
}

QString calibratedText(const TChannelQUVLevels& ch)
{
    return ch.DeviceInfo.nOption != 0 ? LoadLangText(ltNotEditable) : yesNo(ch.Cal.bEnabled);
}

QString startStopTime(TDateTime dt)
{
    return FormatDateTime(QStringLiteral(" ddddd HH:mm"), dt);
}

QString startModeText(std::uint8_t mode)
{
    switch (mode) {
    case 2: return LoadLangText(ltStartDateTime);
    case 3: return LoadLangText(ltStartAndStopViaButton);
    case 4: return LoadLangText(ltStartAndStopViaControl);
    default: return LoadLangText(ltImmediateStart);
    }
}

// One grid of a quantity level: channel, on, name, unit, format, gain, offset.
QStringList levelCells(int number, const TQuvChannelInfo& info)
{
    return {QString::number(number),
            yesNo(info.bEnabled),
            info.sName,
            info.sUnit,
            DecimalFormatString(info.nDispFmt),
            TSetupReportBuilderBase::NumberText(info.dGain),
            TSetupReportBuilderBase::NumberText(info.dOfs)};
}

QStringList levelHeaders()
{
    return {LoadLangText(ltID_101),   LoadLangText(ltOn),      LoadLangText(ltName_102), LoadLangText(ltUnit_103),
            LoadLangText(ltFormat_104), LoadLangText(ltGain_142), LoadLangText(ltOffset)};
}

} // namespace

void TSetupReportBuilderQUVT2::BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument)
{
    const FieldsReset reset(FDocument, FQUV);
    FQUV = &dynamic_cast<const TQUVT2&>(AQUV);
    FDocument = &ADocument;
    AddInformationSection();
    AddDeviceSection();
    AddRecordSection();
    AddCalibrationSection();
}

bool TSetupReportBuilderQUVT2::IsTaskIndexValid(int index) const
{
    return index >= 0 && index < FQUV->Tasks().Count();
}

bool TSetupReportBuilderQUVT2::IsTaskHidden(int taskNo) const
{
    return IsTaskIndexValid(taskNo) && FQUV->Tasks().getItem(taskNo)->isHidden();
}

template <class F>
void TSetupReportBuilderQUVT2::forEachReportedChannel(bool allowFlex2, F&& fn) const
{
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const auto* ch = dynamic_cast<const TChannelQUVLevels*>(channels.getItem(i));
        if (!ch || !ch->Enabled || IsTaskHidden(ch->MTaskNo))
            continue;
        if (ch->FlexChannelType == 0 || (allowFlex2 && ch->FlexChannelType == 2))
            fn(i + 1, *ch);
    }
}

// --- information ----------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddInformationSection()
{
    TSetupReportSection& section = FDocument->AddSection(LoadLangText(ltDataLoggerInformation));
    section.LayoutKind = srslReportInfo;
    TSetupReportTableBlock& info = AddKeyValueTable(section, LoadLangText(ltDeviceInformation));
    info.AddRow({LoadLangText(ltModel_5), FController->getDisplayName()});
    info.AddRow({LoadLangText(ltFirmware_6), VersionText(FQUV->ID.VER)});
    info.AddRow({LoadLangText(ltSerialNumber_685), QString::number(FQUV->SN)});
    info.AddRow({LoadLangText(ltRecordingStatus),
                 RecordStateText(FQUV->hasRecordInfo(), FQUV->STATE, FQUV->REC_CTRL)});
    info.AddRow({LoadLangText(ltFreeMemory), FQUV->getMemoryCapacity()});
    info.AddRow({LoadLangText(ltTimeOffsetQUVPC), FormatTimeDifference(FQUV->VALID_DIFFTIME, FQUV->DIFFTIME)});
    AddCurrentReadingsTable(section);
    AddSectionStatusTable(section);
}

void TSetupReportBuilderQUVT2::AddCurrentReadingsTable(TSetupReportSection& ASection)
{
    constexpr int perRow = 5;
    TSetupReportTableBlock& table =
        AddCompactGridTable(ASection, LoadLangText(ltCurrentReadings), QStringList(perRow, QString()));
    table.ShowHeader = false;
    table.SetColumnWeights({20, 20, 20, 20, 20});
    QStringList cells;
    const auto flush = [&] {
        while (cells.size() < perRow)
            cells << QString();
        MarkFilledCellsMetric(&table.AddRow(cells));
        cells.clear();
    };
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (!ch.Enabled)
            continue;
        cells << ch.getName() + QStringLiteral("\r\n") + ReadingText(ch.fValue) + QLatin1Char(' ') + ch.GetUnit();
        if (cells.size() == perRow)
            flush();
    }
    if (!cells.isEmpty())
        flush();
}

void TSetupReportBuilderQUVT2::AddSectionStatusTable(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& table =
        AddGridTable(ASection, LoadLangText(ltConfigurationSectionStatus),
                     {LoadLangText(ltConfigurationSection), LoadLangText(ltConfigurationDateTime),
                      LoadLangText(ltConfigurationSectionStatus)});
    table.SetColumnWeights({25, 25, 50});
    const QString recordingName = LoadLangText(ltRecordingConfiguration);
    const TSectionsList& sections = FController->Sections();
    for (int i = 0; i < sections.Count(); ++i) {
        const TSection& s = *sections.getItem(i);
        QString when = LoadLangText(ltNotAvailableInThisVersion);
        if (s.isChanged)
            when = FormatDateTimeByIndex(0, s.ChangedTime);
        else if (s.Name == recordingName)
            when = FormatDateTimeByIndex(0, FQUV->CFG_TIME);
        const QString state = s.isChanged ? LoadLangText(ltModifiedNotYetWrittenTo)
                              : s.isRead  ? LoadLangText(ltReadOutFromDataLogger)
                                          : LoadLangText(ltNotYetReadOutNot);
        MarkCellAccent(&table.AddRow({s.Caption, when, state}), 0);
    }
}

// --- device ---------------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddDeviceSection()
{
    TSetupReportSection& section = FDocument->AddSection(LoadLangText(ltDeviceConfiguration_378));
    section.LayoutKind = srslDevice;
    if (!IsSectionLoaded(LoadLangText(ltDeviceConfiguration_668))) {
        MarkSectionNotLoaded(section);
        return;
    }
    TSetupReportTableBlock& basic = AddKeyValueTable(section, LoadLangText(ltBasicSettings_2));
    MarkCellMetric(&basic.AddRow({LoadLangText(ltLoggerName), FQUV->QUVNAME}), 1);
    const QStringList schemes = LangTextItems(LoadLangText(ltOff200084EG));
    const QString scheme = FQUV->RTC_RULE < schemes.size() ? schemes.at(FQUV->RTC_RULE) : QStringLiteral("Err");
    MarkCellNeutral(&basic.AddRow({LoadLangText(ltDaylightSavingTimeScheme), scheme}), 1);
    AddChannelGrids(section);
}

void TSetupReportBuilderQUVT2::AddChannelGrids(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& effective =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsEffectiveQuantitySettings),
                     {LoadLangText(ltID_101), LoadLangText(ltName_102), LoadLangText(ltUnit_103),
                      LoadLangText(ltFormat_104), LoadLangText(ltCalibrated)});
    effective.SetColumnWeights({8, 32, 16, 20, 24});
    TSetupReportTableBlock& base =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsCustomBaseQuantity), levelHeaders());
    base.SetColumnWeights({7, 10, 21, 10, 8, 22, 22});
    TSetupReportTableBlock& output =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsCustomOutputQuantity), levelHeaders());
    output.SetColumnWeights({7, 10, 21, 10, 8, 22, 22});
    forEachReportedChannel(true, [&](int number, const TChannelQUVLevels& ch) {
        const TQuvChannelInfo& info = effectiveInfo(ch);
        TSetupReportTableRow& row = effective.AddRow({QString::number(number), info.sName, info.sUnit,
                                                      DecimalFormatString(effectiveFormat(ch)), calibratedText(ch)});
        markCalibrated(row, 4, ch);
        markStatus(base.AddRow(levelCells(number, ch.BaseInfo)), 1, ch.BaseInfo.bEnabled);
        markStatus(output.AddRow(levelCells(number, ch.DispInfo)), 1, ch.DispInfo.bEnabled);
    });
}

// --- recording ------------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddRecordSection()
{
    TSetupReportSection& section = FDocument->AddSection(LoadLangText(ltRecording_380));
    section.LayoutKind = srslRecord;
    if (!IsSectionLoaded(LoadLangText(ltRecordingConfiguration))) {
        MarkSectionNotLoaded(section);
        return;
    }
    AddRecordControl(section);
    AddRecordedTasks(section);
    AddRecordOptions(section);
    if (FQUV->hasExternalControl()) {
        TSetupReportTableBlock& alarm = AddKeyValueTable(section, LoadLangText(ltAlarmOutput));
        const bool open = (FQUV->LIMIT_CFG0 & 0x0001) != 0;
        MarkCellWarning(&alarm.AddRow({LoadLangText(ltOnAlarm), LoadLangText(open ? ltOpen3V : ltClosed0V)}), 1);
    }
    AddThresholds(section);
    TSetupReportTableBlock& use = AddKeyValueTable(section, LoadLangText(ltThresholds_53));
    const bool on = (FQUV->REC_OPT2 & 0x0004) != 0;
    markStatus(use.AddRow({LoadLangText(ltThresholds_53), LoadLangText(on ? ltOn : ltOff_57)}), 1, on);
}

void TSetupReportBuilderQUVT2::AddRecordControl(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& control = AddKeyValueTable(ASection, LoadLangText(ltRecordingControl_58));
    MarkCellNeutral(&control.AddRow({LoadLangText(ltStartMode), startModeText(FQUV->REC_STARTMODE)}), 1);
    if (FQUV->REC_STARTMODE != 2)
        return;
    MarkCellMetric(&control.AddRow({LoadLangText(ltStartDateTime), startStopTime(FQUV->REC_STARTTIME)}), 1);
    if (FQUV->REC_STOPMODE == 2)
        MarkCellMetric(&control.AddRow({LoadLangText(ltStopAt_206), startStopTime(FQUV->REC_STOPTIME)}), 1);
}

void TSetupReportBuilderQUVT2::AddRecordedTasks(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& tasks = AddKeyValueTable(ASection, LoadLangText(ltMeasurementParametersToBeRecorded));
    for (int i = 0; i < FQUV->Tasks().Count(); ++i) {
        const auto* task = dynamic_cast<const TMTaskQUVRates*>(FQUV->Tasks().getItem(i));
        if (!task || task->isHidden())
            continue;
        if (FQUV->isRecActive(i))
            MarkCellMetric(&tasks.AddRow({task->Name, IntervalText512(task->MeasRate)}), 1);
        else
            MarkCellInactive(&tasks.AddRow({task->Name, IntervalText512(0)}), 1);
    }
}

void TSetupReportBuilderQUVT2::AddRecordOptions(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& options = AddKeyValueTable(ASection, LoadLangText(ltRecordingOptions_606));
    const std::uint16_t opt = FQUV->REC_OPT2;
    AddCheckboxRow(options, LoadLangText(ltBlueLEDFlashesDuringRecording), (opt & 0x0040) != 0);
    AddCheckboxRow(options, LoadLangText(ltOverwriteOldDataWhenMemory), (opt & 0x0001) == 0);
    AddCheckboxRow(options, LoadLangText(ltAcknowledgeAlarmsWithBlueButton), (opt & 0x0010) != 0);
    const int marker = FQUV->Tasks().findTaskID(36);
    if (marker >= 0)
        AddCheckboxRow(options, LoadLangText(ltUseBlueButtonAsMarker), FQUV->isRecActive(marker));
}

void TSetupReportBuilderQUVT2::AddThresholds(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& grid =
        AddGridTable(ASection, LoadLangText(ltThresholds_53),
                     {LoadLangText(ltID_101), LoadLangText(ltName_102), LoadLangText(ltRecordingCondition),
                      LoadLangText(ltAlarmCondition), LoadLangText(ltT1), LoadLangText(ltT2),
                      LoadLangText(ltUnit_103), LoadLangText(ltCrossChannel)});
    grid.SetColumnWeights({6, 14, 22, 13, 9, 9, 8, 19});
    const TChannelListQUV& channels = FQUV->Channels();
    const TLimitList& limits = FQUV->Limits();
    for (int i = 0; i < channels.Count() && i < limits.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (!ch.Enabled || IsTaskHidden(ch.MTaskNo))
            continue;
        const TQuvChannelLimit& l = *limits.getItem(i);
        TSetupReportTableRow& row = grid.AddRow(
            {QString::number(i + 1), ch.getName(), TQUV::getLimitRecConditionText(l.rec_condition),
             TQUV::getLimitAlarmConditionText(l.alarm_condition), NumberText(l.limit_L1), NumberText(l.limit_L2),
             ch.GetUnit(), TQUV::getLimitOnOffText(l.global_trigger_enabled)});
        MarkCellNeutral(&row, 2);
        MarkCellWarning(&row, 3);
        markStatus(row, 7, l.global_trigger_enabled);
    }
}

// --- calibration ----------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddCalibrationSection()
{
    TSetupReportSection& section = FDocument->AddSection(LoadLangText(ltCalibration_381));
    section.LayoutKind = srslCalibration;
    if (!IsSectionLoaded(LoadLangText(ltCalibrationConfiguration))) {
        MarkSectionNotLoaded(section);
        return;
    }
    TSetupReportTableBlock& grid =
        AddGridTable(section, QString(),
                     {LoadLangText(ltID_101), LoadLangText(ltName_102), LoadLangText(ltUnit_103),
                      LoadLangText(ltCalibrated), LoadLangText(ltP1Setpoint), LoadLangText(ltP1ActualValue),
                      LoadLangText(ltP2Setpoint), LoadLangText(ltP2ActualValue)});
    grid.SetColumnWeights({7, 21, 13, 11, 12, 12, 12, 12});
    forEachReportedChannel(false, [&](int number, const TChannelQUVLevels& ch) {
        const TQuvChannelInfo& info = effectiveInfo(ch);
        QStringList cells{QString::number(number), info.sName, info.sUnit, calibratedText(ch)};
        if (ch.DeviceInfo.nOption != 0)
            cells << QStringLiteral("---") << QStringLiteral("---") << QStringLiteral("---") << QStringLiteral("---");
        else
            cells << NumberText(ch.Cal.P1S) << NumberText(ch.Cal.P1I) << NumberText(ch.Cal.P2S)
                  << NumberText(ch.Cal.P2I);
        markCalibrated(grid.AddRow(cells), 3, ch);
    });
}

} // namespace quv
