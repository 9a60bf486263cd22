#pragma once
// The common controller of every logger and the one global list of controllers.
//
// The controller adds the logger's port record, its configuration sections and its presence on
// the port to the base controller, and decides for every order how it runs: with the tile as
// progress window, with the modal progress dialog, with a calibration dialog, or not at all
// because the section asked for is already read.
//
// The family controllers derive from it and name the classes of their object sets:
// uControllerQUVT2 (first family), uControllerQUVN4 (second family, with its task), and
// uControllerUNSUPPORTED for a logger that no registered controller serves.

#include "comm/ubCommand.h"
#include "comm/ubQuvPorts.h"
#include "comm/ubTransferCom.h"
#include "control/uControlHooks.h"
#include "control/uFileWriter.h"
#include "control/ucModelCopies.h"
#include "control/ubGUIDatalogger.h"
#include "control/ubRecordInfo.h"
#include "control/ubThread.h"
#include "core/ubClasses.h"
#include "core/ubQUV.h"
#include "core/ubSections.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quv {

class TConfigFileFamily;

// The order a configuration wizard's result asks for; none for 1 (kept in memory), 2 (cancelled)
// and every other value.
std::optional<TOrder> OrderOfWizardResult(int result);

// Registers a family controller class for a device class and firmware range (inclusive), and
// the family's configuration-file extension. A class registered before changes nothing.
void registerFamilyController(TBaseControllerRef ref, std::uint16_t deviceClass, std::uint16_t versionFrom,
                              std::uint16_t versionTo, const QString& configExt);

class TController : public TBaseController {
public:
    explicit TController(bool VirtualCont);

    // Base creation, then the empty section list and the command layer bound to the link.
    void initialize() override;
    void shutdown() override;

    void showStatus(int, const QString&) override {}
    void addDebugText(const QString&) override {}
    void addDebugText(const QStringList&) override {}
    void showDebugText(const QString&) override {}
    bool hasUpdateNotice() const override { return true; }
    bool hasUpdateAlert() const override { return false; }
    QString getDisplayName() const override;
    QString getDeviceName() const override;

    TBaseGUIRef getREF_GUI() const override { return &newInstance<TBaseGUI, TGUIDatalogger>; }
    TBaseCommandRef getREF_CMD() const override { return &newInstance<TBaseCommand, TCommand>; }
    TBaseTransferRef getREF_Transfer() const override { return &newInstance<TBaseTransfer, TTransferCom>; }
    TBaseRecordInfoListRef getREF_RecordInfoList() const override
    {
        return &newInstance<TBaseRecordInfoList, TRecordInfoList>;
    }
    TBaseFileWriterRef getREF_FileWriter() const override { return &newBoundInstance<TBaseFileWriter, TFileWriter>; }
    // The class of one entry of the record list.
    using TRecordInfoRef = std::unique_ptr<TBaseRecordInfo> (*)();
    virtual TRecordInfoRef getREF_RecordInfo() const { return &newInstance<TBaseRecordInfo, TRecordInfoQUV>; }
    // Extension of the configuration files, with its dot.
    virtual QString getConfigFileExtension() const { return QStringLiteral(".quvcfg"); }
    // How the family's configuration files are read and written; none without a family.
    virtual const TConfigFileFamily* ConfigFileFamily() const { return nullptr; }

    // --- called by the task on the worker thread ---
    // Binds the link to the running worker and opens the logger's port.
    void openTransfer();
    void closeTransfer();

    // --- worker start variants (GUI thread, inside the order-start handler) ---
    void startThreadWithoutProgress();
    void startThreadWithProgressForm();
    void startThreadWithCalibrationForm();
    void startThreadWithDataloggerFrame(bool showProgress);
    void resetThread();

    // True when the port has been inactive for more than 30 s, no order runs or waits, and the
    // setup view (if any) is not shown.
    bool IsSafeToDisconnect() const;

    // Runs the wizard on a section and starts the order its result asks for, with the setup view
    // as respond window. Returns the wizard's result.
    int StartWizardForCfgSection(const TCfgWizardRef& aWizRef, TSection& aSection);

    // "SN<serial>_<YYYYMMDD>" plus "_dev", "_rec", "_cal" for each section queued for saving.
    QString proposedConfigFileName() const;

    // --- properties ---
    const TQuvPort& QuvPort() const { return FQuvPort; }
    TQuvPort& QuvPort() { return FQuvPort; }
    void setQuvPort(const TQuvPort& port) { FQuvPort.copyFrom(port); }
    TSectionsList& Sections() { return FSections; }
    const TSectionsList& Sections() const { return FSections; }
    bool ActivePort() const { return FActivePort; }
    void setActivePort(bool active) { FActivePort = active; }
    std::int64_t ActiveTime() const { return FActiveTime; }
    void setActiveTime(std::int64_t ms) { FActiveTime = ms; }
    const QString& SettingsFile() const { return FSettingsFile; }
    void setSettingsFile(const QString& file) { FSettingsFile = file; }
    bool DisconnectedDuringSetup() const { return FDisconDuringSetup; }
    void setDisconnectedDuringSetup(bool value) { FDisconDuringSetup = value; }
    const QDateTime& SetupLastChanged() const { return FSetupLastChange; }
    void setSetupLastChanged(const QDateTime& value) { FSetupLastChange = value; }

