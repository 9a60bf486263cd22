/*
 * Gives typed access to the program's settings, so that callers need neither the keys nor the
 * stored value type. Each getter and setter pair works on one setting object through a pointer
 * member, which stays null until initializeSettings has registered that setting. The accessors do
 * not test the pointer, so the list has to be initialized before it is handed out through
 * AppSettings.
 */
#pragma once
// The program's 23 settings, and the one global list AppSettings (created by the main window,
// freed last at its destruction, which writes the settings file).

#include "core/ubApplicationSettings.h"

namespace quv {

class TApplicationSettings : public TBaseApplicationSettings {
public:
    // Each getter converts with the type of the default given at registration: true reads back by
    // toBool, 5000000 by toInt, a text by toString. A default of another type needs a matching
    // getter and setter.
    bool useInternet() const { return FUseInternet->toBool(); }
    bool suppressImportantMessage() const { return FSuppressImpMsg->toBool(); }
    QString latestImportantMessageSign() const { return FLatestImpMsgSig->toString(); }
    bool showConnectionLog() const { return FShowConLog->toBool(); }
    // A number of values, 5000000 unless changed, not a switch like its neighbours.
    int ShowDataFileRangeSelectionForCount() const { return FShowRangeFinder->toInt(); }
    // The three skip flags are separate, so skipping the first page of one wizard does not skip it
    // in another.
    bool DeviceSettingsSkipFirstPage() const { return FSkipPageInfoDevice->toBool(); }
    bool RecordSettingsSkipFirstPage() const { return FSkipPageInfoRecord->toBool(); }
    bool RecordSettingsSkipBLEInfoPage() const { return FSkipPageInfoBle->toBool(); }
    bool ShowRecordTimeColumns() const { return FShowRecordTimeColumns->toBool(); }
    bool ShowFullFilePath() const { return FFilesShowFullPath->toBool(); }
    QString UserDataFolder() const { return FUserDataFolder->toString(); }
    int ChartRTInterval() const { return FRtInterval->toInt(); }
    bool ChartCursorShow() const { return FCursorShow->toBool(); }
    bool ChartCursorValues() const { return FCursorShowValues->toBool(); }
    bool ChartCursorFollowMouse() const { return FCursorFollowMouse->toBool(); }
    bool ChartLegendShow() const { return FLegendShow->toBool(); }
    // The four column flags are independent of ChartLegendShow: hiding the legend does not change
    // them.
    bool ChartLegendColVisibility() const { return FLegendShowVisibility->toBool(); }
    bool ChartLegendColMonitor() const { return FLegendShowMonitor->toBool(); }
    bool ChartLegendColFormat() const { return FLegendShowFormat->toBool(); }
    bool ChartLegendColColor() const { return FLegendShowColor->toBool(); }
    int ChartLegendPos() const { return FLegendPosition->toInt(); }
    int ChartLegendWidth() const { return FLegendWidth->toInt(); }
    int DataFilesGroupingIndex() const { return FRecordGroupIndex->toInt(); }

    // The setters hand the value on unchecked. A range, such as a positive legend width, is for
    // the caller to keep.
    void setUseInternet(bool v) { FUseInternet->setValue(v); }
    void setSuppressImportantMessage(bool v) { FSuppressImpMsg->setValue(v); }
    void setLatestImportantMessageSign(const QString& v) { FLatestImpMsgSig->setValue(v); }
    void setShowConnectionLog(bool v) { FShowConLog->setValue(v); }
    void setShowDataFileRangeSelectionForCount(int v) { FShowRangeFinder->setValue(v); }
    void setDeviceSettingsSkipFirstPage(bool v) { FSkipPageInfoDevice->setValue(v); }
    void setRecordSettingsSkipFirstPage(bool v) { FSkipPageInfoRecord->setValue(v); }
    void setRecordSettingsSkipBLEInfoPage(bool v) { FSkipPageInfoBle->setValue(v); }
    void setShowRecordTimeColumns(bool v) { FShowRecordTimeColumns->setValue(v); }
    void setShowFullFilePath(bool v) { FFilesShowFullPath->setValue(v); }
    void setUserDataFolder(const QString& v) { FUserDataFolder->setValue(v); }
    void setChartRTInterval(int v) { FRtInterval->setValue(v); }
    void setChartCursorShow(bool v) { FCursorShow->setValue(v); }
    void setChartCursorValues(bool v) { FCursorShowValues->setValue(v); }
    void setChartCursorFollowMouse(bool v) { FCursorFollowMouse->setValue(v); }
    void setChartLegendShow(bool v) { FLegendShow->setValue(v); }
    void setChartLegendColVisibility(bool v) { FLegendShowVisibility->setValue(v); }
    void setChartLegendColMonitor(bool v) { FLegendShowMonitor->setValue(v); }
    void setChartLegendColFormat(bool v) { FLegendShowFormat->setValue(v); }
    void setChartLegendColColor(bool v) { FLegendShowColor->setValue(v); }
    void setChartLegendPos(int v) { FLegendPosition->setValue(v); }
    void setChartLegendWidth(int v) { FLegendWidth->setValue(v); }
    void setDataFilesGroupingIndex(int v) { FRecordGroupIndex->setValue(v); }

protected:
    // Not public, so that code elsewhere cannot create a list whose pointers are still null; the
    // friend declaration opens the constructor to the base class.
    TApplicationSettings() = default;
    friend class TBaseApplicationSettings;
    // Assigns every pointer below. A new setting needs its member, its accessors and its line
    // there, or its getter would go through a null pointer.
    void initializeSettings() override;

private:
    // The class has no code that deletes these; they only point at what addSetting returned. The
    // null initial value marks a setting that is not registered yet.
    TApplicationSetting* FUseInternet = nullptr;
    TApplicationSetting* FSuppressImpMsg = nullptr;
    TApplicationSetting* FLatestImpMsgSig = nullptr;
    TApplicationSetting* FShowConLog = nullptr;
    TApplicationSetting* FShowRangeFinder = nullptr;
    TApplicationSetting* FSkipPageInfoDevice = nullptr;
    TApplicationSetting* FSkipPageInfoRecord = nullptr;
    TApplicationSetting* FSkipPageInfoBle = nullptr;
    TApplicationSetting* FShowRecordTimeColumns = nullptr;
    TApplicationSetting* FFilesShowFullPath = nullptr;
    TApplicationSetting* FUserDataFolder = nullptr;
    TApplicationSetting* FRtInterval = nullptr;
    TApplicationSetting* FCursorShow = nullptr;
    TApplicationSetting* FCursorShowValues = nullptr;
    TApplicationSetting* FCursorFollowMouse = nullptr;
    TApplicationSetting* FLegendShow = nullptr;
    TApplicationSetting* FLegendShowVisibility = nullptr;
    TApplicationSetting* FLegendShowMonitor = nullptr;
    TApplicationSetting* FLegendShowFormat = nullptr;
    TApplicationSetting* FLegendShowColor = nullptr;
    TApplicationSetting* FLegendPosition = nullptr;
    TApplicationSetting* FLegendWidth = nullptr;
    TApplicationSetting* FRecordGroupIndex = nullptr;
};

// The one instance while the main window exists, else none. GUI thread.
extern std::unique_ptr<TApplicationSettings> AppSettings;

} // namespace quv
