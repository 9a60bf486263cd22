/*
 * Fills a setup report document with titled sections and tables of formatted, marked cells. Build
 * checks its arguments, keeps the controller in FController while the derived BuildDocument runs,
 * and clears it afterwards; the section lookup, the device table and the section status table read
 * that pointer, so the two tables must be made inside a build. The static helpers work from their
 * arguments alone: ReportedChannels picks channels, the grid methods turn them into rows, and the
 * text functions format the values. Cell indexes passed to the Mark functions count from 0 and
 * must follow the order of the cells in the row.
 */
#include "report/ucSetupReportBuilderBase.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucConvert.h"
#include "report/ucSetupReportError.h"

#include <QTime>
#include <cmath>
#include <cstdlib>

namespace quv {

namespace {

// Clears the held controller when the build leaves, also by an exception.
struct ControllerHold {
    // A reference to the builder's own pointer, so the destructor clears the member itself and not
    // a copy.
    TController*& held;
    ControllerHold(TController*& slot, TController* controller) : held(slot) { held = controller; }
    ~ControllerHold() { held = nullptr; }
};

// NaN is tested first because it fails every ordering comparison and would otherwise be printed as
// "INF".
QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Digits and decimal exponent of a value rounded to `digits` significant digits: 0.1 with 15
// gives ("100000000000000", -1).
struct Decimal {
    bool negative = false;
    QString digits;
    int exponent = 0;
};

// Lets the 'e' format do the rounding, so a carry already shows in the exponent: 999999.7 with 6
// digits becomes "1.00000e+06", that is ("100000", 6). The value must be finite, since "inf" and
// "nan" have no exponent part to split off. Minus zero is not treated as negative.
Decimal toDecimal(double value, int digits)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    const QString e = QString::number(std::fabs(value), 'e', digits - 1); // "1.00000000000000e-01"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(ePos).remove(QLatin1Char('.'));
    d.exponent = e.mid(ePos + 1).toInt();
    return d;
}

// One digit is kept even when all are zeros, so exponentForm has a leading digit to print.
QString trimZeros(QString digits)
{
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

QString exponentForm(const Decimal& d, QChar separator)
{
    const QString digits = trimZeros(d.digits);
    QString text = digits.left(1);
    if (digits.size() > 1)
        text += separator + digits.mid(1);
    text += QLatin1Char('E') + QString::number(d.exponent);
    return d.negative ? QLatin1Char('-') + text : text;
}

// The decimal digits placed around the point, trailing zeros of the fraction dropped.
QString fixedForm(const Decimal& d, QChar separator)
{
    QString intPart;
    QString fraction;
    if (d.exponent >= 0) {
        // Exponent n means n + 1 digits before the point: "150000" with exponent 2 splits into
        // "150" and "000". The padding with zeros matters only when the exponent reaches beyond
        // the stored digits.
        intPart = d.digits.left(d.exponent + 1).leftJustified(d.exponent + 1, QLatin1Char('0'));
        fraction = d.digits.mid(d.exponent + 1);
    } else {
        intPart = QStringLiteral("0");
        // Zeros fill the gap between the point and the first digit: 0.0125 has exponent -2, so one
        // zero goes before "125".
        fraction = QString(-d.exponent - 1, QLatin1Char('0')) + d.digits;
    }
    // Only the fraction is trimmed; the zeros of the integer part carry value, as in 150.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? intPart : intPart + separator + fraction;
    return d.negative ? QLatin1Char('-') + text : text;
}

// Counts the seconds from midnight, so 300 is five past twelve. QTime wraps at 24 hours, hence the
// argument must lie from 0 to 86399; FormatTimeDifference sorts out the rest beforehand.
QString longTimeOf(std::int64_t seconds)
{
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    return FormatSettings().Locale.toString(time, QtDateTimePattern(FormatSettings().LongTimeFormat));
}

// The record a channel's values are shown in: output, else base, else device level.
enum class Level { Device, Base, Disp };

// The output level wins even when the base level is enabled too. effectiveInfo and effectiveFormat
// both choose through this function, so name, unit and format come from the same choice.
Level effectiveLevel(const TChannelQUVLevels& ch)
{
    if (ch.DispInfo.bEnabled)
        return Level::Disp;
    if (ch.BaseInfo.bEnabled)
        return Level::Base;
    return Level::Device;
}

// The result refers into the channel and is valid only as long as the channel is.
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

// Uses the same test as calibratedText, so the colour and the word in a cell agree; change both
// together. A nonzero nOption outranks the calibration flag.
void markCalibrated(TSetupReportTableRow& row, int index, const TChannelQUVLevels& ch)
{
    if (ch.DeviceInfo.nOption != 0)
        TSetupReportBuilderBase::MarkCellWarning(&row, index);
    else
        TSetupReportBuilderBase::MarkCellStatus(row, index, ch.Cal.bEnabled);
}

QString calibratedText(const TChannelQUVLevels& ch)
{
    return ch.DeviceInfo.nOption != 0 ? LoadLangText(ltNotEditable) : TSetupReportBuilderBase::YesNoText(ch.Cal.bEnabled);
}

QString startStopTime(TDateTime dt)
{
    return FormatDateTime(QStringLiteral(" ddddd HH:mm"), dt);
}

// Any mode other than 2, 3 or 4 is shown as an immediate start, including values outside the
// expected range.
QString startModeText(int mode)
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
            TSetupReportBuilderBase::YesNoText(info.bEnabled),
            info.sName,
            info.sUnit,
            DecimalFormatString(info.nDispFmt),
            TSetupReportBuilderBase::NumberText(info.dGain),
            TSetupReportBuilderBase::NumberText(info.dOfs)};
}

