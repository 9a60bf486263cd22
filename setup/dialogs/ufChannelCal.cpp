/*
 * Lets the user edit a channel's two calibration points and fill the actual values from a
 * measurement on the controller. Execute loads the fields and runs the modal loop; a measure
 * button starts an order, and its end comes back as a window message through event(), which writes
 * the value into the field of the point asked for. FMeasurement links the two halves: it stays set
 * until the order ends, even if the dialog closes meanwhile, and blocks a second order. Only an
 * accepted dialog writes to the channel.
 */
#include "setup/dialogs/ufChannelCal.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "control/ubGUIDatalogger.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ubQuvID.h"
#include "core/ucConvert.h"
#include "core/ucMisc.h"
#include "core/ucQuvDlg.h"
#include "control/uControlHooks.h"
#include "platform/WindowMessages.h"
#include "setup/wizards/ucNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quv {

TfrmChannelCalQUVT2* frmChannelCalQUVT2 = nullptr;
TfrmChannelCal* frmChannelCal = nullptr;

void RegisterChannelCalForms(TfrmChannelCalQUVT2* quvt2, TfrmChannelCal* quvn4)
{
    frmChannelCalQUVT2 = quvt2;
    frmChannelCal = quvn4;
    // The hook captures nothing and reads the two globals at each call, so a later registration
    // takes effect at once. A class without a registered form gets handle 0.
    ControlHooks().calibrationForm = [](std::uint16_t deviceClass) -> WindowHandle {
        if (deviceClass == MCLASS_QUVT2 && frmChannelCalQUVT2)
            return frmChannelCalQUVT2->Handle();
        if (deviceClass == MCLASS_QUVN4 && frmChannelCal)
            return frmChannelCal->Handle();
        return 0;
    };
}

TfrmChannelCalBase::TfrmChannelCalBase(QWidget* parent, bool beepOnFailure)
    : QDialog(parent), FBeepOnFailure(beepOnFailure)
{
    setObjectName(QStringLiteral("frmChannelCal"));
    setModal(true);
    buildParts();
    LoadLanguageRes();
}

TfrmChannelCalBase::~TfrmChannelCalBase() = default;

void TfrmChannelCalBase::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    // The parameters are references to the member pointers, so one lambda creates the widgets of
    // both points and leaves them in the members.
    const auto pointGroup = [this, layout](QGroupBox*& group, QLineEdit*& out, QLineEdit*& adc, QLabel*& lblOut,
                                           QLabel*& lblAdc, QLabel*& unitOut, QLabel*& unitAdc,
                                           QPushButton*& measure) {
        group = new QGroupBox(this);
        auto* grid = new QGridLayout(group);
        lblOut = new QLabel(group);
        lblAdc = new QLabel(group);
        out = new QLineEdit(group);
        adc = new QLineEdit(group);
        unitOut = new QLabel(group);
        unitAdc = new QLabel(group);
        measure = new QPushButton(group);
        // A dialog's push buttons are auto-default otherwise, and Enter could then start a
        // measurement instead of pressing OK.
        measure->setAutoDefault(false);
        grid->addWidget(lblOut, 0, 0);
        grid->addWidget(out, 0, 1);
        grid->addWidget(unitOut, 0, 2);
        grid->addWidget(lblAdc, 1, 0);
        grid->addWidget(adc, 1, 1);
        grid->addWidget(unitAdc, 1, 2);
        grid->addWidget(measure, 1, 3);
        grid->setColumnStretch(1, 1);
        layout->addWidget(group);
        // The button's pointer is captured by value, since the reference parameter ends with this
        // call; btnMeasureClick compares it with btnMeasureP1 to learn which point is meant.
        QObject::connect(measure, &QPushButton::clicked, this, [this, measure] { btnMeasureClick(measure); });
    };
    pointGroup(laygP1, medA1L_out, medA1L_adc, lblP1_out, lblP1_adc, lblU1, lblU2, btnMeasureP1);
    pointGroup(laygP2, medA1H_out, medA1H_adc, lblP2_out, lblP2_adc, lblU3, lblU4, btnMeasureP2);
    medA1L_out->setObjectName(QStringLiteral("medA1L_out"));
    medA1L_adc->setObjectName(QStringLiteral("medA1L_adc"));
    medA1H_out->setObjectName(QStringLiteral("medA1H_out"));
    medA1H_adc->setObjectName(QStringLiteral("medA1H_adc"));
    btnMeasureP1->setObjectName(QStringLiteral("btnMeasureP1"));
    btnMeasureP2->setObjectName(QStringLiteral("btnMeasureP2"));

    laygGeneral = new QGroupBox(this);
    auto* general = new QVBoxLayout(laygGeneral);
    chkUserCal = new QCheckBox(laygGeneral);
    general->addWidget(chkUserCal);
    layout->addWidget(laygGeneral);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The window follows its layout's size hint, so it adapts when Execute sets other units, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmChannelCalBase::LoadLanguageRes()
{
    laygP1->setTitle(LoadLangText(ltReferencePoint1));
    laygP2->setTitle(LoadLangText(ltReferencePoint2));
    lblP1_out->setText(LoadLangText(ltSetpoint_249));
    lblP2_out->setText(LoadLangText(ltSetpoint_253));
    lblP1_adc->setText(LoadLangText(ltActualValue_250));
    lblP2_adc->setText(LoadLangText(ltActualValue_218));
    btnMeasureP1->setText(LoadLangText(ltMeasure));
    btnMeasureP2->setText(LoadLangText(ltMeasurement));
    laygGeneral->setTitle(LoadLangText(ltApplyCalibration));
    chkUserCal->setText(LoadLangText(ltUseCalibration));
    btnOK->setText(LoadLangText(ltOK));
    btnCancel->setText(LoadLangText(ltCancel_594));
}

