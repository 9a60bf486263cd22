#pragma once
// The calculator of a channel's custom quantity: gain and offset from two points, each a target
// value and the actual value the channel delivers, so that gain x actual + offset gives the
// target at both points. Opened from the channel format dialog; one instance for the run, whose
// four fields keep what the user typed from one call to the next.

#include "setup/dialogs/ucSetupDialogs.h"

#include <QDialog>
#include <QString>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quv {

struct TChannelCalcData {
    QString sOutName;
    QString sOutUnit;
    QString sInName;
    QString sInUnit;
    double dGain = 1.0;
    double dOfs = 0.0;
};

struct TGainOffset {
    double gain;
    double offset;
};

// Gain and offset through (x1, y1) and (x2, y2); none when x1 equals x2.
std::optional<TGainOffset> GainOffsetOfPoints(double x1, double y1, double x2, double y2);

class TfrmChannelCalc : public QDialog {
public:
    explicit TfrmChannelCalc(QWidget* parent = nullptr);

    // Modal; true with gain and offset of data replaced when a calculation succeeded and the
    // user confirmed it, else false with data unchanged.
    bool Execute(TChannelCalcData& data);

    // The captions and units of data in the dialog, before it is shown.
    void prepare(TChannelCalcData& data);
    // OK: computes and closes with OK; an empty field does nothing, a field that is no number
    // or equal actual values give the calculation error and keep the dialog open.
    void btnOKClick();
    double Gain() const { return FGain; }
    double Offset() const { return FOfs; }

    QGroupBox* laygP1 = nullptr;
    QGroupBox* laygP2 = nullptr;
    QLineEdit* sedA1L_out = nullptr;
    QLineEdit* sedA1L_adc = nullptr;
    QLineEdit* sedA1H_out = nullptr;
    QLineEdit* sedA1H_adc = nullptr;
    QLabel* lblP1_out = nullptr;
    QLabel* lblP1_adc = nullptr;
    QLabel* lblP2_out = nullptr;
    QLabel* lblP2_adc = nullptr;
    QLabel* lblU1 = nullptr;
    QLabel* lblU2 = nullptr;
    QLabel* lblU3 = nullptr;
    QLabel* lblU4 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadLanguageRes();

    double FGain = 1.0;
    double FOfs = 0.0;
    // The size the dialog's own captions give, before a caller's units widen them.
    TFixedSizeOnce FSize{QSize(340, 0)};
};

} // namespace quv
