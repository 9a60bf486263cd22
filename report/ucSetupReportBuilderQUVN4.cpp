/*
 * Turns the settings held by a TQUVN4 model into the titled tables of a setup report.
 * BuildDocument puts the model and the target document into two fields, and the section methods
 * read both from there, so they may be called only after it has set them. Apart from the
 * information block, a section starts with AddLoadedSection and adds nothing when that returns
 * null; otherwise it hands the section to the table methods, whose call order is the order of the
 * blocks. Static helpers turn raw words and codes into text and need no model. References to a
 * missing channel or task read "---".
 */
#include "report/ucSetupReportBuilderQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace quv {

namespace {

// A task that takes part in no list of the report.
constexpr int kHiddenTaskId = 29;

QString dash()
{
    return QStringLiteral("---");
}

// The pattern shown for a number format index. It must stay in step with axisDecimals: an index
// outside 0 to 2 gives four places in both, so the printed format matches the printed limits.
QString axisPattern(int format)
{
    switch (format) {
    case 0: return QStringLiteral("0");
    case 1: return QStringLiteral("0.0");
    case 2: return QStringLiteral("0.00");
    default: return QStringLiteral("0.0000");
    }
}

int axisDecimals(int format)
{
    // The index doubles as the number of decimals for 0 to 2; a negative or larger index gives 4.
    return format >= 0 && format <= 2 ? format : 4;
}

// Adds one to a string of decimal digits; "99" becomes "100", "" becomes "1".
QString incremented(QString digits)
{
    // Walks from the last digit to the first. A nine turns to zero and carries on to the left, the
    // first other digit takes the carry and ends the walk: "1299" becomes "1300". Leaving the loop
    // means that there were only nines, or no digits at all, so the text grows by a leading one.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// The value's 15 significant digits rounded half away from zero to `decimals` places, as the
// decimal text shows them (0.125 with two places gives 0.13).
QString roundedFixed(double value, int decimals)
{
    // Infinities and NaN have no digits or exponent to take apart below, so they leave here with
    // the base class's text.
    if (!std::isfinite(value))
        return TSetupReportBuilderBase::NumberText(value);
    // Rounding works on decimal text, not on the binary value, so that a tie such as 0.125 is seen
    // as a tie. The sign is dropped here and put back at the end. One digit before the point and
    // 14 after it make the 15 significant digits.
    const QString e = QString::number(std::fabs(value), 'e', 14); // "1.25000000000000e-01"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    int exponent = e.mid(ePos + 1).toInt();
    // The number of leading digits that stay: those before the point and `decimals` after it.
    const int keep = exponent + 1 + decimals;
    // Negative when even the first digit lies beyond the place after the last one shown: 0.0004
    // with two places has exponent -4, so keep is -1 and the result is zero. With keep equal to 0
    // the first digit still decides the rounding: 0.006 gives 0.01 and 0.004 gives 0.00.
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            const qsizetype before = digits.size();
            digits = incremented(digits);
            // A carry out of the top digit lengthens the text by one, and the exponent must follow
            // or the point would land one place too far left. 9.996 with two places keeps "999",
            // which becomes "1000"; the exponent goes from 0 to 1 and the result is 10.00.
            exponent += static_cast<int>(digits.size() - before);
        }
    }
    // Place the digits: `exponent + 1` of them before the point.
    const int intDigits = exponent + 1;
    QString intPart;
    QString fraction;
    if (intDigits > 0) {
        // Padding matters for large values, whose 15 digits end before the point: 1e20 needs 21
        // digits in front of it.
        intPart = digits.left(intDigits).leftJustified(intDigits, QLatin1Char('0'));
        fraction = digits.mid(intDigits);
    } else {
        intPart = QStringLiteral("0");
        // Below one, the zeros between the point and the first digit have to be restored: 0.05 has
        // exponent -2, so intDigits is -1 and one zero goes before the 5.
        fraction = QString(-intDigits, QLatin1Char('0')) + digits;
    }
    // Cuts surplus zeros and fills up missing ones, so the fraction has exactly the requested
    // length even if the digits were cleared.
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString text = decimals > 0 ? intPart + FormatSettings().DecimalSeparator + fraction : intPart;
    // Looks at the rounded text rather than the value, so that -0.004 with two places reads 0.00
    // and not -0.00.
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (std::signbit(value) && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString timeWindowText(const TLangRes& from, const TLangRes& to, std::uint16_t begin, std::uint16_t end)
{
    return LoadLangText(from) + QLatin1Char(' ') + TSetupReportBuilderQUVN4::TimeOfDayText(begin) +
           QLatin1Char(' ') + LoadLangText(to) + QLatin1Char(' ') + TSetupReportBuilderQUVN4::TimeOfDayText(end);
}

QString graphTitle(int graph, const TLangRes& part)
{
    // The number is filled into the short literal before the joining, so a percent sign in a
    // translated text is never taken for a placeholder.
    return LoadLangText(ltDisplaySettingsGraph) + QStringLiteral(" %1 ").arg(graph) + LoadLangText(part);
}

} // namespace

// --- text helpers ---------------------------------------------------------------------------

QString TSetupReportBuilderQUVN4::DaysText(std::uint16_t AMask)
{
    // The order is the bit order of the mask, Sunday first; moving an entry would rename a day.
    static constexpr const TLangRes* days[] = {&ltSunday,   &ltMonday, &ltTuesday,  &ltWednesday,
                                               &ltThursday, &ltFriday, &ltSaturday};
    QStringList names;
    // Bits above 6 are ignored. A mask of 0x3E has bits 1 to 5 set and lists Monday to Friday.
    for (int bit = 0; bit < 7; ++bit)
        if ((AMask & (1u << bit)) != 0)
            names << LoadLangText(*days[bit]);
    return names.isEmpty() ? dash() : names.join(QStringLiteral(", "));
}

QString TSetupReportBuilderQUVN4::TimeOfDayText(std::uint16_t ATime)
{
    // A time past the end of the day reads as its last minute: 24:00 is 23:59, not 23:00.
    const int hour = ATime >> 8;
    const int minute = hour > 23 ? 59 : std::min(ATime & 0xFF, 59);
    // The hour has no leading zero but the minute is padded to two digits: 0x0805 reads 8:05. An
    // hour of 24 is cut to 23, and the line above has already set its minute to 59.
    return QStringLiteral("%1:%2").arg(std::min(hour, 23)).arg(minute, 2, 10, QLatin1Char('0'));
}

QString TSetupReportBuilderQUVN4::FormatAxisValue(int AFormat, float AValue)
{
    // The float is widened to double first, so the rounding sees the float's exact value: 0.35 is
    // held as 0.34999999..., and with one place it reads 0.3.
    return roundedFixed(AValue, axisDecimals(AFormat));
}

QString TSetupReportBuilderQUVN4::DisplayColorName(int ACode)
{
    static constexpr const TLangRes* colours[] = {
        &ltWhite,  &ltYellow, &ltLightBlue,  &ltBlue2,   &ltBlue3, &ltDarkBlue, &ltLightGreen, &ltGreen2,
        &ltGreen3, &ltGreen4, &ltDarkGreen, &ltLightRed, &ltRed2, &ltRed3,     &ltDarkRed};
    // The table starts at code 1, hence the shift by one below. This check must cover exactly the
    // table's 15 entries, or the lookup would run outside it.
    if (ACode < 1 || ACode > 15)
        return LoadLangText(ltBlack);
    return LoadLangText(*colours[ACode - 1]);
}

// --- build ----------------------------------------------------------------------------------

void TSetupReportBuilderQUVN4::BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument)
{
    const TBuilderFieldsReset reset(FDocument, FQUV);
    // The cast comes before any section is added, so a model of the wrong class leaves the
    // document as it was. The fields must both be set before the next call, since
    // CurrentReadingCells already reads the model.
    FQUV = &dynamic_cast<const TQUVN4&>(AQUV);
    FDocument = &ADocument;
    AddInformationSection(ADocument, *FQUV, CurrentReadingCells());
    AddDeviceSection();
    AddDisplaySection();
    AddRecordSection();
    AddCalibrationSection();
}

