/*
 * Works out the straight line that turns a channel's actual values into target values, from two
 * points the user types. Execute labels the dialog through prepare and runs it; OK checks the
 * fields, computes the line and accepts only if that succeeded. The result waits in FGain and FOfs
 * until Execute copies it to the caller, so a cancelled dialog leaves the caller's numbers alone.
 */
#include "setup/dialogs/ufChannelCalc.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "setup/wizards/ucNumberEdit.h"
#include "setup/dialogs/ucSetupDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <utility>

namespace quv {

// The points (1, 3) and (3, 7) give gain (7 - 3) / (3 - 1) = 2 and offset 7 - 2 * 3 = 1; the first
// point confirms it with 2 * 1 + 1 = 3.
std::optional<TGainOffset> GainOffsetOfPoints(double x1, double y1, double x2, double y2)
{
    // Only exactly equal values stop here, before the division by zero; nearly equal ones are left
    // to the range test below.
    if (x2 == x1)
        return std::nullopt;
    const double gain = (y2 - y1) / (x2 - x1);
    const double offset = y2 - gain * x2;
    // Both go to the logger as 4-byte floats: actual values a hair apart give a gain no float holds.
    constexpr double kMax = std::numeric_limits<float>::max();
    // The finite test is needed besides the limit because NaN compares false with everything and
    // would slip through. Points (0, 0) and (1e-39, 1) give a gain of 1e39, above the float
    // maximum of about 3.4e38, and so no result.
    if (!std::isfinite(gain) || !std::isfinite(offset) || std::fabs(gain) > kMax || std::fabs(offset) > kMax)
        return std::nullopt;
    return TGainOffset{gain, offset};
}

TfrmChannelCalc::TfrmChannelCalc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChannelCalc"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const auto point = [this, layout](const char* name, QLineEdit*& out, QLineEdit*& adc, QLabel*& outLabel,
                                      QLabel*& adcLabel, QLabel*& outUnit, QLabel*& adcUnit) {
        auto* group = new QGroupBox(this);
        group->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(group);
        outLabel = new QLabel(group);
        adcLabel = new QLabel(group);
        // Both points start as (1, 1), so pressing OK on untouched fields ends in the calculation
        // error and not in a made-up gain.
        out = new QLineEdit(QStringLiteral("1"), group);
        adc = new QLineEdit(QStringLiteral("1"), group);
        outUnit = new QLabel(group);
        adcUnit = new QLabel(group);
        for (QLineEdit* edit : {out, adc})
            edit->setMinimumWidth(110);
        grid->addWidget(outLabel, 0, 0);
        grid->addWidget(out, 0, 1);
        grid->addWidget(outUnit, 0, 2);
        grid->addWidget(adcLabel, 1, 0);
        grid->addWidget(adc, 1, 1);
        grid->addWidget(adcUnit, 1, 2);
        grid->setColumnMinimumWidth(2, 50);
        layout->addWidget(group);
        return group;
    };
    laygP1 = point("laygP1", sedA1L_out, sedA1L_adc, lblP1_out, lblP1_adc, lblU1, lblU2);
    laygP2 = point("laygP2", sedA1H_out, sedA1H_adc, lblP2_out, lblP2_adc, lblU3, lblU4);
    sedA1L_out->setObjectName(QStringLiteral("sedA1L_out"));
    sedA1L_adc->setObjectName(QStringLiteral("sedA1L_adc"));
    sedA1H_out->setObjectName(QStringLiteral("sedA1H_out"));
    sedA1H_adc->setObjectName(QStringLiteral("sedA1H_adc"));

    const TOkCancelButtons buttons = AddOkCancelButtons(*this, *layout, [this] { btnOKClick(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    LoadLanguageRes();
}

void TfrmChannelCalc::LoadLanguageRes()
{
    laygP1->setTitle(LoadLangText(ltReferencePoint1));
    laygP2->setTitle(LoadLangText(ltReferencePoint2));
    lblP1_out->setText(LoadLangText(ltSetpoint_249));
    lblP2_out->setText(LoadLangText(ltSetpoint_253));
    lblP1_adc->setText(LoadLangText(ltActualValue_250));
    lblP2_adc->setText(LoadLangText(ltActualValue_250));
}

// The four number fields are not filled from data: a gain and an offset describe a line, not the
// two points it came from.
void TfrmChannelCalc::prepare(TChannelCalcData& data)
{
    FSize.fix(*this);
    // The names the caller passed are replaced by the dialog's own captions.
    data.sOutName = LoadLangText(ltTargetValue);
    data.sInName = LoadLangText(ltActualValue_149);
    lblP1_out->setText(data.sOutName);
    lblP2_out->setText(data.sOutName);
    lblP1_adc->setText(data.sInName);
    lblP2_adc->setText(data.sInName);
    lblU1->setText(data.sOutUnit);
    lblU3->setText(data.sOutUnit);
    lblU2->setText(data.sInUnit);
    lblU4->setText(data.sInUnit);
    // Gain() and Offset() give the caller's values until a calculation replaces them.
    FGain = data.dGain;
    FOfs = data.dOfs;
    setWindowTitle(LoadLangText(ltCalculationWizard));
}

bool TfrmChannelCalc::Execute(TChannelCalcData& data)
{
    prepare(data);
    if (exec() != QDialog::Accepted)
        return false;
    data.dGain = FGain;
    data.dOfs = FOfs;
    return true;
}

// Fixes the size also when the dialog is shown without prepare; after prepare the call does
// nothing.
void TfrmChannelCalc::setVisible(bool visible)
{
    if (visible)
        FSize.fix(*this);
    QDialog::setVisible(visible);
}

void TfrmChannelCalc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The instance is reused, so the focus would otherwise stay where the last call left it.
    sedA1L_out->setFocus();
}

void TfrmChannelCalc::btnOKClick()
{
    const std::pair<QLineEdit*, const QLabel*> fields[] = {
        {sedA1L_out, lblP1_out}, {sedA1L_adc, lblP1_adc}, {sedA1H_out, lblP2_out}, {sedA1H_adc, lblP2_adc}};
    for (const auto& [edit, label] : fields) {
        // Both points use the same captions, so the message needs the group title to say which
        // point is meant.
        const QGroupBox* group = edit == sedA1L_out || edit == sedA1L_adc ? laygP1 : laygP2;
        if (RefuseNumberField(*edit, group->title() + QStringLiteral(": ") + label->text()))
            return;
    }
    // Actual values are x and targets are y, because the gain is applied to the actual value;
    // swapping them would give the inverse line.
    const auto y1 = NumberOf(sedA1L_out->text());
    const auto x1 = NumberOf(sedA1L_adc->text());
    const auto y2 = NumberOf(sedA1H_out->text());
    const auto x2 = NumberOf(sedA1H_adc->text());
    // All four numbers must be there before they are dereferenced; a missing one leads to the same
    // error as points without a line.
    const auto result = x1 && y1 && x2 && y2 ? GainOffsetOfPoints(*x1, *y1, *x2, *y2) : std::nullopt;
    if (!result) {
        QuvDlg().ShowErrMsg(LoadLangText(ltGainAndOffsetCannotBe));
        return;
    }
    // Reached only with a usable result, so a failed attempt leaves the earlier gain and offset in
    // place.
    FGain = result->gain;
    FOfs = result->offset;
    accept();
}

} // namespace quv
