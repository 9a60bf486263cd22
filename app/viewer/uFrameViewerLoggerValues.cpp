/*
 * Lays out a title and a row of channel labels for one sensor list. The constructor makes one
 * label per sensor, and from then on a label and its sensor share the same index. UpdateChannel()
 * renews colour and layout, while UpdateChannelValue() and ClearChannelValue() change just the
 * text. The labels stand in no layout, so UpdateFrameSize() places them by hand and must run after
 * a sensor is shown or hidden.
 */
#include "app/viewer/uFrameViewerLoggerValues.h"

#include "app/viewer/uViewerSensorList.h"
#include "app/viewer/ucViewerFormat.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineSeries>
#include <QVBoxLayout>
#include <algorithm>

namespace quv {

namespace {
constexpr int kMinLabelWidth = 70;
constexpr int kLabelGap = 5;
// Used twice: as the layout's right margin and as the same amount added to the fixed width, so
// that the labels keep their full room.
constexpr int kStripGap = 15;
}

TFrameViewerLoggerValues::TFrameViewerLoggerValues(QWidget* aOwner, TViewerSensorList* aChannelList)
    : TBaseFrame(aOwner), FChannelList(aChannelList)
{
    // Unique names among the strips of one container.
    setObjectName(QStringLiteral("TFrameViewerLoggerValues%1").arg(aOwner ? aOwner->children().size() : 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, kStripGap, 0);
    layout->setSpacing(1);
    lblTitle = new QLabel(this);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    lblTitle->setFont(bold);
    // A list without a controller is named by its file's path, of which the title shows just the
    // file name.
    lblTitle->setText(FChannelList->Controller ? FChannelList->Name : QFileInfo(FChannelList->Name).fileName());
    layout->addWidget(lblTitle);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    layout->addWidget(separator);
    pnlValues = new QWidget(this);
    layout->addWidget(pnlValues, 1);

    for (int i = 0; i < FChannelList->Count(); ++i) {
        auto* label = new QLabel(labelText(i, 0), pnlValues);
        label->setAutoFillBackground(true);
        FChannelLabels.push_back(label);
        colourLabel(i);
    }
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(this);
    UpdateFrameSize();
}

// No space is put before the unit: name "T1", number text "21.5" and unit "C" give "T1: 21.5C".
QString TFrameViewerLoggerValues::labelText(int aChannel, double value) const
{
    const TQuvViewerSensor* sensor = FChannelList->Sensor(aChannel);
    return sensor->Name + QStringLiteral(": ") + FormatFloat(sensor->NumberFormat, value) + sensor->ValueUnit;
}

void TFrameViewerLoggerValues::colourLabel(int aChannel)
{
    const TQuvViewerSensor* sensor = FChannelList->Sensor(aChannel);
    QLabel* label = FChannelLabels[static_cast<size_t>(aChannel)];
    QPalette palette = label->palette();
    // A sensor without a series gets black text.
    palette.setColor(QPalette::WindowText, sensor->LineSeries ? sensor->LineSeries->color() : QColor(Qt::black));
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}

void TFrameViewerLoggerValues::UpdateChannel(int aChannel)
{
    // Both counts are tested because the labels are fixed at construction while the list can
    // change later.
    if (aChannel < 0 || aChannel >= LabelCount() || aChannel >= FChannelList->Count())
        return;
    colourLabel(aChannel);
    UpdateFrameSize();
}

// Hidden labels take no room. With shown labels 50 and 120 px wide, the first takes max(50, 70) +
// 5 = 75, the second starts at 75 and ends the row at 200; with a 90 px title the strip becomes
// max(90, 200) + 15 = 215 px wide.
void TFrameViewerLoggerValues::UpdateFrameSize()
{
    int left = 0;
    const int count = std::min(LabelCount(), FChannelList->Count());
    for (int i = 0; i < count; ++i) {
        QLabel* label = FChannelLabels[static_cast<size_t>(i)];
        const bool shown = FChannelList->Sensor(i)->Shown;
        label->setVisible(shown);
        if (!shown)
            continue;
        label->adjustSize();
        label->move(left, 0);
        left += std::max(label->width(), kMinLabelWidth) + kLabelGap;
    }
    const int titleWidth = lblTitle->fontMetrics().horizontalAdvance(lblTitle->text());
    setFixedWidth(std::max(titleWidth, left) + kStripGap);
    // The first label gives the height even when it is hidden, as its size hint does not depend on
    // that. A list without sensors gives 0.
    pnlValues->setMinimumHeight(FChannelLabels.empty() ? 0 : FChannelLabels.front()->sizeHint().height());
}

void TFrameViewerLoggerValues::UpdateChannelValue(int aChannel, std::int64_t aIndex)
{
    if (aChannel < 0 || aChannel >= LabelCount() || aChannel >= FChannelList->Count())
        return;
    const TQuvViewerSensor* sensor = FChannelList->Sensor(aChannel);
    // An index outside the points leaves the old text in place; a caller that wants it gone uses
    // ClearChannelValue().
    if (aIndex < 0 || aIndex >= sensor->Points.size())
        return;
    FChannelLabels[static_cast<size_t>(aChannel)]->setText(labelText(aChannel, sensor->Points.value(aIndex)));
}

void TFrameViewerLoggerValues::ClearChannelValue(int aChannel)
{
    if (aChannel < 0 || aChannel >= LabelCount() || aChannel >= FChannelList->Count())
        return;
    FChannelLabels[static_cast<size_t>(aChannel)]->setText(FChannelList->Sensor(aChannel)->Name + QStringLiteral(": "));
}

} // namespace quv