// The seven headers stand in the order of levelCells; a column added or moved here must change
// there too, and in the weights set by AddChannelGrids.
QStringList levelHeaders()
{
    return {LoadLangText(ltID_101),   LoadLangText(ltOn),      LoadLangText(ltName_102), LoadLangText(ltUnit_103),
            LoadLangText(ltFormat_104), LoadLangText(ltGain_142), LoadLangText(ltOffset)};
}

} // namespace

void TSetupReportBuilderBase::Build(TController* AController, const TBaseQUV* inQUV, TSetupReportDocument* ADocument)
{
    if (!AController)
        throw ESetupReport(QStringLiteral("Setup report export requires a controller."));
    if (!inQUV)
        throw ESetupReport(QStringLiteral("Setup report export requires an QUV snapshot."));
    if (!ADocument)
        throw ESetupReport(QStringLiteral("Setup report export requires a report document."));
    // Must be a named local: it lives until BuildDocument has returned or thrown. An unnamed
    // temporary would clear FController at the end of this statement, before the build had used
    // it.
    const ControllerHold hold(FController, AController);
    BuildDocument(*inQUV, *ADocument);
}

// Virtual, so a family can print its own placeholder; AddLoadedSection goes through this method
// and picks up the override.
void TSetupReportBuilderBase::MarkSectionNotLoaded(TSetupReportSection& ASection)
{
    ASection.MarkAsPlaceholder(LoadLangText(ltThisDataHasNotBeen), false);
}

// The first section with a matching name decides. An unknown name counts as not loaded, so a
// misspelt name passed to AddLoadedSection yields the placeholder and raises no error.
bool TSetupReportBuilderBase::IsSectionLoaded(const QString& ASectionName) const
{
    if (!FController)
        return false;
    const TSectionsList& sections = FController->Sections();
    for (int i = 0; i < sections.Count(); ++i) {
        const TSection& section = *sections.getItem(i);
        if (section.Name.compare(ASectionName, Qt::CaseInsensitive) == 0)
            return section.isRead;
    }
    return false;
}

// --- sections and blocks both families print alike ------------------------------------------