bool TSetupReportBuilderQUVN4::IsTaskIndexValid(int index) const
{
    return index >= 0 && index < FQUV->Tasks().Count();
}

int TSetupReportBuilderQUVN4::TaskIdAt(int index) const
{
    // Returns -1 for an index outside the list. That differs from kHiddenTaskId, so a channel with
    // a bad task number does not count as hidden.
    return IsTaskIndexValid(index) ? FQUV->Tasks().getItem(index)->ID : -1;
}

QString TSetupReportBuilderQUVN4::TaskNameAt(int index) const
{
    return IsTaskIndexValid(index) ? FQUV->Tasks().getItem(index)->Name : dash();
}

bool TSetupReportBuilderQUVN4::IsChannelReference(int channel) const
{
    // 255 is refused on its own, so it would still mean no channel if the list ever held more than
    // 255 entries.
    return channel != 255 && channel < FQUV->Channels().Count();
}

// --- information ----------------------------------------------------------------------------

QStringList TSetupReportBuilderQUVN4::CurrentReadingCells() const
{
    // Firmware that hides channels shows the enabled ones; older firmware shows every channel.
    const bool onlyEnabled = FQUV->hasHiddenChannels();
    QStringList cells;
    const TChannelListQUV& channels = FQUV->Channels();
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (onlyEnabled && !ch.Enabled)
            continue;
        const QString value = ReadingText(ch.fValue) + QLatin1Char(' ') + ch.GetUnit();
        QString label = ch.getName();
        const auto* levels = dynamic_cast<const TChannelQUVLevels*>(&ch);
        // Such a channel is labelled by its own stored name with the task in brackets. The cast
        // gives null for a channel of another class, which then keeps the plain name; a task
        // number outside the list shows dashes inside the brackets.
        if (onlyEnabled && ch.FlexChannelType == 2 && levels)
            label = levels->Info.sName + QStringLiteral(" (") + LoadLangText(ltTask) + QStringLiteral(": ") +
                    TaskNameAt(ch.MTaskNo) + QLatin1Char(')');
        cells << label + QStringLiteral("\r\n") + value;
    }
    return cells;
}

