#pragma once
// The first family's command table on a simulated logger: identity, state, configuration with
// the section model (writes staged after a clear, committed by an activate, in effect after a
// reset), tasks and channels on their levels, limits, calibration, live values, memory control
// and page reads. Floats are kept as raw 4-byte patterns so that erased values pass unchanged.

#include "SimClock.h"
#include "SimLogger.h"
#include "SimRecorder.h"

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <string>

namespace quvsim {

struct T2Level {
    std::array<std::uint8_t, 6> name{};
    std::array<std::uint8_t, 6> unit{};
    std::uint16_t id = 0;
    std::uint32_t gain = 0x3F800000; // 1.0
    std::uint8_t format = 0;
    std::uint8_t cfg = 0;
    std::uint32_t ofs = 0;
    bool enabled = true;
};

struct T2Channel {
    std::array<T2Level, 3> level{}; // device, base, display
    std::uint16_t ctrlWord = 0x8000; // ID bits 0-11, Math bit 14, Enabled bit 15
    std::uint8_t limitCtrl = 0, limitCtrl2 = 0;
    std::uint32_t limitL1 = 0, limitL2 = 0;
    std::uint8_t calFlag = 0;
    std::uint32_t calP1S = 0, calP1I = 0, calP2S = 0, calP2I = 0;
    std::uint8_t recCfg = 0, recMask = 0;
    std::uint16_t rateL = 0, rateH = 0;
    std::uint8_t measStat = 0;
    std::uint32_t measValue = 0;
};

struct T2Task {
    std::uint16_t id = 0, cfg = 0, config = 0;
    std::uint8_t channelBase = 0, channelCount = 0;
    std::uint32_t rate = 512, rateMin = 1, pretime = 0, options = 0;
    std::array<std::uint8_t, 8> name{};
    // factory record
    std::uint8_t allTaskNo = 0, slotMask = 0, disabledAllTaskNo = 0;
    std::uint16_t config1 = 0, config2 = 0, pinEIF = 0, pinADC = 0, pinSD = 0;
    std::array<std::uint8_t, 8> factoryName{};
};

// What a first-family logger keeps; the section model holds three copies of it.
// Times are device seconds; task rates count in ticks of the page times.
struct T2Store {
    std::uint32_t cfgTime = 0, rtcStart = 0, rtcStop = 0;
    std::uint8_t startMode = 0, stopMode = 0;
    std::uint16_t recordOptions = 0, limitCfg = 0;
    std::array<std::uint8_t, 24> cfgName{};
    std::array<std::uint8_t, 24> quvName{};
    std::vector<T2Task> tasks;
    std::vector<T2Channel> channels;
};

class SimQUVT2 {
public:
    explicit SimQUVT2(SimLogger& logger);
    virtual ~SimQUVT2();
    SimQUVT2(const SimQUVT2&) = delete;
    SimQUVT2& operator=(const SimQUVT2&) = delete;

    // State; change it only before the program talks or under logger.mutex().
    T2Store store;       // in effect
    std::uint16_t intCfg = 0x1001, intCfg1 = 0x0203, intCfg2 = 0x0405, accu = 3100;
    std::uint16_t error = 0x0102, state = 0x0304;
    std::uint8_t recError = 7;
    std::uint8_t sdCard = 1, sdCtrl = 2;
    std::uint16_t sdClass = 0x0A0B, sdInfo = 0x0C0D, sdLoggerClass = 0x6601;
    std::uint32_t sdLoggerSn = 99;
    std::uint8_t recCtrl = 0, recCap = 0;
    std::uint16_t recPage = 0, recPos = 0, startPage = 0, stopPage = 0;
    std::uint8_t missionRes = 0, startRes = 0, recordModeRes = 0;
    std::array<std::uint8_t, 64> intInfo{};
    std::uint32_t rtcNow = 0;
    std::uint16_t tasksMask = 0;
    std::uint8_t formatType = 1;
    int busyPolls = 2; // polls that answer busy after an erase
    std::uint16_t moduleCfg = 0;
    std::uint8_t allTasks = 0, registeredTasks = 0, registeredTasksMax = 0, disabledTasksMax = 0;
    std::vector<std::vector<std::uint8_t>> pages; // 8192 pages of 1056 bytes, erased 0xFF
    std::vector<std::uint8_t> ramPage;