WindowHandle TfrmChannelCalBase::Handle()
{
    return quv::windowHandle(static_cast<QObject*>(this));
}

// The controller is looked up by its ID on each call instead of being kept as a pointer, so one
// that has left the list gives nullptr, which callers must expect even while the dialog is open.
TController* TfrmChannelCalBase::controller() const
{
    const int index = ControllerList().findID(FControllerID);
    return index >= 0 ? ControllerList().getItem(index) : nullptr;
}

// Gives nullptr when the controller is gone, its work model is no TQUV, the channel number is past
// the end or the channel is of another type. The pointer is fetched anew by each method and not
// kept between events.
TChannelQUVLevels* TfrmChannelCalBase::channel() const
{
    TController* c = controller();
    auto* work = c ? dynamic_cast<TQUV*>(c->QUVWork()) : nullptr;
    if (!work || FCh >= work->Channels().Count())
        return nullptr;
    return dynamic_cast<TChannelQUVLevels*>(work->Channels().getItem(FCh));
}

// The decimals come from FFmt, so Execute must set that before it fills the fields.
void TfrmChannelCalBase::setValueText(QLineEdit* edit, double value)
{
    ShowNumber(*edit, value, FormatDecimals(FFmt, value));
}

bool TfrmChannelCalBase::Execute(int Ach, TController* InController)
{
    FControllerID = InController ? InController->ControllerID() : 0;
    // Only the low byte counts: 256 becomes channel 0, and -1 becomes 255, which the range check
    // in channel() then judges.
    FCh = static_cast<std::uint8_t>(Ach & 0xFF);
    TChannelQUVLevels* ch = channel();
    if (!ch)
        return false;
    // A result still on its way belongs to an earlier opening: it must not fill these fields.
    if (FMeasurement)
        FMeasurement->taken = true;

    // The channel's own quantity applies only while it is enabled, otherwise the device's. Unit,
    // number format and title all come from the same one, so they cannot disagree.
    const TQuvChannelInfo& quantity = ch->BaseInfo.bEnabled ? ch->BaseInfo : ch->DeviceInfo;
    FFmt = quantity.nDispFmt;
    for (QLabel* unit : {lblU1, lblU2, lblU3, lblU4})
        unit->setText(quantity.sUnit);
    setValueText(medA1L_out, ch->Cal.P1S);
    setValueText(medA1L_adc, ch->Cal.P1I);
    setValueText(medA1H_out, ch->Cal.P2S);
    setValueText(medA1H_adc, ch->Cal.P2I);
    chkUserCal->setChecked(ch->Cal.bEnabled);
    // While an earlier measurement still runs, nothing may start another or store.
    enableValueFields(ch->bCalAllowed && !FMeasurement);
    // Cancel stays usable during a running measurement; OK comes back when the order's end
    // arrives.
    btnOK->setEnabled(!FMeasurement);
    // Channels count from 0 inside and from 1 in the title: FCh 0 is shown as 1.
    setWindowTitle(LoadLangText(ltChannelCalibration) + QLatin1Char(' ') + QString::number(FCh + 1)
                   + QStringLiteral(" : ") + quantity.sName);
    // The modal loop inside exec() also delivers the progress messages, so fields and buttons can
    // change before it returns.
    if (exec() != QDialog::Accepted)
        return false;
    storeCalibration();
    return true;
}

