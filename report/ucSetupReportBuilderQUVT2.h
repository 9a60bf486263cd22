#pragma once
// The setup report of a first-family logger: information, device, recording and calibration
// sections filled from a TQUVT2 model and its controller's section flags. Every text comes from
// the language table at each build, so the report follows the interface language.

#include "report/ucSetupReportBuilderBase.h"

namespace quv {

class TChannelQUV;
class TQUVT2;

class TSetupReportBuilderQUVT2 : public TSetupReportBuilderBase {
protected:
    // A model of another class raises std::bad_cast before anything is added.
    void BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument) override;
    QString TemplateFileName() const override { return QStringLiteral("setup-report-quvt2.fr3"); }

private:
    // The cells of the current-readings grid: name, line break, reading and unit.
    QStringList CurrentReadingCells() const;
    void AddDeviceSection();
    void AddRecordSection();
    void AddRecordedTasks(TSetupReportSection& ASection);
    void AddRecordOptions(TSetupReportSection& ASection);
    void AddThresholds(TSetupReportSection& ASection);
    void AddCalibrationSection();

    bool IsTaskIndexValid(int index) const;
    bool IsTaskHidden(int taskNo) const;
    // Enabled channels of visible tasks whose flex type is 0, or 2 when allowed.
    std::vector<TReportedChannel> VisibleChannels(bool allowFlex2) const;

    TSetupReportDocument* FDocument = nullptr;
    const TQUVT2* FQUV = nullptr;
};

} // namespace quv
