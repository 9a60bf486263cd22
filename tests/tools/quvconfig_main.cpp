// quvconfig: configuration files with the program's own controllers, tasks and file code.
//   quvconfig store PORT FILE   reads every section of the logger on PORT and stores them in FILE
//   quvconfig load PORT FILE    writes every section FILE holds into the logger on PORT
//   quvconfig dump FILE         prints the decoded INI text of FILE
// The logger's family comes from the port probe. Exits non-zero with the error text on failure.

#include "quvtool_orders.h"

#include "comm/ubQuvPorts.h"
#include "control/uConfigFile.h"
#include "control/uControlHooks.h"
#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ubQuvID.h"
#include "core/ucConf2Ini.h"
#include "platform/SerialPortSource.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace quv;
using quvtest::OrderWindow;

// Returns 1, so a caller can print the error and end with a single return; wrong arguments give 2
// through usage() instead.
int fail(const QString& text)
{
    std::fprintf(stderr, "quvconfig: %s\n", text.toLocal8Bit().constData());
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: quvconfig store PORT FILE | quvconfig load PORT FILE | quvconfig dump FILE\n");
    return 2;
}

// Keys for getSectionByOrder(): store() and load() mark exactly the sections these three read
// orders belong to. A section with another order gets no mark from either command.
const TOrder kSectionOrders[] = {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration};

// Receives the probe's message.
class ProbeWindow : public QObject {
public:
    // Empty until the probe's message arrives, then holds its raw lParam, which
    // HandleProbeFinished() turns into a port entry.
    std::optional<std::uint64_t> probed;
    WindowHandle handle() { return windowHandle(this); }
    bool event(QEvent* e) override
    {
        if (windowMessageOf(e) != WM_QUV_PORT_PROBED)
            return QObject::event(e);
        probed = static_cast<const WindowMessageEvent*>(e)->lParam();
        return true;
    }
};