void TfrmChannelCalBase::btnOKClick()
{
    if (!channel())
        return;
    const struct {
        QLineEdit* edit;
        const QGroupBox* group;
        const QLabel* label;
    } fields[] = {{medA1L_out, laygP1, lblP1_out}, {medA1L_adc, laygP1, lblP1_adc},
                  {medA1H_out, laygP2, lblP2_out}, {medA1H_adc, laygP2, lblP2_adc}};
    // The first refused field ends the attempt and the dialog stays open. The group title goes in
    // front of the label because both points have a setpoint and an actual value.
    for (const auto& f : fields)
        if (RefuseNumberField(*f.edit, f.group->title().trimmed() + QStringLiteral(": ") + f.label->text()))
            return;
    // Two equal setpoints or actual values give no line through the points.
    const TCalPoints points = enteredPoints();
    // The comparison uses the float values that would be stored: 16777216 and 16777217 differ as
    // typed but are the same float, so they are refused. With the box unticked, equal points may
    // be stored.
    if (chkUserCal->isChecked() && (points.P1S == points.P2S || points.P1I == points.P2I)) {
        QuvDlg().ShowErrMsg(LoadLangText(ltTheReferencePointsNeedDifferent));
        return;
    }
    accept();
}

// A field that yields no number counts as 0 here, so btnOKClick checks all four before it calls
// this or accepts.
TfrmChannelCalBase::TCalPoints TfrmChannelCalBase::enteredPoints() const
{
    // The logger keeps them as 4-byte floats; an untouched field keeps the value read.
    const auto value = [](const QLineEdit* edit) { return static_cast<float>(NumberOfField(*edit).value_or(0)); };
    return {value(medA1L_out), value(medA1L_adc), value(medA1H_out), value(medA1H_adc)};
}

// Runs after exec() has returned and looks the channel up again, as it may have gone while the
// dialog was open; then nothing is written.
void TfrmChannelCalBase::storeCalibration()
{
    TChannelQUVLevels* ch = channel();
    if (!ch)
        return;
    ch->Cal.bEnabled = chkUserCal->isChecked();
    const TCalPoints points = enteredPoints();
    ch->Cal.P1S = points.P1S;
    ch->Cal.P1I = points.P1I;
    ch->Cal.P2S = points.P2S;
    ch->Cal.P2I = points.P2I;
}

// Covers the four fields and both measure buttons but not OK, which callers set separately: a
// channel that allows no calibration edits can still be closed with OK.
void TfrmChannelCalBase::enableValueFields(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{medA1L_out, medA1L_adc, btnMeasureP1, medA1H_out, medA1H_adc,
                                                    btnMeasureP2})
        w->setEnabled(enabled);
}

// Unlike enableValueFields this leaves the number fields alone, so the user can go on typing while
// a measurement runs.
void TfrmChannelCalBase::SetButtonState(bool state)
{
    btnMeasureP1->setEnabled(state);
    btnMeasureP2->setEnabled(state);
    btnOK->setEnabled(state);
}