// --- device ---------------------------------------------------------------------------------

void TSetupReportBuilderQUVN4::AddDeviceSection()
{
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltDeviceConfiguration_378), srslDevice, LoadLangText(ltDeviceConfiguration_668));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    AddBasicSettingsTable(section, FQUV->QUVNAME, FQUV->RTC_RULE);
    // Passes true where the calibration section passes false, so the two sections can list
    // different channels. No extra filter is given. The five numbers are the column weights.
    AddChannelGrids(section, ReportedChannels(*FQUV, true, nullptr), {8, 32, 16, 18, 26});
    if (FQUV->hasWLAN())
        AddWlanSettingsTable(section);
}

void TSetupReportBuilderQUVN4::AddWlanSettingsTable(TSetupReportSection& ASection)
{
    // The Wi-Fi key stays out: the report is a document handed to others.
    TSetupReportTableBlock& wlan = AddKeyValueTable(ASection, LoadLangText(ltWiFiSettings_19));
    // Cells count from 0, so index 1 is the value beside the label, here and in the other
    // two-column tables.
    MarkCellMetric(&wlan.AddRow({LoadLangText(ltNetworkSSID), FQUV->WLAN_CFG_SSID}), 1);
    MarkCellMetric(&wlan.AddRow({LoadLangText(ltServerNameIP), FQUV->WLAN_CFG_HOST}), 1);
    MarkCellMetric(&wlan.AddRow({LoadLangText(ltWiFiVersion), FQUV->WLAN_CFG_POR}), 1);
    MarkCellMetric(&wlan.AddRow({LoadLangText(ltMAC), FQUV->WLAN_CFG_MAC}), 1);
}

// --- display --------------------------------------------------------------------------------

void TSetupReportBuilderQUVN4::AddDisplaySection()
{
    // The display settings are part of the device configuration and share its title.
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltDeviceConfiguration_378), srslDisplay, LoadLangText(ltDeviceConfiguration_668));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    TSetupReportTableBlock& timeout = AddKeyValueTable(section, LoadLangText(ltDisplayBasicSettingsTimeout));
    MarkCellMetric(&timeout.AddRow({LoadLangText(ltDisplayOffS), QString::number(FQUV->ViewTimeOff)}), 1);
    MarkCellMetric(&timeout.AddRow({LoadLangText(ltRestartWithLogoS), QString::number(FQUV->ViewTimeLogo)}), 1);
    AddStartupScreenTable(section);
    // Both graphs go through the same two methods and differ only in number and curve list, so a
    // change there affects both.
    AddGraphSettingsTable(section, graphTitle(1, ltMiscellaneous), FQUV->ViewGraphicList1());
    AddGraphCurveTable(section, graphTitle(1, ltCurve), FQUV->ViewGraphicList1());
    AddGraphSettingsTable(section, graphTitle(2, ltMiscellaneous), FQUV->ViewGraphicList2());
    AddGraphCurveTable(section, graphTitle(2, ltCurve), FQUV->ViewGraphicList2());
}

