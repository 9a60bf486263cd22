/*
 * Shows one channel's value as large digits with its unit, inside a container panel or in a
 * floating dock window. create() builds the frame and its hidden dock; after that UpdateMonitor()
 * feeds in values. cxButton1Click() moves the frame into the dock, and closing the dock leads
 * through closeDock() back into the panel. Whether the frame floats is not stored: it is read from
 * which widget the dock holds at the moment.
 */
#include "app/viewer/uFrameChannelMonitor.h"

#include "app/viewer/ucViewerFormat.h"
#include "control/ubController.h"
#include "core/ubQUVChannel.h"
#include "gui/ubGUIApplication.h"

#include <QDockWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace quv {

namespace {
constexpr QSize kDockedSize{445, 140};
constexpr QSize kFloatingSize{520, 190};

// Closing the floating window brings the monitor home instead of losing it.
class TMonitorDock final : public QDockWidget {
public:
    TMonitorDock(QWidget* parent, TFrameChannelMonitor* monitor) : QDockWidget(parent), FMonitor(monitor) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base class handles the close first; closeDock() then takes the monitor out of the
        // dock, which is kept hidden for the next time.
        QDockWidget::closeEvent(event);
        FMonitor->closeDock();
    }

private:
    TFrameChannelMonitor* FMonitor;
};
}

TFrameChannelMonitor* TFrameChannelMonitor::create(QWidget* AOwner, TBaseController* InController,
                                                   TChannelQUV* InChannel, QWidget* InMainPanel)
{
    // Construction has two steps because initialize() is virtual and builds the widgets. show()
    // uses them without a test, so no value may be shown before initialize() has run.
    auto* frame = new TFrameChannelMonitor(AOwner, InController, InChannel, InMainPanel);
    frame->initialize();
    return frame;
}

TFrameChannelMonitor::TFrameChannelMonitor(QWidget* AOwner, TBaseController* InController, TChannelQUV* InChannel,
                                           QWidget* InMainPanel)
    : TQUVFrame(InMainPanel ? InMainPanel : AOwner, InController), MainPanel(InMainPanel), FChannel(InChannel)
{
}

TFrameChannelMonitor::~TFrameChannelMonitor()
{
    if (FDockPanel) {
        FDockPanel->setWidget(nullptr);
        delete FDockPanel;
    }
}

void TFrameChannelMonitor::initialize()
{
    // The number is the parent's child count, and a layout counts as a child too.
    setObjectName(QStringLiteral("FrameChannelMonitor_%1").arg(parentWidget() ? parentWidget()->children().size() : 0));
    resize(kDockedSize);
    setStyleSheet(QStringLiteral("#pnlWrapper { background: white; border: 1px solid black; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(15, 15, 15, 15);
    pnlWrapper = new QWidget(this);
    pnlWrapper->setObjectName(QStringLiteral("pnlWrapper"));
    outer->addWidget(pnlWrapper);
    auto* column = new QVBoxLayout(pnlWrapper);
    column->setContentsMargins(15, 15, 15, 15);
    lblSTitle = new QLabel(pnlWrapper);
    QFont bold = lblSTitle->font();
    bold.setBold(true);
    bold.setPixelSize(19);
    lblSTitle->setFont(bold);
    column->addWidget(lblSTitle);
    auto* row = new QHBoxLayout;
    gcDigital = new QLCDNumber(8, pnlWrapper);
    gcDigital->setSegmentStyle(QLCDNumber::Flat);
    gcDigital->setStyleSheet(QStringLiteral("color: #1F3A93;"));
    lblUnit = new QLabel(pnlWrapper);
    row->addWidget(gcDigital, 1);
    row->addWidget(lblUnit);
    column->addLayout(row);
    cxButton1 = new QPushButton(QStringLiteral("\u21F1"), pnlWrapper);
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    column->addWidget(cxButton1, 0, Qt::AlignRight);

    // Without an application object, or when its main window is no QMainWindow, FDockPanel stays
    // null and cxButton1Click() does nothing.
    if (GUIApplication())
        if (auto* main = qobject_cast<QMainWindow*>(GUIApplication()->MainWindow())) {
            FDockPanel = new TMonitorDock(main, this);
            FDockPanel->resize(kDockedSize);
            FDockPanel->hide();
        }

    // The title shows serial number 0 without a controller. A controller passed in must be a
    // TController, since the cast does not check it.
    const quint32 sn = FController ? static_cast<TController*>(FController)->QuvPort().id_sn : 0;
    lblSTitle->setText(QStringLiteral("SN%1 - %2").arg(sn).arg(FChannel ? FChannel->getName() : QString()));
    if (FChannel)
        show(FChannel->fValue, 6, FChannel->GetUnit());
    TQUVFrame::initialize();
    setVisible(true);
}

// Inside this class the overload hides QWidget::show(), which is why the frame is made visible
// with setVisible(true). FText is set along with the display so that DisplayText() matches it.
void TFrameChannelMonitor::show(double value, int precision, const QString& unit)
{
    const QString number = FormatFixedPrecision(value, precision, 2);
    gcDigital->display(number);
    lblUnit->setText(unit);
    FText = number + QLatin1Char(' ') + unit;
}

// Reads the channel passed in, not FChannel, and takes the unit anew each time. Null leaves the
// last value on display.
void TFrameChannelMonitor::UpdateMonitor(TChannelQUV* InChannel)
{
    if (InChannel)
        show(InChannel->fValue, 3, InChannel->GetUnit());
}

bool TFrameChannelMonitor::Floating() const
{
    return FDockPanel && FDockPanel->widget() == this;
}

void TFrameChannelMonitor::cxButton1Click()
{
    if (!FDockPanel || Floating())
        return;
    // setWidget() makes the frame a child of the dock, and from here on Floating() is true. The
    // button is hidden because a second click would have nothing to do.
    FDockPanel->setWidget(this);
    FDockPanel->setFloating(true);
    FDockPanel->resize(kFloatingSize);
    FDockPanel->show();
    cxButton1->hide();
}

void TFrameChannelMonitor::closeDock()
{
    if (!Floating())
        return;
    // The dock must let go of the frame first: Floating() is then false, so a repeated call
    // returns at once.
    FDockPanel->setWidget(nullptr);
    FDockPanel->hide();
    dockIntoMainPanel();
}

void TFrameChannelMonitor::dockIntoMainPanel()
{
    cxButton1->show();
    // setParent() hides a widget, hence the setVisible(true) at the end. Without a MainPanel the
    // frame becomes a window of its own.
    setParent(MainPanel);
    if (MainPanel && MainPanel->layout())
        MainPanel->layout()->addWidget(this);
    resize(kDockedSize);
    setVisible(true);
}

} // namespace quv
