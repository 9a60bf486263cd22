#pragma once
// The export options wizard: one page on which the user narrows the time range and picks the
// separators, number and time formats of a CSV or XLSX export. The choices are remembered in
// CsvFormatConfig (kept by the registry configuration between runs).

#include "export/uQuvExport.h"
#include "gui/ubWizard.h"

class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QGroupBox;

namespace quv {

class TWizardExportConfig : public TBaseWizard {
public:
    // 1 after Finish, 2 after Cancel or closing; only 1 changes the options, the two local
    // date-times and the remembered choices.
    int Execute(TQuvExportOptions& aExportOptions, TDateTime& aStartTime, TDateTime& aEndTime,
                TQuvExportFormat aExportFormat, bool aShowTimeRange);

    // The regional values the system items stand for.
    static QChar RegionalListSeparator();
    static QChar RegionalDecimalSeparator();

    QGroupBox* lgTimeRange = nullptr;
    QGroupBox* lgSettings = nullptr;
    QDateTimeEdit* deStartTime = nullptr;
    QDateTimeEdit* deEndTime = nullptr;
    QComboBox* cbxColumnSeparator = nullptr;
    QComboBox* cbxDecimalSeparator = nullptr;
    QComboBox* cbxNumberFormat = nullptr;
    QComboBox* cbxNaN = nullptr;
    QComboBox* cbxTimeColumn = nullptr;
    QComboBox* cbxDateFormat = nullptr;
    QComboBox* cbxTimeFormat = nullptr;
    QComboBox* cbxFileExt = nullptr;

    // The list's item index of its text; -1 for a typed text that is no item.
    static int ItemIndex(const QComboBox* list);
    bool isRowShown(QWidget* field) const;

protected:
    friend class TBaseWizard;
    TWizardExportConfig(QWidget* AOwner, TBaseController* InController);

    void loadLanguageRes() override;
    bool setValues() override { return true; }

private:
    void buildPage();
    void fillValues(const TDateTime& start, const TDateTime& end, TQuvExportFormat format, bool showRange);
    void readBack(TQuvExportOptions& options, TDateTime& start, TDateTime& end) const;
    void cbxTimeColumnPropertiesChange();
    void deStartTimePropertiesChange();
    void deEndTimePropertiesChange();
    void setRowShown(QWidget* field, bool shown);

    QFormLayout* FRangeLayout = nullptr;
    QFormLayout* FSettingsLayout = nullptr;
    QDateTime FOfferedStart;
    QDateTime FOfferedEnd;
};

} // namespace quv