    // Typed views of the object set; a member of another class is an error (std::bad_cast).
    TGUIDatalogger* GUI() const { return typed<TGUIDatalogger>(TBaseController::GUI()); }
    TQuvThread* Thread() const { return typed<TQuvThread>(TBaseController::Thread()); }
    TQUV* QUV() const { return typed<TQUV>(TBaseController::QUV()); }
    TQUV* QUVWork() const { return typed<TQUV>(TBaseController::QUVWork()); }
    TQUV* QUVStored() const { return typed<TQUV>(TBaseController::QUVStored()); }
    TCommand* CMD() const { return typed<TCommand>(TBaseController::CMD()); }
    TTransferCom* Transfer() const { return typed<TTransferCom>(TBaseController::Transfer()); }
    TRecordInfoList* RecordInfoList() const { return typed<TRecordInfoList>(TBaseController::RecordInfoList()); }
    TFileWriter* FileWriter() const { return typed<TFileWriter>(TBaseController::FileWriter()); }
    // The live, work and stored copies change hands only here.
    TModelCopies& Copies() { return FCopies; }
    const TModelCopies& Copies() const { return FCopies; }
    // The model the running order reads into and writes from (worker).
    TQUV* OrderModel() const { return FCopies.orderModel(); }
    // A plain order's refresh has ended (worker, or the GUI thread itself): it settles on the
    // GUI thread ahead of the messages the worker posts after it.
    void refreshEnded(bool identityRead);
    // So does what an order left for the live and stored copies, when it ends.
    void settleCopies();

protected:
    void doStartOrder(TOrder order, bool& handled) override;
    void doFinishOrder(TOrder order, bool& handled) override;

    // The save dialog of a configuration file; sets FSettingsFile (empty when cancelled).
    void chooseSettingsFile();

    template <class T, class B>
    static T* typed(B* member)
    {
        if (!member)
            return nullptr;
        T* result = dynamic_cast<T*>(member);
        if (!result)
            throw std::bad_cast();
        return result;
    }

    TQuvPort FQuvPort;
    TSectionsList FSections;
    bool FActivePort = false;
    std::int64_t FActiveTime = 0;
    QString FSettingsFile;
    bool FDisconDuringSetup = false;
    QDateTime FSetupLastChange;
    TModelCopies FCopies;

private:
    void startSectionOrder(TOrder order, bool& handled);
    WindowHandle dataloggerWindow() const;
    // Creates and starts the order's worker with the progress window.
    void startOrderWorker(WindowHandle progressWindow);

    // The port the running order's worker opens, taken on the GUI thread when it was started:
    // the port record may be replaced meanwhile (the logger came back on another port).
    QString FOrderComport;
};

class TControllerList {
public:
    TControllerList() = default;
    TControllerList(const TControllerList&) = delete;
    TControllerList& operator=(const TControllerList&) = delete;

    // Finds or creates the controller of a probed port; newQUV is True only when one was created.
    // A port is reused only by the same logger (serial number and class); a different logger on
    // a known port gets a new controller and the old one waits for the removal timer.
    TController* addQuv(const TQuvPort& QuvPort, bool& newQUV, bool IsVirtual);
    // Marks the controller of the port inactive; its index or -1.
    int removeQuv(const QString& sPort);
    // Index of the first controller on that port (exact comparison), or -1.
    int findQuv(const QString& sPort) const;
    // Index of the controller with that ID, or -1.
    int findID(std::int32_t ID) const;
    // std::out_of_range for an index outside the list.
    TController* getItem(int Index) const;
    bool areAllActive() const;
    // Creates the wizard, shows it, frees it; its modal result, 0 when it could not be run.
    int startGenericWizard(const TGenericWizardRef& WizardRef) const;

    // Takes a controller made elsewhere and gives it the next controller ID.
    TController* add(TControllerOwner<TController> controller);
    // Frees the controller at the index (its worker is ended first).
    void remove(int index);
    void clear();

    int Count() const { return static_cast<int>(FItems.size()); }
    std::int32_t LastControllerID() const { return FLastControllerID; }

private:
    TController* reuse(int index, const TQuvPort& QuvPort, bool replaceRecord);
    static void markInactive(TController& controller);
    TControllerOwner<TController> createController(const TQuvPort& QuvPort, bool IsVirtual) const;

    std::vector<TControllerOwner<TController>> FItems;
    std::int32_t FLastControllerID = 0;
};

// The one global list (GUI thread).
TControllerList& ControllerList();

} // namespace quv