TSetupReportSection* TSetupReportBuilderBase::AddLoadedSection(TSetupReportDocument& ADocument, const QString& ATitle,
                                                               TSetupReportSectionLayout ALayout,
                                                               const QString& ALoadedBy)
{
    // The section is added before the test, so its title and layout are in the document even when
    // its data is missing. Callers must check the result for null before filling it.
    TSetupReportSection& section = ADocument.AddSection(ATitle);
    section.LayoutKind = ALayout;
    if (IsSectionLoaded(ALoadedBy))
        return &section;
    MarkSectionNotLoaded(section);
    return nullptr;
}

TSetupReportSection& TSetupReportBuilderBase::AddInformationSectionHead(TSetupReportDocument& ADocument)
{
    TSetupReportSection& section = ADocument.AddSection(LoadLangText(ltDataLoggerInformation));
    section.LayoutKind = srslReportInfo;
    return section;
}

// The pointers in the result refer to channels owned by the model, so the list must not outlive
// it. An empty AExcluded excludes nothing.
std::vector<TReportedChannel>
TSetupReportBuilderBase::ReportedChannels(const TQUV& AQUV, bool AAllowFlex2,
                                          const std::function<bool(const TChannelQUV&)>& AExcluded)
{
    std::vector<TReportedChannel> reported;
    const TChannelListQUV& channels = AQUV.Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const auto* ch = dynamic_cast<const TChannelQUVLevels*>(channels.getItem(i));
        if (!ch || !ch->Enabled || (AExcluded && AExcluded(*ch)))
            continue;
        // The number is the position in the full channel list, not in the result: if the second of
        // three channels is disabled, the report shows 1 and 3.
        if (ch->FlexChannelType == 0 || (AAllowFlex2 && ch->FlexChannelType == 2))
            reported.push_back({i + 1, ch});
    }
    return reported;
}

void TSetupReportBuilderBase::AddDeviceInformationTable(TSetupReportSection& ASection, const TQUV& AQUV, int AState,
                                                        int ARecCtrl, bool AValidDiffTime, std::int32_t ADiffTime) const
{
    // The rows below read FController without a check, so this method may run only during a build.
    TSetupReportTableBlock& info = AddKeyValueTable(ASection, LoadLangText(ltDeviceInformation));
    info.AddRow({LoadLangText(ltModel_5), FController->getDisplayName()});
    info.AddRow({LoadLangText(ltFirmware_6), VersionText(AQUV.ID.VER)});
    info.AddRow({LoadLangText(ltSerialNumber_685), QString::number(AQUV.SN)});
    info.AddRow({LoadLangText(ltRecordingStatus), RecordStateText(AQUV.hasRecordInfo(), AState, ARecCtrl)});
    info.AddRow({LoadLangText(ltFreeMemory), AQUV.getMemoryCapacity()});
    info.AddRow({LoadLangText(ltTimeOffsetQUVPC), FormatTimeDifference(AValidDiffTime, ADiffTime)});
}

// Seven readings give two rows, the second with three blank cells at its end; an empty list gives
// a table without rows. The blank headers only set the number of columns and are not shown.
void TSetupReportBuilderBase::AddReadingsGrid(TSetupReportSection& ASection, const QStringList& ACells)
{
    constexpr int perRow = 5;
    TSetupReportTableBlock& table =
        AddCompactGridTable(ASection, LoadLangText(ltCurrentReadings), QStringList(perRow, QString()));
    table.ShowHeader = false;
    table.SetColumnWeights({20, 20, 20, 20, 20});
    for (qsizetype first = 0; first < ACells.size(); first += perRow) {
        QStringList cells = ACells.mid(first, perRow);
        // The last row is filled up to five cells to match the columns; MarkFilledCellsMetric then
        // leaves these blanks unmarked.
        while (cells.size() < perRow)
            cells << QString();
        MarkFilledCellsMetric(&table.AddRow(cells));
    }
}

