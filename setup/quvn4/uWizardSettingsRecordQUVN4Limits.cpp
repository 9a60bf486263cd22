// The two threshold pages of the second family's recording wizard: whether thresholds are used,
// and the table of each listed channel's thresholds with its recording, alarm and BLE condition,
// the alarm output and the reset to the values the wizard opened with.
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quv {

namespace {

constexpr std::uint16_t kAlarmOutputOpen = 0x0001;

// Listed: an enabled fixed channel whose task is not the fixed-interval task. A task number
// outside the task list excludes nothing.
bool isLimitListed(const TQUVN4& model, const TChannelQUV& channel)
{
    if (!channel.Enabled || channel.FlexChannelType != 0)
        return false;
    const int task = channel.MTaskNo;
    return task < 0 || task >= model.Tasks().Count() || model.Tasks().getItem(task)->ID != 29;
}

} // namespace

QString TWizardSettingsRecordQUVN4::bleConditionText(int code)
{
    return TQUV::getLimitBleConditionText(code);
}

QStringList TWizardSettingsRecordQUVN4::bleConditionItems()
{
    return LimitConditionItems(lcLimitBLELimit);
}

void TWizardSettingsRecordQUVN4::buildLimitsEditPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsEdit"));
    auto* layout = new QVBoxLayout(page);
    qgTableLimits = MakeLimitsTable(*page, kLimitColumns);
    layout->addWidget(qgTableLimits, 1);

    auto* strip = new QHBoxLayout;
    cbgLimitAlarmOutput = new QGroupBox(page);
    cbgLimitAlarmOutput->setObjectName(QStringLiteral("cbgLimitAlarmOutput"));
    auto* output = new QHBoxLayout(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput = new QComboBox(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput->setObjectName(QStringLiteral("cbxLimitAlarmOutput"));
    lblLimitAlarmOutput = new QLabel(cbgLimitAlarmOutput);
    lblLimitAlarmOutput->setObjectName(QStringLiteral("lblLimitAlarmOutput"));
    output->addWidget(cbxLimitAlarmOutput);
    output->addWidget(lblLimitAlarmOutput);
    strip->addWidget(cbgLimitAlarmOutput);
    strip->addStretch(1);
    btnResetLimitsToDefault = new QPushButton(page);
    btnResetLimitsToDefault->setObjectName(QStringLiteral("btnResetLimitsToDefault"));
    strip->addWidget(btnResetLimitsToDefault, 0, Qt::AlignBottom);
    layout->addLayout(strip);

    auto* info = new QHBoxLayout;
    auto* picture = new QLabel(page);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    info->addWidget(picture);
    auto* memoColumn = new QVBoxLayout;
    memLimitsInfo = AddInfoMemo(*page, *memoColumn, "memLimitsInfo");
    memLimitsInfo->setMinimumHeight(150); // three paragraphs with a BLE logger
    info->addLayout(memoColumn, 1);
    layout->addLayout(info);
    addPage(page);
    QObject::connect(btnResetLimitsToDefault, &QPushButton::clicked, this, [this] { btnResetLimitsToDefaultClick(); });
}

void TWizardSettingsRecordQUVN4::loadLimitsLanguageRes()
{
    loadSharedLimitsLanguageRes(wzpLimitsUse, wzpLimitsEdit);
    btnResetLimitsToDefault->setText(LoadLangText(ltResetToDefaultValues));
    SetLimitsTableHeader(*qgTableLimits);
}

void TWizardSettingsRecordQUVN4::fillLimitsGrid(const TQUVN4& model)
{
    cbgLimitAlarmOutput->setVisible(model.hasExternalControl());
    const bool ble = model.hasBleLimits();
    qgTableLimits->setColumnHidden(tcLimitBLELimit, !ble);
    cbxLimitAlarmOutput->setCurrentIndex((model.LIMIT_CFG0 & kAlarmOutputOpen) != 0 ? 1 : 0);
    FLimitRows = FillLimitsTable(*qgTableLimits, model.Channels(), model.Limits(),
                                 [&model](const TChannelQUV& channel) { return isLimitListed(model, channel); }, ble);
}

void TWizardSettingsRecordQUVN4::btnResetLimitsToDefaultClick()
{
    if (const TQUVN4* model = work())
        fillLimitsGrid(*model);
}

void TWizardSettingsRecordQUVN4::storeLimits(TQUVN4& model) const
{
    if (model.hasExternalControl()) {
        model.LIMIT_CFG0 &= static_cast<std::uint16_t>(~kAlarmOutputOpen);
        if (cbxLimitAlarmOutput->currentIndex() == 1)
            model.LIMIT_CFG0 |= kAlarmOutputOpen;
    }
    // A prediction on a copy keeps a cell that is no number as it was; Finish checks them all.
    StoreLimitsTable(*qgTableLimits, FLimitRows, model.hasBleLimits(), model.Limits());
}

} // namespace quv
