#pragma once
// The view of the connected loggers: one tile per logger in a flowing panel. It runs discovery
// (a scan of the ports when it is created, a probe of every port that appears, a retry of
// failed ports every second), creates a controller and a tile for each logger found, offers the
// commands on the selected loggers, chains the orders several loggers run together, refreshes
// every idle logger's state while it is shown, and frees the loggers that are gone.

#include "gui/ubViewDataloggers.h"

#include <QString>
#include <memory>

class QAction;
class QPlainTextEdit;
class QScrollArea;
class QTimer;

namespace quv {

class TController;
class TFrameDatalogger;
class TQuvPort;
class TUsbNotifier;

// Fills the frame classes of the loggers (tiles, setup view, family GUI holders) where nothing
// else has, and registers the supported controllers. The view runs it before its first scan.
void RegisterDataloggerClasses();

class TViewDataloggers : public TBaseViewDataloggers {
public:
    TViewDataloggers(QWidget* AOwner, TBaseController* InController);
    ~TViewDataloggers() override;

    void updateView(TUpdateView view) override;
    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;

    void WMQuvPortProbed(std::uint64_t lParam);
    void logConnection(const TQuvPort& inPort, bool Removal);
    void deselectOtherDataloggers(std::int32_t aControllerID) override;
    void ProcOnUsbArrival(QObject* Sender, const QString& dbcc_name, const QString& comport_name);
    void ProcOnUsbRemoval(QObject* Sender, const QString& dbcc_name, const QString& comport_name);

    // Commands on the selected loggers.
    void btnViewSetupClick();
    void btnViewRealTimeClick();
    void btnStartSelectedClick();
    void btnStopSelectedClick();
    void btnReadoutSelectedClick();
    void tbarFormatSelectedClick();
    void btnApplyConfigurationClick();
    // Creates a virtual logger from a configuration file.
    void btnCreateVirtualDataloggerClick();

    // Timer handlers (the timers call them; tests may too).
    void tmrGUILoggerUpdateStatesTimer();
    void tmrPortRetryTimer();
    void tmrLoggerRemovalTimer();

    // The tile of a controller, or none.
    static TFrameDatalogger* TileOf(const TController& controller);

    QAction* btnViewSetup = nullptr;
    QAction* btnViewRealTime = nullptr;
    QAction* btnStartSelected = nullptr;
    QAction* btnStopSelected = nullptr;
    QAction* btnReadoutSelected = nullptr;
    QAction* tbarFormatSelected = nullptr;
    QAction* btnCreateVirtualDatalogger = nullptr; // on no toolbar
    QAction* btnApplyConfiguration = nullptr;      // on no toolbar
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* fpnlLoggers = nullptr;
    QWidget* pnlComConLog = nullptr;
    QPlainTextEdit* memComConnLog = nullptr;
    QTimer* tmrGUILoggerUpdateStates = nullptr;
    QTimer* tmrPortRetry = nullptr;
    QTimer* tmrLoggerRemoval = nullptr;

    int CounterRealTime = 0;
    int CounterRecord = 0;
    int CounterSelectedRecords = 0;
    bool ReadoutHasNewRecord = false;
    bool ReadoutHasFailure = false; // a readout of the current batch failed
    bool MultiOrderHasOK = false;

protected:
    void initialize() override;
    bool event(QEvent* event) override;

private:
    void buildParts();
    void buildCommands();
    void setCaptions();
    void setCommandStates();
    // Starts the order on the controller with this view as respond window. True when the order
    // runs or waits in the queue, so that its completion will come; a start that fails is
    // reported and counts as no order.
    bool startCounted(TController& controller, TOrder order);
    void createTile(TController& controller);
    void renumberTiles();
    void refreshTile(TController& controller, TUpdateView view);
    void refreshAllTiles(TUpdateView view);
    void showStatus(const QString& text);

    void onRealTimeFinished(TController& controller, bool aborted);
    void onRecordsListFinished(TController& controller, bool aborted);
    // Starts the readout of every logger whose records were chosen.
    void startSelectedReadouts();
    void onRecordsReadoutFinished(TController& controller, bool aborted);
    void onSetupFinished(TController& controller, bool aborted);
    // The record selection; every record of the batch when no selection wizard is there.
    int selectRecords();

    std::unique_ptr<TUsbNotifier> FUsbNotifier;
};

} // namespace quv