void TSetupReportBuilderQUVN4::AddStartupScreenTable(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& table = AddGridTable(ASection, LoadLangText(ltDisplaySettingsStartupScreen),
                                                 {LoadLangText(ltRow), LoadLangText(ltChannel_124)});
    table.SetColumnWeights({20, 80});
    const TQuvViewTableList& lines = FQUV->ViewTableList();
    for (int i = 0; i < lines.Count(); ++i) {
        const int channel = lines.getItem(i)->channel;
        if (!IsChannelReference(channel)) {
            // An unused line keeps its row, so the numbers still match the lines of the screen.
            SetCellKind(&table.AddRow({QString::number(i + 1), dash()}), 1, srckEmpty);
            continue;
        }
        table.AddRow({QString::number(i + 1), FQUV->Channels().getItem(channel)->getName()});
    }
}

void TSetupReportBuilderQUVN4::AddGraphSettingsTable(TSetupReportSection& ASection, const QString& ATitle,
                                                     const TQuvViewGraphicList& AGraph)
{
    const QString axis = LoadLangText(ltYAxis) + QLatin1Char(' ');
    // The maximum as the display computes it: in double, then stored as single precision.
    const float maximum = static_cast<float>(static_cast<double>(AGraph.ymin) + 6.0 * AGraph.ystep);
    TSetupReportTableBlock& table = AddKeyValueTable(ASection, ATitle);
    MarkCellMetric(&table.AddRow({LoadLangText(ltLineWidth), QString::number(AGraph.penwidth)}), 1);
    MarkCellMetric(&table.AddRow({axis + LoadLangText(ltMinimum), FormatAxisValue(AGraph.yfmt, AGraph.ymin)}), 1);
    MarkCellMetric(&table.AddRow({axis + LoadLangText(ltMaximum), FormatAxisValue(AGraph.yfmt, maximum)}), 1);
    // The step always uses format 4, which is four decimals, whatever the axis format is. A
    // minimum of -10 with a step of 0.25 and format 0 shows -10, a maximum of -9 (-8.5 rounded
    // away from zero) and a step of 0.2500.
    MarkCellMetric(&table.AddRow({axis + LoadLangText(ltStepSize), FormatAxisValue(4, AGraph.ystep)}), 1);
    MarkCellMetric(&table.AddRow({axis + LoadLangText(ltNumberFormat_99), axisPattern(AGraph.yfmt)}), 1);
}

void TSetupReportBuilderQUVN4::AddGraphCurveTable(TSetupReportSection& ASection, const QString& ATitle,
                                                  const TQuvViewGraphicList& AGraph)
{
    TSetupReportTableBlock& table = AddGridTable(
        ASection, ATitle, {LoadLangText(ltCurve), LoadLangText(ltChannel_124), LoadLangText(ltColor_125)});
    table.SetColumnWeights({14, 56, 30});
    for (int i = 0; i < AGraph.Count(); ++i) {
        const TQuvViewGraphic& curve = *AGraph.getItem(i);
        // A curve without a channel shows dashes for the colour as well, even if a colour code is
        // stored.
        if (IsChannelReference(curve.channel))
            table.AddRow({QString::number(i + 1), FQUV->Channels().getItem(curve.channel)->getName(),
                          DisplayColorName(curve.color)});
        else
            table.AddRow({QString::number(i + 1), dash(), dash()});
    }
}

// --- recording ------------------------------------------------------------------------------

void TSetupReportBuilderQUVN4::AddRecordSection()
{
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltRecording_380), srslRecord, LoadLangText(ltRecordingConfiguration));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    AddRecordControlTable(section, ltStartAt, FQUV->REC_STARTMODE, FQUV->REC_STOPMODE, FQUV->REC_STARTTIME,
                          FQUV->REC_STOPTIME);
    AddRecordedTasks(section);
    // The blocks from here on depend on what the model reports, and each one is left out as a
    // whole when its ability is absent.
    if (FQUV->hasLimits())
        AddLimitBlocks(section);
    if (FQUV->hasWLAN())
        AddWlanTransferBlock(section);
    if (FQUV->hasBLE())
        AddBleBlocks(section);
}

