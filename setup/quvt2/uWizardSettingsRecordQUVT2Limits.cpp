// The two threshold pages of the first family's recording wizard: whether thresholds are used,
// and the table of each listed channel's thresholds and conditions with the alarm output.
#include "setup/quvt2/uWizardSettingsRecordQUVT2.h"

#include "control/uQUVT2.h"
#include "core/uLangText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quv {

namespace {

// The bit of LIMIT_CFG0 behind the alarm output box: index 1 stands for the bit set, index 0 for
// the bit clear. fillLimitsGrid and storeLimits must keep to the same mapping.
constexpr std::uint16_t kAlarmOutputOpen = 0x0001;
// Listed: an enabled fixed channel whose task is not hidden. A task number outside the task
// list hides nothing.
bool isLimitListed(const TQUVT2& model, const TChannelQUV& channel)
{
    if (!channel.Enabled || channel.FlexChannelType != 0)
        return false;
    const int task = channel.MTaskNo;
    // The two range tests come first, so getItem is called only with an index inside the list.
    // With 4 tasks, the task numbers -1 and 4 both count as listed before any task is looked up.
    return task < 0 || task >= model.Tasks().Count() || !model.Tasks().getItem(task)->isHidden();
}

} // namespace

// Builds the page from the top: the table takes the spare height, and below it a panel holds the
// output choice and the information text. The choice has a widget of its own inside that panel, so
// that fillLimitsGrid can hide it while the text stays. The combo box gets no entries here;
// without them, selecting index 0 or 1 would leave it at -1.
void TWizardSettingsRecordQUVT2::buildLimitsEditPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsEdit"));
    auto* layout = new QVBoxLayout(page);
    qgTableLimits = MakeLimitsTable(*page, kLimitColumns);
    qgTableLimits->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(qgTableLimits, 1);

    pnlLimitsExtraInfo = new QFrame(page);
    pnlLimitsExtraInfo->setObjectName(QStringLiteral("pnlLimitsExtraInfo"));
    // Without automatic filling a child widget lets its parent's background show through, and the
    // white set below would not be painted.
    pnlLimitsExtraInfo->setAutoFillBackground(true);
    QPalette white = pnlLimitsExtraInfo->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlLimitsExtraInfo->setPalette(white);
    auto* extra = new QVBoxLayout(pnlLimitsExtraInfo);
    pnlLimitsExtraOptions = new QWidget(pnlLimitsExtraInfo);
    pnlLimitsExtraOptions->setObjectName(QStringLiteral("pnlLimitsExtraOptions"));
    auto* options = new QHBoxLayout(pnlLimitsExtraOptions);
    options->setContentsMargins(0, 0, 0, 0);
    cbgLimitAlarmOutput = new QGroupBox(pnlLimitsExtraOptions);
    cbgLimitAlarmOutput->setObjectName(QStringLiteral("cbgLimitAlarmOutput"));
    auto* output = new QHBoxLayout(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput = new QComboBox(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput->setObjectName(QStringLiteral("cbxLimitAlarmOutput"));
    lblLimitAlarmOutput = new QLabel(cbgLimitAlarmOutput);
    lblLimitAlarmOutput->setObjectName(QStringLiteral("lblLimitAlarmOutput"));
    output->addWidget(cbxLimitAlarmOutput);
    output->addWidget(lblLimitAlarmOutput);
    output->addStretch(1);
    options->addWidget(cbgLimitAlarmOutput);
    options->addStretch(1);
    extra->addWidget(pnlLimitsExtraOptions);
    auto* info = new QHBoxLayout;
    auto* picture = new QLabel(pnlLimitsExtraInfo);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    info->addWidget(picture);
    auto* memoColumn = new QVBoxLayout;
    memLimitsInfo = AddInfoMemo(*pnlLimitsExtraInfo, *memoColumn, "memLimitsInfo");
    info->addLayout(memoColumn, 1);
    extra->addLayout(info, 1);
    layout->addWidget(pnlLimitsExtraInfo);
    addPage(page);
}

void TWizardSettingsRecordQUVT2::loadLimitsLanguageRes()
{
    loadSharedLimitsLanguageRes(wzpLimitsUse, wzpLimitsEdit);
    SetLimitsTableHeader(*qgTableLimits);
}

void TWizardSettingsRecordQUVT2::fillLimitsGrid(const TQUVT2& model)
{
    pnlLimitsExtraOptions->setVisible(model.hasExternalControl());
    cbxLimitAlarmOutput->setCurrentIndex((model.LIMIT_CFG0 & kAlarmOutputOpen) != 0 ? 1 : 0);
    // The row list returned here is what storeLimits later hands back together with the table, so
    // the grid must be filled before it is stored.
    FLimitRows = FillLimitsTable(*qgTableLimits, model.Channels(), model.Limits(),
                                 [&model](const TChannelQUV& channel) { return isLimitListed(model, channel); }, false);
}

void TWizardSettingsRecordQUVT2::storeLimits(TQUVT2& model) const
{
    // A logger without external control had the choice hidden, so its bit is left as the model has
    // it.
    if (model.hasExternalControl()) {
        // The bit is cleared first and set again only for index 1, which leaves the other bits
        // alone: 0x0005 becomes 0x0004 for index 0 and stays 0x0005 for index 1. With nothing
        // selected (-1) the bit ends up clear.
        model.LIMIT_CFG0 &= static_cast<std::uint16_t>(~kAlarmOutputOpen);
        if (cbxLimitAlarmOutput->currentIndex() == 1)
            model.LIMIT_CFG0 |= kAlarmOutputOpen;
    }
    StoreLimitsTable(*qgTableLimits, FLimitRows, false, model.Limits());
}

} // namespace quv
