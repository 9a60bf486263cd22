#pragma once
// A first-family logger for the configuration wizards: the simulated logger on a
// pseudo-terminal with two tasks and three channels, its controller with every section read, a
// setup view stand-in that finishes orders, and the run of a wizard through the controller's
// StartWizardForCfgSection with a script that acts once the wizard is shown. The logger's state
// is dumped as text, so that a test compares it before and after without trusting the program.

#include "support/Shots.h"
#include "setup/wizards/SelectionWizardRig.h"
#include "comm/ubRegisteredQUV.h"
#include "control/ControlTestSupport.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/ucQuvDlg.h"
#include "sim/SimQUVT2.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLayout>
#include <sstream>
#include <string>

namespace quvtest {

constexpr std::uint32_t kWizardSerial = 5150;

// The wizard tests' names of the store values (support/DeviceValues.h).
template <std::size_t N>
std::array<std::uint8_t, N> simText(const char* text)
{
    return padded<N>(text);
}

inline std::uint32_t simFloat(float f)
{
    return floatBits(f);
}

inline std::uint32_t simSeconds(const QDateTime& t)
{
    return secondsSince2000(t);
}

// Everything the logger keeps in effect but its configuration time, as text.
inline std::string dumpLogger(const quvsim::T2Store& s)
{
    std::ostringstream o;
    const auto bytes = [&o](const auto& a) {
        for (const auto b : a)
            o << int(b) << ',';
        o << ' ';
    };
    o << "start " << s.rtcStart << " stop " << s.rtcStop << " modes " << int(s.startMode) << '/' << int(s.stopMode)
      << " options " << s.recordOptions << " limitCfg " << s.limitCfg << "\ncfgName ";
    bytes(s.cfgName);
    o << "\nname ";
    bytes(s.quvName);
    for (const quvsim::T2Task& t : s.tasks) {
        o << "\ntask " << t.id << ' ' << t.cfg << ' ' << t.config << ' ' << int(t.channelBase) << ' '
          << int(t.channelCount) << ' ' << t.rate << ' ' << t.rateMin << ' ' << t.pretime << ' ' << t.options << ' ';
        bytes(t.name);
    }
    for (const quvsim::T2Channel& c : s.channels) {
        o << "\nchannel " << c.ctrlWord << ' ' << int(c.limitCtrl) << ' ' << int(c.limitCtrl2) << ' ' << c.limitL1
          << ' ' << c.limitL2 << ' ' << int(c.calFlag) << ' ' << c.calP1S << ' ' << c.calP1I << ' ' << c.calP2S
          << ' ' << c.calP2I << ' ' << int(c.recCfg) << ' ' << int(c.recMask) << ' ' << c.rateL << ' ' << c.rateH;
        for (const quvsim::T2Level& l : c.level) {
            o << "\n  level " << l.id << ' ' << l.gain << ' ' << int(l.format) << ' ' << int(l.cfg) << ' ' << l.ofs
              << ' ' << l.enabled << ' ';
            bytes(l.name);
            bytes(l.unit);
        }
    }
    return o.str();
}

struct T2WizardRig {
    std::vector<Message> log;
    HookScope hooks{log};
    quv::TControllerList list;
    std::unique_ptr<quvsim::SimLogger> sim;
    std::unique_ptr<quvsim::SimQUVT2> t2;
    quv::TControllerQUVT2* controller = nullptr;
    RecordingWindow setup{'V', log, true};
    RecordingWindow tile{'T', log};
    RecordingWindow respond{'R', log, true};

