#include "report/ucSetupReportBuilderQUVT2.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"

#include <typeinfo>

namespace quv {

void TSetupReportBuilderQUVT2::BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument)
{
    const TBuilderFieldsReset reset(FDocument, FQUV);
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

std::vector<TReportedChannel> TSetupReportBuilderQUVT2::ReportedChannels(bool allowFlex2) const
{
    std::vector<TReportedChannel> reported;
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const auto* ch = dynamic_cast<const TChannelQUVLevels*>(channels.getItem(i));
        if (!ch || !ch->Enabled || IsTaskHidden(ch->MTaskNo))
            continue;
        if (ch->FlexChannelType == 0 || (allowFlex2 && ch->FlexChannelType == 2))
            reported.push_back({i + 1, ch});
    }
    return reported;
}

// --- information ----------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddInformationSection()
{
    TSetupReportSection& section = FDocument->AddSection(LoadLangText(ltDataLoggerInformation));
    section.LayoutKind = srslReportInfo;
    AddDeviceInformationTable(section, *FQUV, FQUV->STATE, FQUV->REC_CTRL, FQUV->VALID_DIFFTIME, FQUV->DIFFTIME);
    AddCurrentReadingsTable(section);
    AddSectionStatusTable(section, FQUV->CFG_TIME);
}

void TSetupReportBuilderQUVT2::AddCurrentReadingsTable(TSetupReportSection& ASection)
{
    QStringList cells;
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (ch.Enabled)
            cells << ch.getName() + QStringLiteral("\r\n") + ReadingText(ch.fValue) + QLatin1Char(' ') + ch.GetUnit();
    }
    AddReadingsGrid(ASection, cells);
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
    AddBasicSettingsTable(section, FQUV->QUVNAME, FQUV->RTC_RULE);
    AddChannelGrids(section, ReportedChannels(true), {8, 32, 16, 20, 24});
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
    AddRecordControlTable(section, ltStartDateTime, FQUV->REC_STARTMODE, FQUV->REC_STOPMODE, FQUV->REC_STARTTIME,
                          FQUV->REC_STOPTIME);
    AddRecordedTasks(section);
    AddRecordOptions(section);
    if (FQUV->hasExternalControl())
        AddAlarmOutputTable(section, FQUV->LIMIT_CFG0);
    AddThresholds(section);
    AddThresholdSwitchTable(section, (FQUV->REC_OPT2 & 0x0004) != 0);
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
    TSetupReportTableBlock& grid = AddGridTable(ASection, LoadLangText(ltThresholds_53), ThresholdHeaders());
    grid.SetColumnWeights({6, 14, 22, 13, 9, 9, 8, 19});
    const TChannelListQUV& channels = FQUV->Channels();
    const TLimitList& limits = FQUV->Limits();
    for (int i = 0; i < channels.Count() && i < limits.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (!ch.Enabled || IsTaskHidden(ch.MTaskNo))
            continue;
        const TQuvChannelLimit& l = *limits.getItem(i);
        MarkThresholdRow(grid.AddRow(ThresholdCells(i + 1, ch, l)), l);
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
    AddCalibrationGrid(section, ReportedChannels(false));
}

} // namespace quv
