#pragma once
// A large digital display of one real-time channel's latest value with a title; it can float as
// a window of its own and goes back into its container when that window closes.

#include "gui/uQUVFrame.h"

class QDockWidget;
class QLabel;
class QLCDNumber;
class QPushButton;

namespace quv {

class TChannelQUV;

class TFrameChannelMonitor : public TQUVFrame {
public:
    static TFrameChannelMonitor* create(QWidget* AOwner, TBaseController* InController, TChannelQUV* InChannel,
                                        QWidget* InMainPanel);
    ~TFrameChannelMonitor() override;  // frees the dock panel

    void UpdateMonitor(TChannelQUV* InChannel);
    void closeDock();
    void cxButton1Click();

    // Number and unit as the display shows them.
    QString DisplayText() const { return FText; }
    QDockWidget* DockPanel() const { return FDockPanel; }
    bool Floating() const;

protected:
    TFrameChannelMonitor(QWidget* AOwner, TBaseController* InController, TChannelQUV* InChannel, QWidget* InMainPanel);
    void initialize() override;

private:
    void show(double value, int precision, const QString& unit);
    void dockIntoMainPanel();

    QWidget* MainPanel;
    TChannelQUV* FChannel;  // not owned
    QDockWidget* FDockPanel = nullptr;
    QWidget* pnlWrapper = nullptr;
    QLabel* lblSTitle = nullptr;
    QLCDNumber* gcDigital = nullptr;
    QLabel* lblUnit = nullptr;
    QPushButton* cxButton1 = nullptr;
    QString FText;
};

} // namespace quv
