/*
 * Turns the settings held by a TQUVT2 model into the information, device, recording and
 * calibration tables of a setup report. BuildDocument sets the model and document fields first,
 * and the other methods depend on them. Hidden tasks are found through IsTaskHidden or the task
 * itself, which keeps them out of the task and threshold tables; the device and calibration lists
 * receive the same test through VisibleChannels. A section that AddLoadedSection does not return
 * is skipped without stopping the later ones.
 */
#include "report/ucSetupReportBuilderQUVT2.h"

#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"

#include <typeinfo>

namespace quv {

void TSetupReportBuilderQUVT2::BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument)
{
    const TBuilderFieldsReset reset(FDocument, FQUV);
    // A model of another class throws here, before anything is added to the document. The fields
    // are filled before CurrentReadingCells is called as an argument below, because it reads them.
    FQUV = &dynamic_cast<const TQUVT2&>(AQUV);
    FDocument = &ADocument;
    AddInformationSection(ADocument, *FQUV, CurrentReadingCells());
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
    // A task number outside the list counts as not hidden, so its channel is not dropped for that
    // reason. The range check has to come first, as it guards the lookup.
    return IsTaskIndexValid(taskNo) && FQUV->Tasks().getItem(taskNo)->isHidden();
}

std::vector<TReportedChannel> TSetupReportBuilderQUVT2::VisibleChannels(bool allowFlex2) const
{
    return ReportedChannels(*FQUV, allowFlex2, [this](const TChannelQUV& ch) { return IsTaskHidden(ch.MTaskNo); });
}

// --- information ----------------------------------------------------------------------------

QStringList TSetupReportBuilderQUVT2::CurrentReadingCells() const
{
    QStringList cells;
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        // Only the enabled flag decides here; the hidden-task test is not applied to the readings.
        if (ch.Enabled)
            cells << ch.getName() + QStringLiteral("\r\n") + ReadingText(ch.fValue) + QLatin1Char(' ') + ch.GetUnit();
    }
    return cells;
}

// --- device ---------------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddDeviceSection()
{
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltDeviceConfiguration_378), srslDevice, LoadLangText(ltDeviceConfiguration_668));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    AddBasicSettingsTable(section, FQUV->QUVNAME, FQUV->RTC_RULE);
    AddChannelGrids(section, VisibleChannels(true), {8, 32, 16, 20, 24});
}

// --- recording ------------------------------------------------------------------------------

void TSetupReportBuilderQUVT2::AddRecordSection()
{
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltRecording_380), srslRecord, LoadLangText(ltRecordingConfiguration));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    AddRecordControlTable(section, ltStartDateTime, FQUV->REC_STARTMODE, FQUV->REC_STOPMODE, FQUV->REC_STARTTIME,
                          FQUV->REC_STOPTIME);
    AddRecordedTasks(section);
    AddRecordOptions(section);
    // Only the alarm table depends on external control; the threshold grid and the switch table
    // are added in either case.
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
        // The cast gives null for a task without a measuring rate, and the order of the tests
        // keeps isHidden from being called on it.
        if (!task || task->isHidden())
            continue;
        // An inactive task shows the text for rate 0, not its stored rate. The index is the
        // position in the whole list, with skipped tasks counted.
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
    // This bit works the other way round: overwriting is ticked when 0x0001 is clear, so an option
    // word of 0 ticks this row and leaves the two beside it empty.
    AddCheckboxRow(options, LoadLangText(ltOverwriteOldDataWhenMemory), (opt & 0x0001) == 0);
    AddCheckboxRow(options, LoadLangText(ltAcknowledgeAlarmsWithBlueButton), (opt & 0x0010) != 0);
    // Gives a list position, not the ID, which is what isRecActive expects. A negative result
    // means that there is no such task, and the row is left out.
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
    // A channel and its limit share a position, so the shorter list ends the loop. Skipped
    // channels leave gaps in the printed numbers, which count positions from 1.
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
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltCalibration_381), srslCalibration, LoadLangText(ltCalibrationConfiguration));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    // Passes false where the device section passes true; the hidden-task test applies to both.
    AddCalibrationGrid(section, VisibleChannels(false));
}

} // namespace quv