void TSetupReportBuilderQUVN4::AddRecordedTasks(TSetupReportSection& ASection)
{
    TSetupReportTableBlock& tasks = AddKeyValueTable(ASection, LoadLangText(ltMeasurementParametersToBeRecorded));
    for (int i = 0; i < FQUV->Tasks().Count(); ++i) {
        // Entries that are not of the class with a measuring rate give null and are skipped. The
        // index stays the position in the full list, because isRecActive is asked by that
        // position.
        const auto* task = dynamic_cast<const TMTaskQUVRates*>(FQUV->Tasks().getItem(i));
        if (!task || task->ID == kHiddenTaskId)
            continue;
        // A task that is not recorded stays in the table, but with the text for rate 0 instead of
        // its stored rate.
        if (FQUV->isRecActive(i))
            MarkCellMetric(&tasks.AddRow({task->Name, IntervalText1024(task->MeasRate)}), 1);
        else
            MarkCellInactive(&tasks.AddRow({task->Name, IntervalText1024(0)}), 1);
    }
}

void TSetupReportBuilderQUVN4::AddLimitBlocks(TSetupReportSection& ASection)
{
    if (FQUV->hasExternalControl())
        AddAlarmOutputTable(ASection, FQUV->LIMIT_CFG0);
    // Decides the headers, the weights, the cells and the marking below together; the extra column
    // has to be added in all four places or in none.
    const bool bleColumn = FQUV->hasBleLimits();
    QStringList headers = ThresholdHeaders();
    if (bleColumn)
        headers << LoadLangText(ltBLECondition);
    TSetupReportTableBlock& grid = AddGridTable(ASection, LoadLangText(ltThresholds_53), headers);
    if (bleColumn)
        grid.SetColumnWeights({4, 13, 21, 15, 6, 6, 6, 15, 15});
    else
        grid.SetColumnWeights({5, 13, 22, 12, 9, 9, 8, 14});
    const TChannelListQUV& channels = FQUV->Channels();
    const TLimitList& limits = FQUV->Limits();
    // Channel and limit belong together by position, so the loop ends with the shorter list.
    for (int i = 0; i < channels.Count() && i < limits.Count(); ++i) {
        const TChannelQUV& ch = *channels.getItem(i);
        if (!ch.Enabled || ch.FlexChannelType != 0 || TaskIdAt(ch.MTaskNo) == kHiddenTaskId)
            continue;
        const TQuvChannelLimit& l = *limits.getItem(i);
        // The number is the channel's position counted from 1, not a row count, so skipped
        // channels leave gaps.
        QStringList cells = ThresholdCells(i + 1, ch, l);
        if (bleColumn)
            cells << TQUV::getLimitBleConditionText(l.ble_condition);
        TSetupReportTableRow& row = grid.AddRow(cells);
        MarkThresholdRow(row, l);
        // Index 8 is the ninth column, which exists only with the BLE condition.
        if (bleColumn)
            MarkCellNeutral(&row, 8);
    }
    AddThresholdSwitchTable(ASection, (FQUV->REC_OPT & 0x04) != 0);
}

void TSetupReportBuilderQUVN4::AddWlanTransferBlock(TSetupReportSection& ASection)
{
    const std::uint16_t cfg = FQUV->WLAN_CFG;
    TSetupReportTableBlock& table = AddKeyValueTable(ASection, LoadLangText(ltWiFiDataTransfer));
    const QString mode = LoadLangText(ltAutomaticWiFiConnection);
    // The lowest set bit decides if several are set: 0x0003 shows the memory page mode, not the
    // hourly one.
    if ((cfg & 0x0001) != 0)
        MarkCellPositive(&table.AddRow({mode, LoadLangText(ltWhenAMemoryPageIs)}), 1);
    else if ((cfg & 0x0002) != 0)
        MarkCellNeutral(&table.AddRow({mode, LoadLangText(ltEveryFullHourForUp)}), 1);
    else if ((cfg & 0x0004) != 0)
        MarkCellNeutral(&table.AddRow({mode, LoadLangText(ltAccordingToTheScheduleOn)}), 1);
    else
        MarkCellInactive(&table.AddRow({mode, LoadLangText(ltOff_57)}), 1);
    // Days, time windows and the options after them are listed only with the schedule bit.
    if ((cfg & 0x0004) == 0)
        return;
    MarkCellNeutral(&table.AddRow({LoadLangText(ltDays), DaysText(FQUV->WLAN_TIME_CFG & 0xFF)}), 1);
    MarkCellMetric(&table.AddRow({LoadLangText(ltTimeWindow1),
                                  timeWindowText(ltFrom_199, ltTo_200, FQUV->WLAN_TIME_FROM, FQUV->WLAN_TIME_TO)}),
                   1);
    // The hour sits in the high byte, so the words compare like times. The second window appears
    // only if it starts after the first one ends and is not empty: 8:00 to 12:00 with 13:00 to
    // 17:00 prints both, while a second start at 12:00 drops the row.
    if (FQUV->WLAN_TIME_TO < FQUV->WLAN_TIME_FROM2 && FQUV->WLAN_TIME_FROM2 < FQUV->WLAN_TIME_TO2)
        MarkCellMetric(&table.AddRow({LoadLangText(ltTimeWindow2), timeWindowText(ltFrom_199, ltTo_200,
                                                                                  FQUV->WLAN_TIME_FROM2,
                                                                                  FQUV->WLAN_TIME_TO2)}),
                       1);
    AddCheckboxRow(table, LoadLangText(ltPowerSavingMode), (cfg & 0x0010) != 0);
    if (FQUV->hasWifiAutostartPOR())
        AddCheckboxRow(table, LoadLangText(ltAutomaticallySwitchOnWiFi), (cfg & 0x0020) != 0);
}

