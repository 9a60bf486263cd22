#include "control/ubController.h"

#include "comm/ubRegisteredQUV.h"
#include "control/uControllerUNSUPPORTED.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ucFiles.h"
#include "platform/QueuedCall.h"

#include <QDate>
#include <QFileInfo>
#include <QThread>
#include <array>
#include <stdexcept>

namespace quv {
namespace {

// How an order runs.
enum class StartWay : std::uint8_t {
    TileAnnounced,        // worker, the tile as progress window, pkStarted posted to it
    TileQuiet,            // worker, the tile as progress window, no pkStarted
    CalibrationForm,      // worker, the calibration dialog as progress window
    ProgressForm,         // worker, the modal progress dialog
    SaveThenProgressForm, // the save dialog of the configuration file, then as ProgressForm
    Section,              // by its section: done at once when read, else as ProgressForm
};

using enum StartWay;

// Indexed by the order's number.
constexpr std::array<StartWay, kOrderCount> kStartWay = {
    TileAnnounced,        // orderReadInitialInfo
    ProgressForm,         // orderSetup
    ProgressForm,         // orderStart
    TileAnnounced,        // orderStartMultiple
    ProgressForm,         // orderStop
    TileAnnounced,        // orderStopMultiple
    TileAnnounced,        // orderStartRealTime
    TileAnnounced,        // orderRecordsList
    TileAnnounced,        // orderRecordsReadout
    ProgressForm,         // orderStartKE
    ProgressForm,         // orderStopKE
    TileAnnounced,        // orderUpdateKE
    Section,              // orderWriteSettingsKE
    TileQuiet,            // orderUpdateLoggerState: the periodic refresh shows no bar
    TileAnnounced,        // orderUpdateSensorData
    TileAnnounced,        // orderUpdateSensorDataWait
    CalibrationForm,      // orderReadCalValue
    ProgressForm,         // orderFormat
    TileAnnounced,        // orderFormatMultiple
    Section,              // orderReadCfgDevice
    Section,              // orderReadCfgRecord
    Section,              // orderReadCfgCalibration
    Section,              // orderReadCfgKE
    ProgressForm,         // orderReadAllSections
    ProgressForm,         // orderApplyConfig
    SaveThenProgressForm, // orderStoreConfig
    ProgressForm,         // orderLoadConfig
    ProgressForm,         // orderApplyConfigStopDevice
    ProgressForm,         // orderApplyConfigAndSave
    ProgressForm,         // orderApplyConfigAndStart
    ProgressForm,         // orderApplyConfigAndSaveAndStart
    SaveThenProgressForm, // orderApplyConfigAndSaveAndStartP2
};

bool isSectionOrder(TOrder order)
{
    return order < kOrderCount && kStartWay[order] == Section;
}

constexpr std::int64_t kSafeToDisconnectMs = 30000;

} // namespace

std::optional<TOrder> OrderOfWizardResult(int result)
{
    switch (result) {
    case 111111: return orderApplyConfig;
    case 222222: return orderStoreConfig;
    case 333333: return orderApplyConfigAndStart;
    case 444444: return orderApplyConfigAndSave;
    case 555555: return orderApplyConfigAndSaveAndStart;
    default: return std::nullopt;
    }
}

void registerFamilyController(TBaseControllerRef ref, std::uint16_t deviceClass, std::uint16_t versionFrom,
                              std::uint16_t versionTo, const QString& configExt)
{
    TRegisteredQuvList& registry = RegisteredQuvList();
    for (int i = 0; i < registry.Count(); ++i)
        if (registry.getItem(i)->ControllerRef == ref)
            return;
    registry.addController(deviceClass, versionFrom, versionTo, ref);
    if (!RegisteredConfigExtList().contains(configExt))
        RegisteredConfigExtList().append(configExt);
}

// ---------------------------------------------------------------------------------------------
TController::TController(bool VirtualCont) : TBaseController(VirtualCont) {}

void TController::initialize()
{
    TBaseController::initialize();
    FSections.clear();
    FDisconDuringSetup = false;
    FCopies.bind(FQuv.get(), FQuvWork.get(), FQuvStored.get());
    if (TBaseController::CMD())
        TBaseController::CMD()->setTransfer(TBaseController::Transfer());
}

void TController::shutdown()
{
    TBaseController::shutdown();
    FCopies.bind(nullptr, nullptr, nullptr);
    FSections.clear();
}

QString TController::getDisplayName() const
{
    return QStringLiteral("SN") + QString::number(FQuvPort.id_sn);
}

QString TController::getDeviceName() const
{
    return getDisplayName();
}

void TController::openTransfer()
{
    TTransferCom* link = Transfer();
    if (!link)
        throw EQuv(tecPORT_OPEN, QStringLiteral("No link to open"));
    link->setThread(TBaseController::Thread());
    // The task may also run on the GUI thread without a worker; then the record is safe to read.
    link->openComport(TQuvThread::current() ? FOrderComport : FQuvPort.comport);
}

void TController::closeTransfer()
{
    TTransferCom* link = Transfer();
    if (!link)
        return;
    link->closeComport();
    link->setThread(nullptr); // the worker frees itself after the order
}

// ---------------------------------------------------------------------------------------------
void TController::doStartOrder(TOrder order, bool& handled)
{
    switch (order < kOrderCount ? kStartWay[order] : Section) {
    case TileAnnounced:
        startThreadWithDataloggerFrame(true);
        handled = true;
        break;
    case TileQuiet:
        startThreadWithDataloggerFrame(false);
        handled = true;
        break;
    case CalibrationForm:
        startThreadWithCalibrationForm();
        handled = true;
        break;
    case ProgressForm:
        startThreadWithProgressForm();
        handled = true;
        break;
    case SaveThenProgressForm:
        chooseSettingsFile();
        startThreadWithProgressForm();
        handled = true;
        break;
    case Section:
        startSectionOrder(order, handled);
        break;
    }
    TBaseController::doStartOrder(order, handled);
}

void TController::startSectionOrder(TOrder order, bool& handled)
{
    const TSection* section = FSections.getSectionByOrder(order);
    if (!section)
        return; // unhandled: the base refuses the order
    handled = true;
    if (!section->isRead) {
        startThreadWithProgressForm();
        return;
    }
    // Already read: done at once, without a worker and without the port.
    if (!isWindow(FRespondWindow) || ApplicationClosing.load()) {
        dropOrder(); // nobody would take the completion, so the controller must not wait for it
        return;
    }
    completeOrderAtOnce();
}

void TController::refreshEnded(bool identityRead)
{
    FCopies.refreshed(identityRead);
    settleCopies();
}

void TController::settleCopies()
{
    if (QThread::currentThread() == thread()) {
        FCopies.settle();
        return;
    }
    // Posted before the worker's progress and completion messages, so it runs before them.
    queueCall(this, [this] { FCopies.settle(); });
}

void TController::doFinishOrder(TOrder order, bool& handled)
{
    // The order's findings are in the models before anyone is told it ended.
    FCopies.settle();
    switch (order) {
    case orderStartRealTime:
        FRTSelected = true;
        handled = true;
        break;
    case orderRecordsList:
        FRecordSelected = true;
        handled = true;
        break;
    case orderRecordsReadout:
        if (!FReadoutFileList.isEmpty() && ControlHooks().addNewQUVFileList) {
            // Handed over once: a later readout must not offer these files again.
            const QStringList files = std::exchange(FReadoutFileList, QStringList());
            ControlHooks().addNewQUVFileList(files, true);
        }
        handled = true;
        break;
    default:
        if (isSectionOrder(order)) {
            const TSection* section = FSections.getSectionByOrder(order);
            handled = section && section->isRead;
        } else {
            handled = true;
        }
        break;
    }
    TBaseController::doFinishOrder(order, handled);
}

// ---------------------------------------------------------------------------------------------
WindowHandle TController::dataloggerWindow() const
{
    TGUIDatalogger* gui = GUI();
    QObject* tile = gui ? gui->Datalogger() : nullptr;
    return tile ? windowHandle(tile) : 0;
}

void TController::startOrderWorker(WindowHandle progressWindow)
{
    auto worker = std::make_unique<TQuvThread>(this);
    FOrderComport = FQuvPort.comport;
    startWorker(std::move(worker), progressWindow);
}

void TController::startThreadWithoutProgress()
{
    startOrderWorker(0);
}

void TController::startThreadWithDataloggerFrame(bool showProgress)
{
    const WindowHandle tile = dataloggerWindow();
    // Announced before the worker starts: a worker that ends at once (a port that does not open)
    // would otherwise reach the tile with its outcome first and leave the tile disabled.
    if (showProgress)
        PostOrderMessage(tile, WM_QUV_ORDER_PROGRESS, FControllerID, FOrder, pkStarted, 0);
    try {
        startOrderWorker(tile);
    } catch (...) {
        if (showProgress)
            PostOrderMessage(tile, WM_QUV_ORDER_PROGRESS, FControllerID, FOrder, pkFailed, 0);
        throw;
    }
}

void TController::startThreadWithCalibrationForm()
{
    WindowHandle dialog = 0;
    const std::uint16_t deviceClass = FQuvPort.id_class;
    if ((deviceClass == MCLASS_QUVT2 || deviceClass == MCLASS_QUVN4) && ControlHooks().calibrationForm)
        dialog = ControlHooks().calibrationForm(deviceClass);
    startOrderWorker(dialog);
}

void TController::startThreadWithProgressForm()
{
    const auto& create = ControlHooks().createProgressForm;
    const WindowHandle dialog = create ? create(*this) : 0;
    if (dialog == 0)
        throw EQuv(tecPROGRESSFORM_CREATE);
    try {
        startOrderWorker(dialog);
    } catch (...) {
        PostOrderMessage(dialog, WM_QUV_ORDER_PROGRESS, FControllerID, FOrder, pkFailed, 0);
        throw EQuv(tecTHREAD_CREATE);
    }
    // The dialog shows itself when it handles this; it copes with a pkDone arriving first.
    PostOrderMessage(dialog, WM_QUV_ORDER_PROGRESS, FControllerID, FOrder, pkStarted, 0);
}

void TController::resetThread()
{
    FThread.clear();
}

// ---------------------------------------------------------------------------------------------
QString TController::proposedConfigFileName() const
{
    const TBaseQUV* live = TBaseController::QUV();
    QString name = QStringLiteral("SN") + QString::number(live ? live->SN : FQuvPort.id_sn) + QLatin1Char('_')
                   + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString device = LoadLangText(ltDeviceConfiguration_668);
    const QString record = LoadLangText(ltRecordingConfiguration);
    const QString calibration = LoadLangText(ltCalibrationConfiguration);
    for (int i = 0; i < FSections.Count(); ++i) {
        const TSection& section = *FSections.getItem(i);
        if (!section.enqSave)
            continue;
        if (section.Name == device)
            name += QStringLiteral("_dev");
        else if (section.Name == record)
            name += QStringLiteral("_rec");
        else if (section.Name == calibration)
            name += QStringLiteral("_cal");
    }
    return name;
}

void TController::chooseSettingsFile()
{
    const QString ext = getConfigFileExtension();
    TConfigFileDialog dialog;
    dialog.title = LoadLangText(ltPleaseChooseANameAnd);
    // Both letter cases: the dialogs of some desktops match patterns case-sensitively.
    dialog.filter = QStringLiteral("QUV logger configuration files (*%1 *%2)").arg(ext, ext.toUpper());
    dialog.defaultExt = ext;
    dialog.initialDir = GetLoggerConfigFolder();
    dialog.proposedName = proposedConfigFileName();

    FSettingsFile.clear();
    const auto& choose = ControlHooks().chooseConfigFile;
    const QString chosen = choose ? choose(dialog) : QString();
    if (chosen.isEmpty())
        return; // the order still runs and fails in its store step
    const QFileInfo info(chosen);
    const QString base = info.suffix().isEmpty() ? chosen : chosen.left(chosen.size() - info.suffix().size() - 1);
    FSettingsFile = base + QStringLiteral(".tmpini");
}

// ---------------------------------------------------------------------------------------------
bool TController::IsSafeToDisconnect() const
{
    // An order that runs or waits still needs the link and the models.
    if (isOrderBusy() || queuedOrderCount() > 0)
        return false;
    const auto elapsed = static_cast<std::uint64_t>(ControlTickCount() - FActiveTime);
    if (elapsed <= static_cast<std::uint64_t>(kSafeToDisconnectMs))
        return false;
    const TGUIDatalogger* gui = GUI();
    const ISetupView* setup = gui ? gui->SetupView() : nullptr;
    return !setup || !setup->isActive();
}

int TController::StartWizardForCfgSection(const TCfgWizardRef& aWizRef, TSection& aSection)
{
    int result = 2;
    if (aWizRef)
        result = aWizRef(*this, aSection);
    const std::optional<TOrder> order = OrderOfWizardResult(result);
    if (!order)
        return result;
    TGUIDatalogger* gui = GUI();
    QObject* setup = gui ? gui->Setup() : nullptr;
    startOrder(*order, setup ? windowHandle(setup) : 0);
    return result;
}

// ---------------------------------------------------------------------------------------------
TController* TControllerList::addQuv(const TQuvPort& QuvPort, bool& newQUV, bool IsVirtual)
{
    newQUV = false;
    if (!IsVirtual) {
        const int byPort = findQuv(QuvPort.comport);
        if (byPort >= 0) {
            const TQuvPort& known = getItem(byPort)->QuvPort();
            // The same port serves the same logger only: another logger gets its own controller.
            if (known.id_sn == QuvPort.id_sn && known.id_class == QuvPort.id_class)
                return reuse(byPort, QuvPort, false);
            // Its own logger has left the port: the removal timer frees it.
            markInactive(*getItem(byPort));
        }
        for (int i = 0; i < Count(); ++i) {
            TController* controller = getItem(i);
            const TBaseQUV* live = controller->TBaseController::QUV();
            // The same logger came back on another port.
            if (i != byPort && live && live->SN == QuvPort.id_sn && !controller->IsVirtual()
                && controller->QuvPort().id_class == QuvPort.id_class)
                return reuse(i, QuvPort, true);
        }
    }

    TControllerOwner<TController> controller = createController(QuvPort, IsVirtual);
    if (!controller)
        return nullptr;
    newQUV = true;
    controller->setActivePort(true);
    controller->setActiveTime(ControlTickCount());
    controller->setQuvPort(QuvPort);
    return add(std::move(controller));
}

TController* TControllerList::reuse(int index, const TQuvPort& QuvPort, bool replaceRecord)
{
    TController* controller = getItem(index);
    controller->setActivePort(true);
    if (replaceRecord)
        controller->setQuvPort(QuvPort);
    return controller;
}

TControllerOwner<TController> TControllerList::createController(const TQuvPort& QuvPort, bool IsVirtual) const
{
    bool modelMatch = false;
    const TBaseControllerRef ref =
        RegisteredQuvList().getController(QuvPort.id_class, QuvPort.id_ver_pc, modelMatch);
    try {
        if (!ref) {
            auto unsupported = TBaseController::create<TControllerUNSUPPORTED>(IsVirtual);
            unsupported->setUpdateNotice(modelMatch);
            return TControllerOwner<TController>(unsupported.release());
        }
        TControllerOwner<TBaseController> created = ref(IsVirtual);
        if (!dynamic_cast<TController*>(created.get()))
            return nullptr; // a registered class that is no controller of ours
        return TControllerOwner<TController>(static_cast<TController*>(created.release()));
    } catch (const std::exception& e) {
        qWarning("Creating a controller failed: %s", e.what());
        return nullptr;
    }
}

void TControllerList::markInactive(TController& controller)
{
    controller.setActivePort(false);
    controller.setActiveTime(ControlTickCount());
}

int TControllerList::removeQuv(const QString& sPort)
{
    const int index = findQuv(sPort);
    // A port briefly holds a leaving and an arriving logger's controller: both lose it.
    for (int i = index; i >= 0 && i < Count(); ++i)
        if (getItem(i)->QuvPort().comport == sPort)
            markInactive(*getItem(i));
    return index;
}

int TControllerList::findQuv(const QString& sPort) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)]->QuvPort().comport == sPort)
            return i;
    return -1;
}

int TControllerList::findID(std::int32_t ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)]->ControllerID() == ID)
            return i;
    return -1;
}

TController* TControllerList::getItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("controller index out of range");
    return FItems[static_cast<std::size_t>(Index)].get();
}

bool TControllerList::areAllActive() const
{
    for (const auto& controller : FItems)
        if (!controller->ActivePort())
            return false;
    return true;
}

int TControllerList::startGenericWizard(const TGenericWizardRef& WizardRef) const
{
    if (!WizardRef)
        return 0;
    try {
        return WizardRef();
    } catch (const std::exception& e) {
        qWarning("Wizard failed: %s", e.what());
        return 0;
    }
}

TController* TControllerList::add(TControllerOwner<TController> controller)
{
    controller->setControllerID(++FLastControllerID);
    FItems.push_back(std::move(controller));
    return FItems.back().get();
}

void TControllerList::remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
}

void TControllerList::clear()
{
    FItems.clear();
}

TControllerList& ControllerList()
{
    static TControllerList list;
    return list;
}

} // namespace quv
