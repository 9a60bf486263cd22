#pragma once
// The two-point calibration dialog of one channel: setpoint and actual value of two reference
// points, the actual values measurable by the logger, and the switch that puts the calibration
// to use. OK writes the four values and the switch into the channel's calibration record in the
// controller's work model. One instance per family lives for the whole run and is the progress
// window of that family's measurement order.
//
// A measurement result is taken only by the dialog that asked for it, for the same logger and
// channel, while that dialog is still open; a late result after Cancel or a reopening only
// re-enables the buttons.

#include "core/ubClasses.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quv {

class TChannelQUVLevels;
class TController;

class TfrmChannelCalBase : public QDialog {
public:
    ~TfrmChannelCalBase() override;

    // Shows the dialog for channel Ach (its low 8 bits) of the controller's work model; true
    // when the user closed it with OK (the channel's calibration then holds the dialog's values).
    bool Execute(int Ach, TController* InController);
    WindowHandle Handle();

    void btnMeasureClick(QPushButton* button);
    void btnOKClick();
    void SetButtonState(bool state);

    QGroupBox* laygP1 = nullptr;
    QGroupBox* laygP2 = nullptr;
    QGroupBox* laygGeneral = nullptr;
    QLineEdit* medA1L_out = nullptr;
    QLineEdit* medA1L_adc = nullptr;
    QLineEdit* medA1H_out = nullptr;
    QLineEdit* medA1H_adc = nullptr;
    QLabel* lblP1_out = nullptr;
    QLabel* lblP1_adc = nullptr;
    QLabel* lblP2_out = nullptr;
    QLabel* lblP2_adc = nullptr;
    QLabel* lblU1 = nullptr;
    QLabel* lblU2 = nullptr;
    QLabel* lblU3 = nullptr;
    QLabel* lblU4 = nullptr;
    QPushButton* btnMeasureP1 = nullptr;
    QPushButton* btnMeasureP2 = nullptr;
    QCheckBox* chkUserCal = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    TfrmChannelCalBase(QWidget* parent, bool beepOnFailure);
    bool event(QEvent* event) override;
    void done(int result) override;

private:
    struct Measurement {
        std::int32_t controllerID = 0;
        int channel = 0;
        int mode = 0;        // 0 point 1, 2 point 2
        bool taken = true;   // false while the dialog still waits for this result
    };

    void buildParts();
    void LoadLanguageRes();
    void WMQuvOrderProgress(std::int64_t wParam, std::uint64_t lParam);
    void LoadResult(const Measurement& m);
    struct TCalPoints {
        float P1S, P1I, P2S, P2I;
    };
    TCalPoints enteredPoints() const;
    void storeCalibration();
    TController* controller() const;
    TChannelQUVLevels* channel() const;
    void setValueText(QLineEdit* edit, double value);
    void enableValueFields(bool enabled);

    bool FBeepOnFailure;
    std::uint8_t FCh = 0;
    std::uint8_t FFmt = 0;
    std::int32_t FControllerID = 0;
    std::optional<Measurement> FMeasurement;  // the running measurement, if any
};

// First family (device class 0x6601).
class TfrmChannelCalQUVT2 : public TfrmChannelCalBase {
public:
    explicit TfrmChannelCalQUVT2(QWidget* parent = nullptr) : TfrmChannelCalBase(parent, false) {}
};

// Second family (device class 0x6617): a failed measurement beeps before its error box.
class TfrmChannelCal : public TfrmChannelCalBase {
public:
    explicit TfrmChannelCal(QWidget* parent = nullptr) : TfrmChannelCalBase(parent, true) {}
};

// The global instances, created by the start-up; none before. Registering them makes them the
// progress windows of the measurement order of their families.
extern TfrmChannelCalQUVT2* frmChannelCalQUVT2;
extern TfrmChannelCal* frmChannelCal;
void RegisterChannelCalForms(TfrmChannelCalQUVT2* quvt2, TfrmChannelCal* quvn4);

} // namespace quv