void TSetupReportBuilderBase::AddSectionStatusTable(TSetupReportSection& ASection, TDateTime ACfgTime) const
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
        // Holds for sections that are neither changed nor the recording configuration; only those
        // two cases have a time to show. A changed section shows its change time, even if it is
        // the recording configuration.
        QString when = LoadLangText(ltNotAvailableInThisVersion);
        if (s.isChanged)
            when = FormatDateTimeByIndex(0, s.ChangedTime);
        else if (s.Name == recordingName)
            when = FormatDateTimeOrNoneByIndex(0, ACfgTime);
        // A pending change outranks the read flag, so a section that was read and then edited is
        // reported as modified.
        const QString state = s.isChanged ? LoadLangText(ltModifiedNotYetWrittenTo)
                              : s.isRead  ? LoadLangText(ltReadOutFromDataLogger)
                                          : LoadLangText(ltNotYetReadOutNot);
        MarkCellAccent(&table.AddRow({s.Caption, when, state}), 0);
    }
}

void TSetupReportBuilderBase::AddBasicSettingsTable(TSetupReportSection& ASection, const QString& AName, int ARtcRule)
{
    TSetupReportTableBlock& basic = AddKeyValueTable(ASection, LoadLangText(ltBasicSettings_2));
    MarkCellMetric(&basic.AddRow({LoadLangText(ltLoggerName), AName}), 1);
    const QStringList schemes = LangTextItems(LoadLangText(ltOff200084EG));
    // The rule is an index from 0 into the list of scheme names; the range test keeps at() from
    // being called with an index outside it.
    const QString scheme = ARtcRule >= 0 && ARtcRule < schemes.size() ? schemes.at(ARtcRule) : QStringLiteral("Err");
    MarkCellNeutral(&basic.AddRow({LoadLangText(ltDaylightSavingTimeScheme), scheme}), 1);
}

void TSetupReportBuilderBase::AddChannelGrids(TSetupReportSection& ASection,
                                              const std::vector<TReportedChannel>& AChannels,
                                              const std::vector<int>& AEffectiveWeights)
{
    // The three table references stay in use while further tables are added and while rows go in,
    // so the code relies on AddTable leaving existing blocks where they are.
    TSetupReportTableBlock& effective =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsEffectiveQuantitySettings),
                     {LoadLangText(ltID_101), LoadLangText(ltName_102), LoadLangText(ltUnit_103),
                      LoadLangText(ltFormat_104), LoadLangText(ltCalibrated)});
    // The caller supplies these weights because they differ from the fixed ones below; they belong
    // to the five columns just named, in that order.
    effective.SetColumnWeights(AEffectiveWeights);
    TSetupReportTableBlock& base =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsCustomBaseQuantity), levelHeaders());
    base.SetColumnWeights({7, 10, 21, 10, 8, 22, 22});
    TSetupReportTableBlock& output =
        AddGridTable(ASection, LoadLangText(ltMeasurementChannelsCustomOutputQuantity), levelHeaders());
    output.SetColumnWeights({7, 10, 21, 10, 8, 22, 22});
    for (const TReportedChannel& c : AChannels) {
        const TChannelQUVLevels& ch = *c.channel;
        const TQuvChannelInfo& info = effectiveInfo(ch);
        // Name and unit come from the effective record, but the format goes through
        // effectiveFormat, which takes it from Info when the output level is enabled.
        TSetupReportTableRow& row = effective.AddRow({QString::number(c.number), info.sName, info.sUnit,
                                                      DecimalFormatString(effectiveFormat(ch)), calibratedText(ch)});
        markCalibrated(row, 4, ch);
        // Every reported channel gets a row in the base and output grids, also when that level is
        // off; index 1 is the cell that says so.
        MarkCellStatus(base.AddRow(levelCells(c.number, ch.BaseInfo)), 1, ch.BaseInfo.bEnabled);
        MarkCellStatus(output.AddRow(levelCells(c.number, ch.DispInfo)), 1, ch.DispInfo.bEnabled);
    }
}

