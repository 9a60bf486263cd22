/*
 * Edits a channel's custom name, unit, number format, gain and offset beside its fixed base
 * quantity. Execute fills the fields from the caller's record, runs the dialog and writes back
 * only after OK. A change to a custom field, by hand or by code, ticks the box that puts the
 * custom settings to use, so loading must set that box last. The calculator button hands gain and
 * offset to the second dialog and takes the new pair back.
 */
#include "setup/dialogs/ufChannelFormat.h"

#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDlg.h"
#include "setup/wizards/ucNumberEdit.h"
#include "setup/dialogs/ucSetupDialogs.h"
#include "setup/dialogs/ufChannelCalc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {
namespace {

// Shared by the input limit and the padding, so a typed text always fits the padded width.
constexpr int kUserTextLength = 6;

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// "bar" becomes "bar" and three spaces, and an empty text six spaces. A longer text comes back
// uncut, so the length limit on the input fields is what keeps the result at six.
QString PadTo6(const QString& text)
{
    return text.leftJustified(kUserTextLength, QLatin1Char(' '));
}

TfrmChannelFormat::TfrmChannelFormat(QWidget* parent, TfrmChannelCalc* calc) : QDialog(parent), FCalc(calc)
{
    setObjectName(QStringLiteral("frmChannelFormat"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    laygBase = new QGroupBox(this);
    laygBase->setObjectName(QStringLiteral("laygBase"));
    auto* base = new QGridLayout(laygBase);
    lblName = new QLabel(laygBase);
    lblUnit = new QLabel(laygBase);
    lblFmt = new QLabel(laygBase);
    edtBaseName = edit(laygBase, "edtBaseName");
    edtBaseUnit = edit(laygBase, "edtBaseUnit");
    edtBaseFmt = edit(laygBase, "edtBaseFmt");
    // The base quantity is for display only, and storeData does not read it back.
    for (QLineEdit* e : {edtBaseName, edtBaseUnit, edtBaseFmt})
        e->setEnabled(false);
    base->addWidget(lblName, 0, 0);
    base->addWidget(edtBaseName, 0, 1);
    base->addWidget(lblUnit, 1, 0);
    base->addWidget(edtBaseUnit, 1, 1);
    base->addWidget(lblFmt, 2, 0);
    base->addWidget(edtBaseFmt, 2, 1);
    layout->addWidget(laygBase);

    laygUser = new QGroupBox(this);
    laygUser->setObjectName(QStringLiteral("laygUser"));
    auto* user = new QGridLayout(laygUser);
    Label1 = new QLabel(laygUser);
    Label3 = new QLabel(laygUser);
    Label2 = new QLabel(laygUser);
    Label4 = new QLabel(laygUser);
    Label5 = new QLabel(laygUser);
    medUserName = edit(laygUser, "medUserName");
    medUserUnit = edit(laygUser, "medUserUnit");
    // Typing is limited; a longer text set by code would be cut, and none comes here.
    medUserName->setMaxLength(kUserTextLength);
    medUserUnit->setMaxLength(kUserTextLength);
    cbxUserFmt = new QComboBox(laygUser);
    cbxUserFmt->setObjectName(QStringLiteral("cbxUserFmt"));
    sedGain = edit(laygUser, "sedGain");
    sedOfs = edit(laygUser, "sedOfs");
    spbCalc = new QToolButton(laygUser);
    spbCalc->setObjectName(QStringLiteral("spbCalc"));
    spbCalc->setText(QStringLiteral("..."));
    chkUser = new QCheckBox(laygUser);
    chkUser->setObjectName(QStringLiteral("chkUser"));
    user->addWidget(Label1, 0, 0);
    user->addWidget(medUserName, 0, 1, 1, 2);
    user->addWidget(Label3, 1, 0);
    user->addWidget(medUserUnit, 1, 1, 1, 2);
    user->addWidget(Label2, 2, 0);
    user->addWidget(cbxUserFmt, 2, 1, 1, 2);
    user->addWidget(Label4, 3, 0);
    user->addWidget(sedGain, 3, 1);
    // The button spans the rows of gain and offset because the calculator fills both.
    user->addWidget(spbCalc, 3, 2, 2, 1);
    user->addWidget(Label5, 4, 0);
    user->addWidget(sedOfs, 4, 1);
    user->addWidget(chkUser, 5, 0, 1, 3);
    layout->addWidget(laygUser);

    const TOkCancelButtons buttons = AddOkCancelButtons(*this, *layout, [this] { btnOKClick(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    QObject::connect(spbCalc, &QToolButton::clicked, this, [this] { spbCalcClick(); });
    // textChanged also fires when code sets a text, unlike textEdited; this is how values from the
    // calculator tick the box too.
    for (QLineEdit* e : {medUserName, medUserUnit, sedGain, sedOfs})
        QObject::connect(e, &QLineEdit::textChanged, this, [this] { medUserNameChange(); });
    QObject::connect(cbxUserFmt, &QComboBox::currentIndexChanged, this, [this] { medUserNameChange(); });

    // FormCreate
    LoadLanguageRes();
    // Adds patterns until DecimalFormatString falls back to "0", which is also the valid pattern
    // of n = 0 and therefore tested only from 1 on. Each entry's index is thus its format number,
    // on which loadData and storeData rely. The loop ends only because numbers beyond the last
    // format give "0".
    for (int n = 0;; ++n) {
        const QString pattern = DecimalFormatString(n);
        if (n > 0 && pattern == QStringLiteral("0"))
            break;
        cbxUserFmt->addItem(pattern);
    }
}

// Covers a dialog shown without loadData; if the size is fixed already, this changes nothing.
void TfrmChannelFormat::setVisible(bool visible)
{
    if (visible)
        FSize.fix(*this);
    QDialog::setVisible(visible);
}

void TfrmChannelFormat::LoadLanguageRes()
{
    laygBase->setTitle(LoadLangText(ltBasicInformation));
    lblName->setText(LoadLangText(ltName_133));
    Label1->setText(LoadLangText(ltName_133));
    lblUnit->setText(LoadLangText(ltUnit_134));
    Label3->setText(LoadLangText(ltUnit_134));
    lblFmt->setText(LoadLangText(ltDisplayFormat));
    Label2->setText(LoadLangText(ltDisplayFormat));
    laygUser->setTitle(LoadLangText(ltCustomSettings));
    Label4->setText(LoadLangText(ltGain_142));
    Label5->setText(LoadLangText(ltOffset));
    chkUser->setText(LoadLangText(ltUseCustomSettings));
}

// Whoever edits a custom value is taken to want it used; the box can still be unticked afterwards.
void TfrmChannelFormat::medUserNameChange()
{
    chkUser->setChecked(true);
}

void TfrmChannelFormat::loadData(const TChannelFormatData& data)
{
    // Measured before any text of the caller is in place, so the size does not depend on the first
    // channel opened.
    FSize.fix(*this);
    cbxUserFmt->setCurrentIndex(0);
    edtBaseName->setText(data.sBaseName.trimmed());
    edtBaseUnit->setText(data.sBaseUnit.trimmed());
    edtBaseFmt->setText(DecimalFormatString(data.nBaseFmt));
    medUserName->setText(data.sUserName.trimmed());
    medUserUnit->setText(data.sUserUnit.trimmed());
    sedGain->setText(NumberText(data.dGain));
    sedOfs->setText(NumberText(data.dOfs));
    // A format number without an entry falls back to 0: with 5 entries, 4 is the last one accepted
    // and 5 selects the first.
    cbxUserFmt->setCurrentIndex(data.nUserFmt < cbxUserFmt->count() ? data.nUserFmt : 0);
    // The filling above ticked the box; what the caller says settles it.
    chkUser->setChecked(data.bUserName);

    // The captions take the channel number, but their texts have no place for it.
    const bool output = data.mode == 1;
    setWindowTitle(LoadLangText(output ? ltCustomOutputQuantitySettings : ltCustomBaseQuantitySettings));
    // Has to follow setWindowTitle, as TitleBarWidth measures the current title. The widest of
    // size hint, least width and title wins; the height from FSize stays.
    setFixedWidth(std::max(sizeHint().expandedTo(QSize(TfrmChannelFormat::kLeastWidth, 0)).width(), TitleBarWidth(*this)));
    laygBase->setTitle(LoadLangText(output ? ltOutputQuantity : ltFactorySettings));
    laygUser->setTitle(LoadLangText(ltCustomSettings));
    chkUser->setVisible(true);
}

// Names and units are padded here and trimmed again in loadData, so "V" is stored with five spaces
// and shown without them.
void TfrmChannelFormat::storeData(TChannelFormatData& data) const
{
    data.sUserName = PadTo6(medUserName->text());
    data.sUserUnit = PadTo6(medUserUnit->text());
    // A combo box without a selection reports -1, which would turn into 255 as an unsigned byte;
    // it is stored as 0.
    data.nUserFmt = static_cast<std::uint8_t>(std::max(0, cbxUserFmt->currentIndex()));
    // Text that is no number leaves the caller's value unchanged.
    data.dGain = NumberOf(sedGain->text()).value_or(data.dGain);
    data.dOfs = NumberOf(sedOfs->text()).value_or(data.dOfs);
    data.bUserName = chkUser->isChecked();
}

void TfrmChannelFormat::btnOKClick()
{
    // Only gain and offset are checked, as name and unit may be any text. The first refused field
    // keeps the dialog open.
    for (const auto& [field, caption] : {std::pair{sedGain, Label4}, std::pair{sedOfs, Label5}})
        if (RefuseNumberField(*field, caption->text()))
            return;
    accept();
}

bool TfrmChannelFormat::Execute(TChannelFormatData& data)
{
    loadData(data);
    if (exec() != QDialog::Accepted)
        return false;
    storeData(data);
    return true;
}

void TfrmChannelFormat::spbCalcClick()
{
    if (!FCalc)
        return;
    TChannelCalcData calc;
    calc.sOutName = medUserName->text();
    calc.sOutUnit = medUserUnit->text();
    calc.sInName = edtBaseName->text();
    calc.sInUnit = edtBaseUnit->text();
    // An unreadable gain or offset is passed as 1 and 0, which leave a value unchanged.
    calc.dGain = NumberOf(sedGain->text()).value_or(1.0);
    calc.dOfs = NumberOf(sedOfs->text()).value_or(0.0);
    // After Cancel in the calculator the fields keep their text, even one that is no number.
    if (!FCalc->Execute(calc))
        return;
    // Setting a different text here ticks the custom settings box through textChanged, so a
    // calculated line is put to use without a further click.
    sedGain->setText(NumberText(calc.dGain));
    sedOfs->setText(NumberText(calc.dOfs));
}

} // namespace quv
