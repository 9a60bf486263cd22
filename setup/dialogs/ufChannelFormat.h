#pragma once
// The channel format dialog: shows the quantity a channel's custom quantity is built on (name,
// unit, display format; read-only) and edits the custom one: name and unit of up to 6
// characters, display format, gain and offset (custom = gain x base + offset), and whether the
// custom settings are used. The caller fills a record and takes it back on OK; the dialog never
// touches a device model. One instance for the run.

#include "setup/dialogs/ucSetupDialogs.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quv {

class TfrmChannelCalc;

struct TChannelFormatData {
    int mode = 0;        // 0: the custom base quantity; 1: the custom output quantity
    int channel = 0;     // 0-based
    bool bUserName = false;
    QString sBaseName;
    QString sBaseUnit;
    std::uint8_t nBaseFmt = 0;
    QString sUserName;
    QString sUserUnit;
    double dGain = 1.0;
    double dOfs = 0.0;
    std::uint8_t nUserFmt = 0; // decimals, 0 to 4
};

// A custom name or unit as the logger stores it: blanks appended up to 6 characters.
QString PadTo6(const QString& text);

class TfrmChannelFormat : public QDialog {
public:
    // calc: the calculator that "..." opens (none: the button does nothing).
    explicit TfrmChannelFormat(QWidget* parent = nullptr, TfrmChannelCalc* calc = nullptr);

    void setCalculator(TfrmChannelCalc* calc) { FCalc = calc; }

    // Modal; true with data updated on OK, false with data unchanged otherwise.
    bool Execute(TChannelFormatData& data);

    // The steps of Execute around the modal run.
    void loadData(const TChannelFormatData& data);
    void storeData(TChannelFormatData& data) const;
    // OK: closes only when gain and offset are numbers, else says which is not.
    void btnOKClick();
    void spbCalcClick();
    void setVisible(bool visible) override;

    QGroupBox* laygBase = nullptr;
    QLineEdit* edtBaseName = nullptr;
    QLineEdit* edtBaseUnit = nullptr;
    QLineEdit* edtBaseFmt = nullptr;
    QGroupBox* laygUser = nullptr;
    QLineEdit* medUserName = nullptr;
    QLineEdit* medUserUnit = nullptr;
    QLineEdit* sedGain = nullptr;
    QLineEdit* sedOfs = nullptr;
    QToolButton* spbCalc = nullptr;
    QComboBox* cbxUserFmt = nullptr;
    QCheckBox* chkUser = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void LoadLanguageRes();
    void medUserNameChange();

    QLabel* lblName = nullptr;
    QLabel* lblUnit = nullptr;
    QLabel* lblFmt = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TfrmChannelCalc* FCalc = nullptr;
    static constexpr int kLeastWidth = 360;
    TFixedSizeOnce FSize{QSize(kLeastWidth, 0)};
};

} // namespace quv
