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
    void AddInformationSection();
    void AddCurrentReadingsTable(TSetupReportSection& ASection);
    void AddSectionStatusTable(TSetupReportSection& ASection);
    void AddDeviceSection();
    void AddChannelGrids(TSetupReportSection& ASection);
    void AddRecordSection();
    void AddRecordControl(TSetupReportSection& ASection);
    void AddRecordedTasks(TSetupReportSection& ASection);
    void AddRecordOptions(TSetupReportSection& ASection);
    void AddThresholds(TSetupReportSection& ASection);
    void AddCalibrationSection();

    bool IsTaskIndexValid(int index) const;
    bool IsTaskHidden(int taskNo) const;
    // Enabled channels of visible tasks whose flex type passes.
    template <class F>
    void forEachReportedChannel(bool allowFlex2, F&& fn) const;

    TSetupReportDocument* FDocument = nullptr;
    const TQUVT2* FQUV = nullptr;
};

} // namespace quv