    // The logger: tasks "Climate" (channels 1, 2; fast peak available) and "Pressure" (channel
    // 3), limits on every channel, a timed start in the past; external control when asked.
    explicit T2WizardRig(bool externalControl = false)
    {
        quv::RegisterControllerQUVT2();
        quvsim::Persona persona;
        persona.serial = kWizardSerial;
        sim = std::make_unique<quvsim::SimLogger>(persona);
        sim->addCommonCommands();
        if (!sim->start())
            throw std::runtime_error("no pseudo-terminal");
        t2 = std::make_unique<quvsim::SimQUVT2>(*sim);
        describe(externalControl);

        quv::TQuvPort port;
        port.comport = QString::fromStdString(sim->slavePath());
        port.id_class = quv::MCLASS_QUVT2;
        port.id_ver_pc = quv::MakeID(6, 0);
        port.id_sn = kWizardSerial;
        bool isNew = false;
        controller = dynamic_cast<quv::TControllerQUVT2*>(list.addQuv(port, isNew, false));
        if (!controller)
            throw std::runtime_error("no controller");
        respond.controller = controller;
        setup.controller = controller;
        controller->GUI()->setDatalogger(&tile);
        controller->GUI()->setSetup(&setup);
        quv::TLinkTiming timing;
        timing.readTimeoutConstantMs = 200;
        timing.fallbackWaitMs = 40;
        timing.reopenWaitMs = 5;
        controller->Transfer()->setTiming(timing);
        controller->Task()->setDeviceWait([](int ms) { quv::InterruptibleSleep(ms / 100); });
    }

    void describe(bool externalControl)
    {
        quvsim::T2Store& s = t2->store;
        s.quvName = simText<24>("Cold store");
        s.startMode = 2;
        s.stopMode = 2;
        s.rtcStart = simSeconds(QDateTime::currentDateTimeUtc().addDays(-10));
        s.rtcStop = s.rtcStart + 3600;
        s.recordOptions = 0x0040; // LED flashes, ring memory on
        s.channels.assign(3, {});
        const char* names[] = {"Temp", "Hum", "Press"};
        const char* units[] = {"C", "%rH", "hPa"};
        for (std::size_t ch = 0; ch < 3; ++ch) {
            quvsim::T2Channel& c = s.channels[ch];
            for (quvsim::T2Level& level : c.level) {
                level.name = simText<6>(names[ch]);
                level.unit = simText<6>(units[ch]);
                level.format = 1;
            }
            c.recMask = 1;
            // As every write of the program leaves them: calibration off, the fixed rate words.
            c.calFlag = 0x80;
            c.rateL = 1;
            c.rateH = 1;
            c.limitCtrl = 0x4A; // recording condition 2, alarm condition 1, cross-channel
            c.limitL1 = simFloat(25.1f);
            c.limitL2 = simFloat(-1.25f);
        }
        quvsim::T2Task climate;
        climate.id = 1;
        climate.channelBase = 0;
        climate.channelCount = 2;
        climate.rate = 5120;
        climate.rateMin = 16;
        climate.config = 0x0100; // fast peak available
        climate.name = simText<8>("Climate");
        quvsim::T2Task pressure;
        pressure.id = 2;
        pressure.channelBase = 2;
        pressure.channelCount = 1;
        pressure.rate = 30720;
        pressure.rateMin = 512;
        pressure.name = simText<8>("Pressure");
        s.tasks = {climate, pressure};
        if (externalControl)
            t2->intCfg |= 0x0020; // the external-control bit of the configuration word
        t2->rtcNow = simSeconds(QDateTime::currentDateTimeUtc());
    }

    Message run(quv::TOrder order)
    {
        log.clear();
        sim->clearLog();
        controller->startOrder(order, respond.handle());
        spinUntil([this] { return !controller->isOrderBusy(); }, 30000);
        for (const Message& m : log)
            if (m.message == quv::WM_QUV_ORDER_DONE)
                return m;
        return {};
    }
    // Reads the initial information and every section.
    bool readAll()
    {
        return run(quv::orderReadInitialInfo).kind == quv::kOrderSucceeded
               && run(quv::orderReadAllSections).kind == quv::kOrderSucceeded;
    }

    quv::TSection& section(quv::TOrder order) { return *controller->Sections().getSectionByOrder(order); }
    quv::TQUVT2& stored() { return *controller->QUVStored(); }

    // Runs a wizard of class W on the section through the controller, the script acting once it
    // is shown (it ends the run with Finish or Cancel), then waits for the order the result
    // started. The wizard's result.
    template <class W>
    int runWizard(quv::TOrder sectionOrder, const std::function<void(W&)>& script)
    {
        log.clear();
        sim->clearLog();
        const quv::TCfgWizardRef ref = [&script](quv::TController& c, quv::TSection& s) {
            const auto wizard = quv::TBaseWizard::create<W>(nullptr, &c);
            whenShown(*wizard, [&] { script(*wizard); });
            return wizard->ShowModalQuvCfg(&c, &s);
        };
        const int result = controller->StartWizardForCfgSection(ref, section(sectionOrder));
        spinUntil([this] { return !controller->isOrderBusy(); }, 30000);
        return result;
    }