    // Live values, and what a recording writes: false keeps each channel's measValue as set; true
    // makes every channel follow its slow curve (SimCurve.h), measValue showing the value now.
    bool curve = false;
    // The clock rtcNow runs on from where it was last set; a new logger's clock stands still.
    void setClock(std::shared_ptr<const SimClock> clock);
    // Brings clock, live values and a running recording up to the clock's time. Every request
    // does this first; a test calls it (with the state held) to look without a request.
    void catchUp();
    // The recordings made since the simulator started, oldest first.
    const std::vector<SimRecording>& recordings() const { return recorder_.recordings(); }

    // The family's page format: ticks per second of its page times, and its value entries.
    virtual bool secondFamily() const { return false; }
    int ticksPerSecond() const { return secondFamily() ? 1024 : 512; }
    // What channel ch measures at a time in ticks, as its page entry keeps it.
    virtual MemSample sampleAt(int ch, std::int64_t ticks) const;
    // False when the record options switch the ring memory off (the recording stops when full).
    virtual bool ringMemory() const { return !(store.recordOptions & 0x0001); }

    bool factoryMode() const { return factoryMode_; }
    bool memoryAwake() const { return awake_; }
    // Sections written (activated) and the resets that put them in effect.
    std::vector<int> activated;
    int resets = 0;

    static constexpr int kPageSize = 1056;
    static constexpr int kPages = 8192;

protected:
    // The logger section a configuration write belongs to; -1: takes effect at once.
    virtual int sectionOf(int code, int sub) const;
    // Family settings kept beside the store follow the same section model: the first clear of
    // a bracket stages them, an activate commits them, a reset puts them in effect.
    virtual void stageSettings() {}
    virtual void commitSettings(int /*section*/) {}
    virtual void applySettings() {}

    void install();
    Answer readCommand(const Request& r);
    Answer writeConfig(const Request& r);
    Answer readTask(const Request& r);
    Answer writeTask(const Request& r);
    Answer readChannel(const Request& r);
    Answer writeChannel(const Request& r);
    Answer memoryControl(const Request& r);
    Answer readPage(const Request& r);
    Bytes pageAnswer(const Request& r, bool ram);
    Answer service(const Request& r);
    Answer control(const Request& r);
    // The start request, as the start mode says.
    void startRecording();
    // The logger's time in ticks of its page times.
    std::int64_t nowTicks() const;
    // Sets measValue of every channel from its curve at the current time.
    virtual void followCurve();
    // The staged copy a write goes to; notes a write outside the bracket of its section.
    T2Store& staged(int section);
    T2Channel* channel(T2Store& s, int ch);
    T2Task* task(T2Store& s, int t);

    SimLogger& logger_;
    T2Store staged_, committed_;
    std::set<int> open_;
    bool factoryMode_ = false;
    bool awake_ = false;
    bool pendingCommit_ = false; // activated sections not yet put in effect by a reset
    int busyLeft_ = 0;
    SimRecorder recorder_{*this};

private:
    std::shared_ptr<std::atomic<SimQUVT2*>> self_ = std::make_shared<std::atomic<SimQUVT2*>>(this);
    std::shared_ptr<const SimClock> clock_ = std::make_shared<SimClock>();
    std::int64_t clockSeenMs_ = 0;   // the clock's time at the last catch-up
    std::int64_t deviceMs_ = 0;      // the logger's time in ms since 2000
    std::uint32_t rtcSeen_ = 0;      // rtcNow as the last catch-up left it
};

} // namespace quvsim