void TSetupReportBuilderQUVN4::AddBleBlocks(TSetupReportSection& ASection)
{
    // The BLE password stays out: the report is a document handed to others.
    TSetupReportTableBlock& info = AddKeyValueTable(ASection, LoadLangText(ltBLEInfo));
    MarkCellMetric(&info.AddRow({LoadLangText(ltBLEVersion), FQUV->getBLEVersionStr()}), 1);

    const std::uint16_t cfg = FQUV->BLE_CFG;
    const std::uint16_t time = FQUV->BLE_TIME_CFG;
    TSetupReportTableBlock& connect = AddKeyValueTable(ASection, LoadLangText(ltBLEConnectionInfo));
    const QString automatic = LoadLangText(ltAutomaticConnect);
    // Bit 0x0004 switches the automatic connection on, and the time word says when. Its bit 0x0080
    // means hourly and wins over the day bits; with neither the hourly bit nor a day, the
    // connection reads as off.
    if ((cfg & 0x0004) != 0 && (time & 0x0080) != 0) {
        MarkCellNeutral(&connect.AddRow({automatic, LoadLangText(ltOnceEveryFullHourFor)}), 1);
    } else if ((cfg & 0x0004) != 0 && (time & 0x007F) != 0) {
        MarkCellNeutral(&connect.AddRow({automatic, LoadLangText(ltTimeFrame)}), 1);
        // At least one day bit is set in this branch, so the list of names is never the "---"
        // text.
        MarkCellNeutral(&connect.AddRow({LoadLangText(ltDays), DaysText(time & 0x7F)}), 1);
        MarkCellMetric(&connect.AddRow({LoadLangText(ltTimeFrame), timeWindowText(ltFrom_153, ltTo_154,
                                                                                  FQUV->BLE_TIME_FROM,
                                                                                  FQUV->BLE_TIME_TO)}),
                       1);
    } else {
        MarkCellInactive(&connect.AddRow({automatic, LoadLangText(ltOff_182)}), 1);
    }

    // The transfer options are printed only with a base station; without one the section ends
    // here.
    if (!FQUV->isBLEBaseStationAvailable())
        return;
    TSetupReportTableBlock& base = AddKeyValueTable(ASection, LoadLangText(ltDataTransferToTheQUV));
    // The rows pair each kind of sending with its own connection option, so the bits do not appear
    // in numeric order.
    AddCheckboxRow(base, LoadLangText(ltAutomaticallySendFullMemoryPages), (cfg & 0x0001) != 0);
    AddCheckboxRow(base, LoadLangText(ltAutomaticallyEstablishAConnectionWhen_161), (cfg & 0x0010) != 0);
    AddCheckboxRow(base, LoadLangText(ltAutomaticallySendOnlineValuesWhen), (cfg & 0x0002) != 0);
    AddCheckboxRow(base, LoadLangText(ltAutomaticallyEstablishAConnectionWhen_159), (cfg & 0x0020) != 0);
}

// --- calibration ----------------------------------------------------------------------------

void TSetupReportBuilderQUVN4::AddCalibrationSection()
{
    TSetupReportSection* loaded = AddLoadedSection(*FDocument, LoadLangText(ltCalibration_381), srslCalibration, LoadLangText(ltCalibrationConfiguration));
    if (!loaded)
        return;
    TSetupReportSection& section = *loaded;
    // Passes false, unlike the device section, and again no extra filter.
    AddCalibrationGrid(section, ReportedChannels(*FQUV, false, nullptr));
}

} // namespace quv
