#pragma once
// Shared by the controller tests: windows that record the order messages they get, the hooks
// filled with recording fakes; the event-loop spin comes with support/EventLoop.h, the values
// of a simulated logger's store with support/DeviceValues.h.

#include "control/uControlHooks.h"
#include "sim/SimLogger.h"
#include "control/ubController.h"
#include "core/utOrder.h"
#include "support/DeviceValues.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEvent>
#include <QObject>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quvtest {

struct Message {
    char window;     // which window got it
    int message;     // WM_QUV_ORDER_DONE or WM_QUV_ORDER_PROGRESS
    quv::TOrder order;
    int kind;
    int value;
    QString text;    // the handed-over text, for a pkText
};

// A window of the order road. A respond window finishes the order like the frames do.
class RecordingWindow : public QObject {
public:
    RecordingWindow(char name, std::vector<Message>& log, bool finishes = false)
        : name_(name), log_(log), finishes_(finishes) {}

    quv::WindowHandle handle() { return quv::windowHandle(this); }
    quv::TBaseController* controller = nullptr; // whose texts and completions it takes

    bool event(QEvent* e) override
    {
        const int message = quv::windowMessageOf(e);
        if (message == 0)
            return QObject::event(e);
        const auto* m = static_cast<const quv::WindowMessageEvent*>(e);
        const quv::UnpackedOrderMessage u = quv::UnpackOrderMessage(m->lParam());
        Message entry{name_, message, u.order, u.kind, u.value, {}};
        if (message == quv::WM_QUV_ORDER_PROGRESS && u.kind == quv::pkText && controller)
            entry.text = controller->ThreadText();
        log_.push_back(entry);
        if (message == quv::WM_QUV_ORDER_DONE && finishes_) {
            auto* owner = controller;
            if (!owner) {
                const int index = quv::ControllerList().findID(static_cast<std::int32_t>(m->wParam()));
                owner = index >= 0 ? quv::ControllerList().getItem(index) : nullptr;
            }
            if (owner) {
                try {
                    owner->finishOrder();
                } catch (...) {
                }
            }
        }
        return true;
    }

private:
    char name_;
    std::vector<Message>& log_;
    bool finishes_;
};

// Installs recording fakes for the GUI hooks and puts the old hooks back when it goes.
class HookScope {
public:
    explicit HookScope(std::vector<Message>& log)
        : saved_(quv::ControlHooks()), progress('P', log), calibration('C', log)
    {
        quv::TControlHooks& hooks = quv::ControlHooks();
        hooks.createProgressForm = [this](quv::TBaseController& c) {
            progress.controller = &c;
            ++progressForms;
            return progress.handle();
        };
        hooks.calibrationForm = [this](std::uint16_t deviceClass) {
            calibrationClass = deviceClass;
            return calibration.handle();
        };
        hooks.chooseConfigFile = [this](const quv::TConfigFileDialog& dialog) {
            dialogs.push_back(dialog);
            return chosenFile;
        };
        hooks.addNewQUVFileList = [this](const QStringList& files, bool recent) {
            handedOver.push_back(files);
            handedOverRecent = recent;
        };
        hooks.tickCount = [this] { return now; };
    }
    ~HookScope() { quv::ControlHooks() = saved_; }

    quv::TControlHooks saved_;
    RecordingWindow progress;
    RecordingWindow calibration;
    int progressForms = 0;
    int calibrationClass = 0;
    std::vector<quv::TConfigFileDialog> dialogs;
    QString chosenFile;
    std::vector<QStringList> handedOver;
    bool handedOverRecent = false;
    std::int64_t now = 1000;
};

// A section trace written as words ("C1 A1 R") into its items.
inline std::vector<std::string> split(const char* trace)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* p = trace; *p; ++p) {
        if (*p == ' ') {
            out.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    out.push_back(word);
    return out;
}

// Runs an order to its end with respond as its window, on a fresh request log of the simulated
// logger; the completion respond got.
inline Message runOrder(quv::TController& controller, RecordingWindow& respond, std::vector<Message>& log,
                        quvsim::SimLogger& sim, quv::TOrder order, int timeoutMs = 60000)
{
    log.clear();
    sim.clearLog();
    controller.startOrder(order, respond.handle());
    spinUntil([&] { return !controller.isOrderBusy(); }, timeoutMs);
    for (const Message& m : log)
        if (m.window == 'R' && m.message == quv::WM_QUV_ORDER_DONE)
            return m;
    ADD_FAILURE() << "no completion for " << quv::OrderText(order).toStdString();
    return {};
}

// The live-value requests of the log in order: "M" for a measurement read (1/48), "S" for the
// tasks started (2/6), separated by blanks.
inline std::string liveValueSequence(const quvsim::SimLogger& sim)
{
    std::string sequence;
    for (const auto& e : sim.commands()) {
        const bool read = e.code() == 1 && e.sub() == 48;
        const bool start = e.code() == 2 && e.sub() == 6;
        if (!read && !start)
            continue;
        sequence += sequence.empty() ? "" : " ";
        sequence += read ? "M" : "S";
    }
    return sequence;
}

// The requests of one code (and sub-code) the simulated logger got.
inline int countRequests(const quvsim::SimLogger& sim, int code, int sub = -1)
{
    int n = 0;
    for (const auto& e : sim.commands())
        if (e.code() == code && (sub < 0 || e.sub() == sub))
            ++n;
    return n;
}

} // namespace quvtest