void TSetupReportBuilderBase::AddCalibrationGrid(TSetupReportSection& ASection,
                                                 const std::vector<TReportedChannel>& AChannels)
{
    TSetupReportTableBlock& grid =
        AddGridTable(ASection, QString(),
                     {LoadLangText(ltID_101), LoadLangText(ltName_102), LoadLangText(ltUnit_103),
                      LoadLangText(ltCalibrated), LoadLangText(ltP1Setpoint), LoadLangText(ltP1ActualValue),
                      LoadLangText(ltP2Setpoint), LoadLangText(ltP2ActualValue)});
    grid.SetColumnWeights({7, 21, 13, 11, 12, 12, 12, 12});
    for (const TReportedChannel& c : AChannels) {
        const TChannelQUVLevels& ch = *c.channel;
        const TQuvChannelInfo& info = effectiveInfo(ch);
        QStringList cells{QString::number(c.number), info.sName, info.sUnit, calibratedText(ch)};
        // A channel that cannot be edited has no points to show. Four dashes stand in for them, so
        // the row still has a cell for each of the eight headers.
        if (ch.DeviceInfo.nOption != 0)
            cells << QStringLiteral("---") << QStringLiteral("---") << QStringLiteral("---") << QStringLiteral("---");
        else
            cells << NumberText(ch.Cal.P1S) << NumberText(ch.Cal.P1I) << NumberText(ch.Cal.P2S)
                  << NumberText(ch.Cal.P2I);
        markCalibrated(grid.AddRow(cells), 3, ch);
    }
}

void TSetupReportBuilderBase::AddRecordControlTable(TSetupReportSection& ASection, const TLangRes& AStartLabel,
                                                    int AStartMode, int AStopMode, TDateTime AStartTime,
                                                    TDateTime AStopTime)
{
    TSetupReportTableBlock& control = AddKeyValueTable(ASection, LoadLangText(ltRecordingControl_58));
    MarkCellNeutral(&control.AddRow({LoadLangText(ltStartMode), startModeText(AStartMode)}), 1);
    // Only mode 2 starts at a set time. In the other modes the table ends here, and a stop time is
    // left out even if AStopMode is 2.
    if (AStartMode != 2)
        return;
    MarkCellMetric(&control.AddRow({LoadLangText(AStartLabel), startStopTime(AStartTime)}), 1);
    if (AStopMode == 2)
        MarkCellMetric(&control.AddRow({LoadLangText(ltStopAt_206), startStopTime(AStopTime)}), 1);
}

void TSetupReportBuilderBase::AddAlarmOutputTable(TSetupReportSection& ASection, std::uint16_t ALimitCfg0)
{
    TSetupReportTableBlock& alarm = AddKeyValueTable(ASection, LoadLangText(ltAlarmOutput));
    // Only bit 0 decides the text: 0x0003 reads as open, 0x0002 as closed. Both states get the
    // warning kind.
    const bool open = (ALimitCfg0 & 0x0001) != 0;
    MarkCellWarning(&alarm.AddRow({LoadLangText(ltOnAlarm), LoadLangText(open ? ltOpen3V : ltClosed0V)}), 1);
}

void TSetupReportBuilderBase::AddThresholdSwitchTable(TSetupReportSection& ASection, bool AOn)
{
    TSetupReportTableBlock& use = AddKeyValueTable(ASection, LoadLangText(ltThresholds_53));
    MarkCellStatus(use.AddRow({LoadLangText(ltThresholds_53), LoadLangText(AOn ? ltOn : ltOff_57)}), 1, AOn);
}

// The order is shared with ThresholdCells and with the fixed indexes 2, 3 and 7 in
// MarkThresholdRow; move a column in all three places.
QStringList TSetupReportBuilderBase::ThresholdHeaders()
{
    return {LoadLangText(ltID_101),          LoadLangText(ltName_102), LoadLangText(ltRecordingCondition),
            LoadLangText(ltAlarmCondition),  LoadLangText(ltT1),       LoadLangText(ltT2),
            LoadLangText(ltUnit_103),        LoadLangText(ltCrossChannel)};
}

