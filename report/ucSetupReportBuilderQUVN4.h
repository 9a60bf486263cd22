#pragma once
// The setup report of a second-family logger: information, device, display, recording and
// calibration sections filled from a TQUVN4 model and its controller's section flags. The
// recording section adapts to the logger's abilities (limits, Wi-Fi module, BLE). The Wi-Fi key
// and the BLE password are never printed: a report is handed to others.

#include "report/ucSetupReportBuilderBase.h"

namespace quv {

class TQUVN4;
class TQuvViewGraphicList;

class TSetupReportBuilderQUVN4 : public TSetupReportBuilderBase {
public:
    // Bits 0 (Sunday) to 6 (Saturday) as day names joined by ", "; "---" for none.
    static QString DaysText(std::uint16_t AMask);
    // "H:MM" of a word holding the hour in its high byte and the minute in its low byte; a time
    // past 23:59 reads 23:59, a minute past 59 reads 59.
    static QString TimeOfDayText(std::uint16_t ATime);
    // The value rounded half away from zero to the decimals of the format index (0 to 2, else 4).
    static QString FormatAxisValue(int AFormat, float AValue);
    // Colour codes 1 to 15 of the display; any other code is black.
    static QString DisplayColorName(int ACode);

protected:
    // A model of another class raises std::bad_cast before anything is added.
    void BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument) override;
    QString TemplateFileName() const override { return QStringLiteral("setup-report-quvn4.fr3"); }

private:
    // The cells of the current-readings grid: name, line break, reading and unit.
    QStringList CurrentReadingCells() const;
    void AddDeviceSection();
    void AddWlanSettingsTable(TSetupReportSection& ASection);
    void AddDisplaySection();
    void AddStartupScreenTable(TSetupReportSection& ASection);
    void AddGraphSettingsTable(TSetupReportSection& ASection, const QString& ATitle,
                               const TQuvViewGraphicList& AGraph);
    void AddGraphCurveTable(TSetupReportSection& ASection, const QString& ATitle, const TQuvViewGraphicList& AGraph);
    void AddRecordSection();
    void AddRecordedTasks(TSetupReportSection& ASection);
    void AddLimitBlocks(TSetupReportSection& ASection);
    void AddWlanTransferBlock(TSetupReportSection& ASection);
    void AddBleBlocks(TSetupReportSection& ASection);
    void AddCalibrationSection();

    bool IsTaskIndexValid(int index) const;
    int TaskIdAt(int index) const;
    QString TaskNameAt(int index) const;
    // Whether a display entry names an existing channel (from 0); 255 names none.
    bool IsChannelReference(int channel) const;

    TSetupReportDocument* FDocument = nullptr;
    const TQUVN4* FQUV = nullptr;
};

} // namespace quv
