#pragma once
// The calibration wizard of both families: a start page, a grid of the channels that can be
// calibrated with their two points (an edit button per row opens the family's calibration
// dialog, which edits the work model at once), and the finish page that chooses whether the
// configuration is written, saved, both, or kept in memory.

#include "gui/ubWizard.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace quv {

class TChannelQUVLevels;
class TfrmChannelCalBase;
class TQUV;

class TWizardSettingsCalibration : public TBaseWizard {
public:
    enum Column {
        tbcChannelID, tbcChannelName, tbcP1S, tbcP1I, tbcP2S, tbcP2I, tbcUnit, tbcCalibration, tbcEdit, ColumnCount
    };

    QPlainTextEdit* memWizardInfo = nullptr;
    QTableWidget* btvChannels = nullptr;
    QCheckBox* chkApplySettings = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QLabel* lblFinishInfo = nullptr;

    // The edit button of a grid row.
    void rEdtParameterEditPropertiesButtonClick(int row);

protected:
    TWizardSettingsCalibration(QWidget* AOwner, TBaseController* InController);

    void loadLanguageRes() override;
    bool setValues() override;
    int ApplyWizzard() override;

    // Whether channel i of the work model gets a row.
    virtual bool isListed(const TQUV& model, int i) const = 0;
    // The family's calibration dialog (the global one when the start-up made it).
    virtual TfrmChannelCalBase& calibrationDialog() = 0;

private:
    void refreshCalibrationRow(int channel, int row);
    void fillRowCells(int row, const TChannelQUVLevels& channel);
    TQUV* work() const;
};

// A number cell as the grid shows it: the single widened to a double, 15 significant digits.
QString CalibrationPointText(float value);

} // namespace quv