    // Saves every page of a wizard of class W on the section, in the screenshots' languages, as
    // <name>-<page>-<lang>.png (support/Shots.h); the wizard is cancelled.
    template <class W>
    void saveShots(quv::TOrder sectionOrder, const QString& name)
    {
        for (const int language : shotLanguages()) {
            quv::SetLanguage(language);
            runWizard<W>(sectionOrder, [&](W& w) {
                for (int page = 0; page < w.pageCount(); ++page) {
                    w.showPage(page);
                    QCoreApplication::processEvents();
                    w.layout()->activate();
                    saveShot(w, name, QString::number(page), language);
                }
                w.btnCancel->click();
            });
        }
        quv::SetLanguage(quv::langEnglish);
    }

    // The completion the setup view got, or none.
    const Message* done()
    {
        for (const Message& m : log)
            if (m.window == 'V' && m.message == quv::WM_QUV_ORDER_DONE)
                return &m;
        return nullptr;
    }

    // A wizard closed with Apply whose write the setup view saw succeed.
    void expectAppliedAndSucceeded(int result)
    {
        EXPECT_EQ(result, quv::wrApply);
        const Message* m = done();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->kind, quv::kOrderSucceeded);
    }

    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim->mutex());
        return fn(*t2);
    }
    std::string loggerState()
    {
        return withLogger([](quvsim::SimQUVT2& t) { return dumpLogger(t.store); });
    }
};

} // namespace quvtest

namespace quvtest {

// A first-family controller without a logger whose live model a test builds by hand: the
// wizards open on it (no section read) and Finish without starting an order.
struct T2ModelRig {
    quv::TControllerOwner<quv::TController> owner = quv::TBaseController::create<quv::TControllerQUVT2>(false);
    quv::TControllerQUVT2* controller = dynamic_cast<quv::TControllerQUVT2*>(owner.get());

    quv::TQUVT2& live() { return *controller->QUV(); }
    quv::TQUVT2& stored() { return *controller->QUVStored(); }
    quv::TSection& section(quv::TOrder order) { return *controller->Sections().getSectionByOrder(order); }

    // A task of that ID serving the channels [first, first + count), each added enabled.
    quv::TMTaskQUVT2& addTask(std::uint16_t id, const char* name, int count, std::uint32_t rate = 512)
    {
        quv::TQUVT2& m = live();
        auto* task = m.Tasks().addNew<quv::TMTaskQUVT2>();
        task->ID = id;
        task->Name = QString::fromLatin1(name);
        task->MeasRate = rate;
        const int taskNo = m.Tasks().Count() - 1;
        for (int k = 0; k < count; ++k) {
            auto* channel = m.Channels().addNew<quv::TChannelQUVT2>();
            channel->Enabled = true;
            channel->MTaskNo = taskNo;
            channel->RecActive = rate != 0;
            channel->Info.sName = QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(k + 1);
            channel->Info.sUnit = QStringLiteral("u");
            task->addChannel(m.Channels().Count() - 1);
        }
        return *task;
    }
    quv::TChannelQUVT2& channel(int i) { return dynamic_cast<quv::TChannelQUVT2&>(live().Channels()[i]); }
    // One limit entry per channel so far.
    void addLimits()
    {
        while (live().Limits().Count() < live().Channels().Count())
            live().Limits().addNew();
    }

    // Shows a wizard of class W on the section; the script ends the run. The result.
    template <class W>
    int run(quv::TOrder sectionOrder, const std::function<void(W&)>& script)
    {
        const auto wizard = quv::TBaseWizard::create<W>(nullptr, controller);
        whenShown(*wizard, [&] { script(*wizard); });
        return wizard->ShowModalQuvCfg(controller, &section(sectionOrder));
    }
};

} // namespace quvtest