QStringList TSetupReportBuilderBase::ThresholdCells(int ANumber, const TChannelQUV& AChannel,
                                                    const TQuvChannelLimit& ALimit)
{
    return {QString::number(ANumber),
            AChannel.getName(),
            TQUV::getLimitRecConditionText(ALimit.rec_condition),
            TQUV::getLimitAlarmConditionText(ALimit.alarm_condition),
            NumberText(ALimit.limit_L1),
            NumberText(ALimit.limit_L2),
            AChannel.GetUnit(),
            TQUV::getLimitOnOffText(ALimit.global_trigger_enabled)};
}

// Index 2 is the recording condition, 3 the alarm condition and 7 the cross-channel switch. The
// first two keep their kind whatever the condition; only the last follows its value.
void TSetupReportBuilderBase::MarkThresholdRow(TSetupReportTableRow& ARow, const TQuvChannelLimit& ALimit)
{
    MarkCellNeutral(&ARow, 2);
    MarkCellWarning(&ARow, 3);
    MarkCellStatus(ARow, 7, ALimit.global_trigger_enabled);
}

void TSetupReportBuilderBase::MarkCellStatus(TSetupReportTableRow& ARow, int AIndex, bool APositive)
{
    if (APositive)
        MarkCellPositive(&ARow, AIndex);
    else
        MarkCellInactive(&ARow, AIndex);
}

QString TSetupReportBuilderBase::YesNoText(bool AValue)
{
    return LoadLangText(AValue ? ltYes_106 : ltNo_107);
}

// --- table helpers --------------------------------------------------------------------------

TSetupReportTableBlock& TSetupReportBuilderBase::AddKeyValueTable(TSetupReportSection& ASection, const QString& ATitle)
{
    // Created without headers because the two columns are added with their widths below: 36 parts
    // for the label, 64 for the value. Callers therefore mark index 1 for the value.
    TSetupReportTableBlock& table = ASection.AddTable(ATitle, srtsKeyValue, {});
    table.AddColumn(QString(), 36, srtaLeft);
    table.AddColumn(QString(), 64, srtaLeft);
    table.ShowHeader = false;
    return table;
}

TSetupReportTableBlock& TSetupReportBuilderBase::AddGridTable(TSetupReportSection& ASection, const QString& ATitle,
                                                              const QStringList& AHeaders)
{
    return ASection.AddTable(ATitle, srtsGrid, AHeaders);
}

TSetupReportTableBlock& TSetupReportBuilderBase::AddCompactGridTable(TSetupReportSection& ASection,
                                                                     const QString& ATitle,
                                                                     const QStringList& AHeaders)
{
    return ASection.AddTable(ATitle, srtsCompactGrid, AHeaders);
}

// The same flag sets both the character and the cell kind, so the two cannot disagree.
TSetupReportTableRow& TSetupReportBuilderBase::AddCheckboxRow(TSetupReportTableBlock& ABlock, const QString& ACaption,
                                                              bool AChecked)
{
    TSetupReportTableRow& row = ABlock.AddRow({ACaption, CheckboxText(AChecked)});
    MarkCellCheckbox(&row, 1, AChecked);
    return row;
}

// U+2611 is the ballot box with a check, U+2610 the empty one.
QString TSetupReportBuilderBase::CheckboxText(bool AChecked)
{
    return AChecked ? QString(QChar(0x2611)) : QString(QChar(0x2610));
}

// A null row is ignored, which makes the Mark functions that take a pointer accept null as well.
void TSetupReportBuilderBase::SetCellKind(TSetupReportTableRow* ARow, int AIndex, TSetupReportCellKind AKind,
                                          const QColor& ASwatchColor)
{
    if (ARow)
        ARow->SetCellPresentation(AIndex, AKind, ASwatchColor);
}

