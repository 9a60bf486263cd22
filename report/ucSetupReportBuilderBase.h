#pragma once
// The base of the family report builders: the calling protocol of a build (argument checks, the
// controller held only while building), the family's template name, and the helpers with which
// a builder fills a document: table shapes, check-box rows, cell kinds, value texts, the
// placeholder of data that was not loaded and the test whether a section has been read.

#include "report/ucSetupReportModel.h"

#include <QString>
#include <cstdint>

namespace quv {

class TBaseQUV;
class TController;

class TSetupReportBuilderBase {
public:
    virtual ~TSetupReportBuilderBase() = default;

    // The only entry point of a build; raises ESetupReport for a missing argument (controller
    // first, then model, then document). The controller is released also when the build raises.
    void Build(TController* AController, const TBaseQUV* inQUV, TSetupReportDocument* ADocument);
    QString GetTemplateName() const { return TemplateFileName(); }

    virtual void MarkSectionNotLoaded(TSetupReportSection& ASection);

    // --- helpers (also for tests) ---
    static TSetupReportTableBlock& AddKeyValueTable(TSetupReportSection& ASection, const QString& ATitle);
    static TSetupReportTableBlock& AddGridTable(TSetupReportSection& ASection, const QString& ATitle,
                                                const QStringList& AHeaders);
    static TSetupReportTableBlock& AddCompactGridTable(TSetupReportSection& ASection, const QString& ATitle,
                                                       const QStringList& AHeaders);
    static TSetupReportTableRow& AddCheckboxRow(TSetupReportTableBlock& ABlock, const QString& ACaption,
                                                bool AChecked);
    static QString CheckboxText(bool AChecked);

    static void SetCellKind(TSetupReportTableRow* ARow, int AIndex, TSetupReportCellKind AKind,
                            const QColor& ASwatchColor = clNone);
    static void MarkCellMetric(TSetupReportTableRow* ARow, int AIndex) { SetCellKind(ARow, AIndex, srckMetric); }
    static void MarkCellPositive(TSetupReportTableRow* ARow, int AIndex)
    {
        SetCellKind(ARow, AIndex, srckStatusPositive);
    }
    static void MarkCellNeutral(TSetupReportTableRow* ARow, int AIndex) { SetCellKind(ARow, AIndex, srckStatusNeutral); }
    static void MarkCellWarning(TSetupReportTableRow* ARow, int AIndex) { SetCellKind(ARow, AIndex, srckStatusWarning); }
    static void MarkCellInactive(TSetupReportTableRow* ARow, int AIndex)
    {
        SetCellKind(ARow, AIndex, srckStatusInactive);
    }
    static void MarkCellAccent(TSetupReportTableRow* ARow, int AIndex) { SetCellKind(ARow, AIndex, srckAccentText); }
    static void MarkCellCheckbox(TSetupReportTableRow* ARow, int AIndex, bool AChecked);
    // srckMetric on every cell that is not blank.
    static void MarkFilledCellsMetric(TSetupReportTableRow* ARow);

    // The logger-minus-PC clock difference: "?", "42s", "01:00:00", "-00:05:00", ">24h".
    static QString FormatTimeDifference(bool AValid, std::int32_t ASeconds);
    static QString RecordStateText(bool AHasRecordInfo, int AState, int ARecCtrl);
    // A value in the general form of at most 15 significant digits (0.1f: 0.100000001490116),
    // with the program's decimal separator.
    static QString NumberText(double AValue);
    // A reading: 6 significant digits shown with exactly 2 decimals.
    static QString ReadingText(double AValue);

protected:
    virtual void BuildDocument(const TBaseQUV& AQUV, TSetupReportDocument& ADocument) = 0;
    virtual QString TemplateFileName() const = 0;

    // The isRead flag of the controller's section of that name (case ignored); False outside a build.
    bool IsSectionLoaded(const QString& ASectionName) const;

    TController* FController = nullptr;
};

} // namespace quv
