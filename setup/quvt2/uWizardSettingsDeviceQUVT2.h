#pragma once
// The device wizard of a first-family logger: the logger name, the daylight-saving scheme and,
// per channel, the custom base quantity and custom output quantity, edited through the channel
// format dialog. Quantity edits go into the work copy at once; Finish stores the name and the
// scheme, copies work to stored, flags the section and returns the result code the controller
// turns into an order.

#include "core/ubQUVChannel.h"
#include "gui/ubWizard.h"
#include "setup/wizards/ucConfigWizardPages.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace quv {

class TChannelQUVT2;
class TQUVT2;

class TWizardSettingsDeviceQUVT2 : public TBaseWizard {
public:
    TWizardSettingsDeviceQUVT2(QWidget* AOwner, TBaseController* InController);

    enum Page { wzpWizardStart = 0, wzpBasicSettingsGeneral, wzpChannelSettings, wzpWizardFinish };
    enum Column {
        tbcChannelID = 0, tbcChannelName, tbcUnit, tbcFormat, tbcCalibration, tbcUserParameter,
        tbcUserParameterEdit, tbcDisplayParameter, tbcDisplayParameterEdit, kColumns
    };
    // The pictures the state and button cells are drawn with.
    enum TCellPicture {
        rEdtNone, rEdtParameterEnabled, rEdtParameterDisabled, rEdtParameterEnabledSupressed,
        rEdtCalibrationEnabled, rEdtCalibrationDisabled, rEdtCalibrationNotPossible, rEdtParameterEdit,
        rEdtParameterEditSupressed
    };
    // The longest logger name the logger keeps.
    static constexpr int kNameLength = 12;

    void setQuantityEditor(TQuantityEditor editor) { FQuantityEditor = std::move(editor); }

    QPlainTextEdit* memWizardInfo = nullptr;
    QCheckBox* chkSkipFirstPage = nullptr;
    QWidget* pnlQUVName = nullptr;
    QLabel* lblDeviceName = nullptr;
    QLineEdit* txtEdtDeviceName = nullptr;
    QWidget* pnlRtcRule = nullptr;
    QLabel* lblSummerTimeScheme = nullptr;
    QComboBox* cbxRtcRule = nullptr;
    QTableWidget* btvChannels = nullptr;
    QCheckBox* chkApplySettings = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QLabel* lblFinishInfo = nullptr;

    // The picture of a cell by the row's texts.
    TCellPicture cellPicture(int row, int column) const;
    // An edit button of a row was pressed (base or output column).
    void rEdtParameterButtonClick(int row, int column);

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    int ApplyWizzard() override;

private:
    TQUVT2* work() const;
    TChannelQUVT2* channelAt(int i) const;

    void fillChannelGrid();
    void refreshChannelRow(int i, int r);
    void storeDeviceValues(TQUVT2& model) const;
    void rEdtParameterEditSupressedPropertiesButtonClick();
    void paintCell(int row, int column);
    void placeBandCaptions();

    TQuantityEditor FQuantityEditor;
    TWizardStartPage FStartPage{};
    TWizardFinishPage FFinishPage{};
    QWidget* FBandBar = nullptr;
    std::vector<QLabel*> FBandCaptions;
    QString FLoadedName; // the logger's name as read
};

// The wizard's class reference, editing quantities with the given channel format dialog.
TCfgWizardRef DeviceWizardQUVT2Ref(TQuantityEditor editor);

} // namespace quv
