#pragma once
// The base of the family report builders: the calling protocol of a build (argument checks, the
// controller held only while building), the family's template name, and the helpers with which
// a builder fills a document: table shapes, check-box rows, cell kinds, value texts, the
// placeholder of data that was not loaded and the test whether a section has been read; and the
// sections and blocks both families print alike.

#include "report/ucSetupReportModel.h"

#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

namespace quv {

class TBaseQUV;
class TChannelQUV;
class TChannelQUVLevels;
class TController;
class TQUV;
struct TLangRes;
class TQuvChannelLimit;

// A channel chosen for a report grid, with its number from 1.
struct TReportedChannel {
    int number;
    const TChannelQUVLevels* channel;
};

// Clears a builder's fields when its build leaves, also by an exception.
template <class... P>
struct TBuilderFieldsReset {
    std::tuple<P*&...> fields;
    explicit TBuilderFieldsReset(P*&... f) : fields(f...) {}
    ~TBuilderFieldsReset()
    {
        std::apply([](auto&... f) { ((f = nullptr), ...); }, fields);
    }
};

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
    // srckStatusPositive, else srckStatusInactive.
    static void MarkCellStatus(TSetupReportTableRow& ARow, int AIndex, bool APositive);
    // srckMetric on every cell that is not blank.
    static void MarkFilledCellsMetric(TSetupReportTableRow* ARow);

    // The logger-minus-PC clock difference: "?", "42s", "01:00:00", "-00:05:00", ">24h".
    static QString FormatTimeDifference(bool AValid, std::int32_t ASeconds);
    static QString YesNoText(bool AValue);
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

    // --- sections and blocks both families print alike ---
    // Appends a section; when the controller's section `ALoadedBy` has not been read it becomes
    // the placeholder and nullptr is returned, else the section to fill.
    TSetupReportSection* AddLoadedSection(TSetupReportDocument& ADocument, const QString& ATitle,
                                          TSetupReportSectionLayout ALayout, const QString& ALoadedBy);
    // The information section of a model with the fields both families share; built always.
    template <class Model>
    void AddInformationSection(TSetupReportDocument& ADocument, const Model& AQUV, const QStringList& AReadings);
    // Enabled channels whose flex type is 0, or 2 when allowed, and that `AExcluded` lets pass.
    static std::vector<TReportedChannel> ReportedChannels(const TQUV& AQUV, bool AAllowFlex2,
                                                          const std::function<bool(const TChannelQUV&)>& AExcluded);
    static TSetupReportSection& AddInformationSectionHead(TSetupReportDocument& ADocument);
    // "Device information": model, firmware, serial number, recording state, memory, clock offset.
    void AddDeviceInformationTable(TSetupReportSection& ASection, const TQUV& AQUV, int AState, int ARecCtrl,
                                   bool AValidDiffTime, std::int32_t ADiffTime) const;
    // "Current readings": the cells in rows of five, the filled ones as metrics.
    static void AddReadingsGrid(TSetupReportSection& ASection, const QStringList& ACells);
    // One status row per configuration section of the controller.
    void AddSectionStatusTable(TSetupReportSection& ASection, TDateTime ACfgTime) const;
    // "Basic settings": the logger name and the daylight-saving scheme ("Err" outside the list).
    static void AddBasicSettingsTable(TSetupReportSection& ASection, const QString& AName, int ARtcRule);
    // The effective, base and output quantity grids of the channels.
    static void AddChannelGrids(TSetupReportSection& ASection, const std::vector<TReportedChannel>& AChannels,
                                const std::vector<int>& AEffectiveWeights);
    static void AddCalibrationGrid(TSetupReportSection& ASection, const std::vector<TReportedChannel>& AChannels);
    // "Recording control": the start mode, and the start and stop times of a timed start.
    static void AddRecordControlTable(TSetupReportSection& ASection, const TLangRes& AStartLabel,
                                      int AStartMode, int AStopMode, TDateTime AStartTime, TDateTime AStopTime);
    static void AddAlarmOutputTable(TSetupReportSection& ASection, std::uint16_t ALimitCfg0);
    // The second "Thresholds" table: whether thresholds are on.
    static void AddThresholdSwitchTable(TSetupReportSection& ASection, bool AOn);
    // The eight threshold cells of one channel, and their kinds.
    static QStringList ThresholdCells(int ANumber, const TChannelQUV& AChannel, const TQuvChannelLimit& ALimit);
    static void MarkThresholdRow(TSetupReportTableRow& ARow, const TQuvChannelLimit& ALimit);
    static QStringList ThresholdHeaders();

    TController* FController = nullptr;
};

template <class Model>
void TSetupReportBuilderBase::AddInformationSection(TSetupReportDocument& ADocument, const Model& AQUV,
                                                    const QStringList& AReadings)
{
    TSetupReportSection& section = AddInformationSectionHead(ADocument);
    AddDeviceInformationTable(section, AQUV, AQUV.STATE, AQUV.REC_CTRL, AQUV.VALID_DIFFTIME, AQUV.DIFFTIME);
    AddReadingsGrid(section, AReadings);
    AddSectionStatusTable(section, AQUV.CFG_TIME);
}

} // namespace quv