void TSetupReportBuilderBase::MarkCellCheckbox(TSetupReportTableRow* ARow, int AIndex, bool AChecked)
{
    SetCellKind(ARow, AIndex, AChecked ? srckCheckboxChecked : srckCheckboxUnchecked);
}

void TSetupReportBuilderBase::MarkFilledCellsMetric(TSetupReportTableRow* ARow)
{
    if (!ARow)
        return;
    for (int i = 0; i < ARow->ColumnCount(); ++i)
        if (!ARow->ValueAt(i).trimmed().isEmpty())
            MarkCellMetric(ARow, i);
}

// Short differences stay in seconds (-99 gives "-99s"), those from 100 seconds to just under a day
// become a clock time, and longer ones whole hours: 90000 gives ">25h".
QString TSetupReportBuilderBase::FormatTimeDifference(bool AValid, std::int32_t ASeconds)
{
    if (!AValid)
        return QStringLiteral("?");
    // In 64 bits: the magnitude of the smallest 32-bit value does not fit 32 bits.
    const std::int64_t seconds = ASeconds;
    const std::int64_t magnitude = std::llabs(seconds);
    if (magnitude < 100)
        return QString::number(seconds) + QLatin1Char('s');
    // Has to come before the clock forms, since a full day or more would wrap around in
    // longTimeOf.
    if (magnitude >= 86400)
        return QLatin1Char('>') + QString::number(seconds / 3600) + QLatin1Char('h');
    // The sign is written separately and the magnitude formatted, because a time of day cannot be
    // negative: -300 is a minus sign before the time for 300 seconds.
    if (seconds < 0)
        return QLatin1Char('-') + longTimeOf(magnitude);
    return longTimeOf(seconds);
}

// The order of the tests matters. Without record info, bit 0 of the state means inactive whatever
// ARecCtrl says. After that bit 1 of ARecCtrl outranks bit 0, so 3 reads as recording and 1 as
// armed.
QString TSetupReportBuilderBase::RecordStateText(bool AHasRecordInfo, int AState, int ARecCtrl)
{
    if (!AHasRecordInfo && (AState & 0x01) != 0)
        return LoadLangText(ltInactive_282);
    if ((ARecCtrl & 0x02) != 0)
        return LoadLangText(ltRecording_281);
    if ((ARecCtrl & 0x01) != 0)
        return LoadLangText(ltArmed);
    return LoadLangText(ltInactive_282);
}

QString TSetupReportBuilderBase::NumberText(double AValue)
{
    if (!std::isfinite(AValue))
        return nonFiniteText(AValue);
    const QChar separator = FormatSettings().DecimalSeparator;
    // Minus zero compares equal to 0 and so prints without a sign.
    if (AValue == 0)
        return QStringLiteral("0");
    const Decimal d = toDecimal(AValue, 15);
    // Tests the exponent after rounding: 999999999999999.9 rounds up to exponent 15 and prints
    // "1E15". At the lower end 0.00001 is still written out, while 0.000001 becomes "1E-6".
    if (d.exponent >= 15 || d.exponent < -5)
        return exponentForm(d, separator);
    return fixedForm(d, separator);
}

QString TSetupReportBuilderBase::ReadingText(double AValue)
{
    if (!std::isfinite(AValue))
        return nonFiniteText(AValue);
    const QChar separator = FormatSettings().DecimalSeparator;
    // Large readings leave the two-decimal form: 1234567 gives "1.23457E6" when the separator is a
    // point.
    if (std::fabs(AValue) >= 1e6)
        return exponentForm(toDecimal(AValue, 6), separator);
    // Rounds to 6 significant digits first, then formats with two decimals: 12345.67 becomes
    // 12345.7 and is shown as 12345.70.
    const double rounded = QString::number(AValue, 'g', 6).toDouble();
    QString text = QString::number(rounded, 'f', 2);
    // A small negative reading such as -0.001 would show as a negative zero. The test expects a
    // point, so it must run before the separator is replaced.
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), separator);
}

} // namespace quv