// The identity of the logger on the port, as discovery finds it.
std::optional<QString> probe(const QString& port, TQuvPort& record)
{
    TQuvPortList ports(std::make_shared<SerialPortSource>(QStringList{port}));
    // The probe is asked for by the port's listed name, so a path given by the user is first
    // mapped to that name. Text that matches no adapter stays as typed and is left for
    // ProbeComPort() to accept or refuse.
    QString name = port;
    for (const PortInfo& info : ports.portSource()->ports())
        if (info.adapter && (info.path == port || info.name == port))
            name = info.name;
    ProbeWindow window;
    if (ports.ProbeComPort(window.handle(), name) != kProbeStarted)
        return QStringLiteral("%1 is no serial port").arg(port);
    // The result arrives as an event to the window, so events must be processed here or probed
    // would never be set. The loop has no time limit of its own; it ends only with the message.
    while (!window.probed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    TQuvPort* found = nullptr;
    if (!ports.HandleProbeFinished(*window.probed, found) || !found)
        return QStringLiteral("no logger answered on %1").arg(port);
    // The entry is copied out because the port list is local to this function.
    record.copyFrom(*found);
    return std::nullopt;
}

// One logger's controller with the windows its orders report to. open() must have returned 0
// before controller() or run() is used: until then controller_ is null or run_ may be empty.
class Session {
public:
    int open(const QString& port)
    {
        TQuvPort record;
        if (auto error = probe(port, record))
            return fail(*error);
        if (record.id_class == MCLASS_QUVT2)
            adopt<TControllerQUVT2>();
        else if (record.id_class == MCLASS_QUVN4)
            adopt<TControllerQUVN4>();
        else
            return fail(QStringLiteral("the logger on %1 is of no known family").arg(port));
        controller_->setQuvPort(record);
        controller_->GUI()->setDatalogger(&progress_);
        // OrderWindow swallows order messages while its controller is null and then finishes no
        // order, so this must be set before the first run().
        respond_.controller = controller_.get();
        ControlHooks().createProgressForm = [this](TBaseController&) { return progress_.handle(); };
        // The sections are read only if the initial information was. run() has already printed the
        // error, so only the exit code is left to return.
        return run(orderReadInitialInfo) && run(orderReadAllSections) ? 0 : 1;
    }

    TController& controller() { return *controller_; }

    // True when the order succeeded; else prints its error.
    bool run(TOrder order)
    {
        const std::optional<QString> error = run_(order);
        if (error)
            fail(*error);
        return !error;
    }

private:
    // A controller of the logger's family that keeps its debug lines.
    template <class Family>
    void adopt()
    {
        auto c = TBaseController::create<quvtest::DebugKeepingController<Family>>(false);
        // runOrder() finds takeDebug() at compile time from the static type, so the lambda keeps
        // the full type that controller_ gives up. The pointer stays valid because controller_
        // takes over the same object.
        auto* kept = c.get();
        run_ = [this, kept](TOrder order) { return quvtest::runOrder(*kept, respond_, order); };
        controller_ = std::move(c);
    }

    // The windows outlive the controller that posts to them.
    OrderWindow respond_;
    // Its controller member stays null, so it accepts window messages and does nothing with them;
    // only respond_ finishes orders.
    OrderWindow progress_;
    TControllerOwner<TController> controller_;
    std::function<std::optional<QString>(TOrder)> run_;
};

// open() has already read the sections from the logger, so storing only has to mark them and run
// the order.
int store(const QString& port, const QString& file)
{
    Session session;
    if (const int rc = session.open(port); rc != 0)
        return rc;
    TController& c = session.controller();
    for (const TOrder order : kSectionOrders)
        c.Sections().getSectionByOrder(order)->enqSave = true;
    // Stands in for the file dialog, so the store order gets the path from the command line.
    ControlHooks().chooseConfigFile = [&file](const TConfigFileDialog&) { return file; };
    if (!session.run(orderStoreConfig))
        return 1;
    // Shows the path with the family's own extension, which can differ from the one given on the
    // command line.
    std::printf("%s\n", QDir::toNativeSeparators(ReplaceFileExt(file, c.getConfigFileExtension())).toLocal8Bit().constData());
    return 0;
}

// Works in two stages: the file's sections are loaded into the controller, then those that changed
// are written to the logger. The file is read once beforehand to learn which sections it holds.
int load(const QString& port, const QString& file)
{
    Session session;
    if (const int rc = session.open(port); rc != 0)
        return rc;
    TController& c = session.controller();
    QStringList held;
    try {
        const TQUVIniFile ini = ReadConfigurationFile(file, c.getConfigFileExtension());
        for (const TOrder order : kSectionOrders) {
            TSection& section = *c.Sections().getSectionByOrder(order);
            // A section missing from the file is left out of the load and so keeps the values read
            // from the logger.
            section.enqLoad = !StoredSectionName(ini, section).isEmpty();
            if (section.enqLoad)
                held << section.Name;
        }
    } catch (const EQuv& e) {
        return fail(e.message());
    }
    // Ends before any load or write order when the file has nothing for this family.
    if (held.isEmpty())
        return fail(QStringLiteral("%1 holds no configuration section of this logger").arg(file));
    c.setSettingsFile(file);
    if (!session.run(orderLoadConfig))
        return 1;
    for (const TOrder order : kSectionOrders) {
        TSection& section = *c.Sections().getSectionByOrder(order);
        // Only sections flagged as changed after the load are written. If the file holds two and
        // one is changed, one is marked here, yet both names are printed at the end.
        section.enqWrite = section.isChanged;
    }
    if (!session.run(orderApplyConfig))
        return 1;
    for (const QString& name : held)
        std::printf("%s\n", name.toLocal8Bit().constData());
    return 0;
}

// Needs no logger or session; the file is decoded directly.
int dump(const QString& file)
{
    QByteArray ini;
    QString error;
    if (!DecodeConfigFile(file, ini, &error))
        return fail(LoadLangText(ltCannotOpenFile).replace(QStringLiteral("%s"), file) + QStringLiteral(" (") + error
                    + QLatin1Char(')'));
    // Written by length, so the decoded bytes go out unchanged, whatever they contain.
    std::fwrite(ini.constData(), 1, static_cast<std::size_t>(ini.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Set first, so that texts loaded later, such as the error in dump(), come in English.
    SetLanguage(langEnglish);
    RegisterControllerQUVT2();
    RegisterControllerQUVN4();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("dump"))
        return dump(args[1]);
    if (args.size() != 3)
        return usage();
    const QString file = QFileInfo(args[2]).absoluteFilePath();
    if (args[0] == QLatin1String("store"))
        return store(args[1], file);
    if (args[0] == QLatin1String("load"))
        return load(args[1], file);
    // Reached with three arguments and an unknown command, or with dump and one argument too many.
    return usage();
}