void TfrmChannelCalBase::btnMeasureClick(QPushButton* button)
{
    TController* c = controller();
    TChannelQUVLevels* ch = channel();
    auto* work = c ? dynamic_cast<TQUV*>(c->QUVWork()) : nullptr;
    // One measurement at a time: the end message is matched by order and controller only, so two
    // running for different points or channels could not be told apart.
    if (!ch || !work || FMeasurement)
        return;
    const int mode = button == btnMeasureP1 ? 0 : 2;
    SetButtonState(false);
    // Channel and mask have to be in the work model before startOrder, which receives neither as
    // an argument.
    work->calTaskChannel = FCh;
    work->calTaskMask = static_cast<std::uint16_t>(PowerOfTwo(ch->MTaskNo));
    // Recorded before the order starts, so that an end message delivered during startOrder already
    // finds it.
    FMeasurement = Measurement{FControllerID, FCh, mode, false};
    const TGUIDatalogger* gui = c->GUI();
    // The setup window's handle goes along with the order, or 0 when there is no GUI or no setup
    // window.
    QObject* setup = gui ? gui->Setup() : nullptr;
    try {
        c->startOrder(orderReadCalValue, setup ? quv::windowHandle(setup) : 0);
    } catch (const std::exception& error) {
        // An order that did not start sends no end to wait for; without this reset the buttons
        // would refuse every later measurement.
        FMeasurement.reset();
        SetButtonState(true);
        QuvDlg().ShowErrMsg(QString::fromUtf8(error.what()));
    }
}

// OK, Cancel, Escape and the window's close button all pass through here. The record is marked,
// not removed: the order is still running, and a reopened dialog must know that.
void TfrmChannelCalBase::done(int result)
{
    // A closed dialog takes no late result.
    if (FMeasurement)
        FMeasurement->taken = true;
    QDialog::done(result);
}

// Window messages arrive as Qt events; the progress message is consumed here, and everything else
// takes the normal dialog path.
bool TfrmChannelCalBase::event(QEvent* e)
{
    if (windowMessageOf(e) != WM_QUV_ORDER_PROGRESS)
        return QDialog::event(e);
    const auto* m = static_cast<const WindowMessageEvent*>(e);
    WMQuvOrderProgress(m->wParam(), m->lParam());
    return true;
}

void TfrmChannelCalBase::WMQuvOrderProgress(std::int64_t wParam, std::uint64_t lParam)
{
    // The controller's ID travels in wParam, while order and kind are packed into lParam. Progress
    // before the end is ignored.
    const auto [order, kind, value] = UnpackOrderMessage(lParam);
    // Only the end of our own measurement counts.
    if (!FMeasurement || order != orderReadCalValue || wParam != FMeasurement->controllerID
        || (kind != pkDone && kind != pkFailed))
        return;
    // The record is copied and cleared before anything else happens, so a repeated end message
    // finds nothing pending and a new measurement is possible again.
    const Measurement m = *FMeasurement;
    FMeasurement.reset();
    if (kind == pkDone && !m.taken)
        LoadResult(m);
    // The fields follow the channel the dialog shows now (it may have been reopened for another).
    const TChannelQUVLevels* ch = channel();
    enableValueFields(ch && ch->bCalAllowed);
    btnOK->setEnabled(true);
    // A failure nobody waits for any more passes without beep or box, but the buttons above have
    // been released all the same.
    if (kind == pkFailed && !m.taken) {
        if (FBeepOnFailure)
            QApplication::beep();
        QuvDlg().ShowErrMsg(LoadLangText(ltTheMeasurementFailed));
    }
}

// The value is read from the channel's fValue, as the message only reports the end of the order.
// Controller and channel must still be those the measurement was started for, or the number would
// land in another channel's field.
void TfrmChannelCalBase::LoadResult(const Measurement& m)
{
    if (m.controllerID != FControllerID || m.channel != FCh)
        return;
    const TChannelQUVLevels* ch = channel();
    if (!ch)
        return;
    // Mode 0 fills the actual value of point 1 and mode 2 that of point 2; setpoints are left to
    // the user.
    setValueText(m.mode != 0 ? medA1H_adc : medA1L_adc, ch->fValue);
    // Repainting at once shows the value without waiting for the event loop.
    medA1L_adc->repaint();
    medA1H_adc->repaint();
}

} // namespace quv
