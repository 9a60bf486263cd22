#pragma once
// A simulated logger behind a pseudo-terminal. The program opens the slave side like a serial
// port; the simulator reads the master side, cuts the byte stream into frames and answers from a
// command table keyed by code and sub-command. Families add their tables on top (see
// addCommonCommands for the part every logger shares). Faults can be injected per request, and
// every frame received is logged for the tests to assert on.

#include "SimWire.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quvsim {

// Identity of the simulated logger.
struct Persona {
    std::uint16_t classId = 0x6601;
    std::uint16_t version = 0x0600;   // firmware version word (major << 8 | minor)
    std::uint16_t versionPc = 0x0105; // second version word
    std::uint32_t serial = 4711;
    std::uint16_t appId = 0x0002;
    std::uint8_t maxBaudIndex = 4;
};

enum class Fault {
    Silent,        // no answer
    WrongCrc,      // the answer's last byte is wrong
    Short,         // only the first five bytes of the answer
    WrongCode,     // a correct frame with another code
    GarbageBefore, // three stray bytes, then the answer
    AllZero,       // eight zero bytes (valid CRC, no code)
    Late,          // the answer after lateMs
    WrongEcho,     // an echo answered without the echo rule
    Disconnect,    // the line goes dead: the master side is closed
};

struct Request {
    Frame bytes{};
    std::uint8_t code() const { return static_cast<std::uint8_t>(bytes[0] & 0x7F); }
    std::uint8_t sub() const { return bytes[1]; }
    std::uint8_t b(int i) const { return bytes[static_cast<std::size_t>(i)]; }
    std::uint16_t le16At(int i) const { return le16(&bytes[static_cast<std::size_t>(i)]); }
    std::uint32_t le32At(int i) const { return le32(&bytes[static_cast<std::size_t>(i)]); }
};

struct LogEntry {
    enum Kind { WakeUp, Command, DroppedByte };
    Kind kind = Command;
    Frame bytes{};
    int loggerRate = 0;   // the logger's baud-rate index when the frame arrived
    int portRate = -1;    // the index the program's port is set to (-1: not a table rate)
    bool answered = false;
    std::string note;     // fault applied, rate mismatch, unknown request, wrong guard ...
    std::int64_t atMs = 0;

    std::uint8_t code() const { return static_cast<std::uint8_t>(bytes[0] & 0x7F); }
    std::uint8_t sub() const { return bytes[1]; }
};

// The bytes of an answer after its code byte and before its CRC (six for ordinary commands,
// the page bytes for a page read); nullopt when the request has no answer.
using Answer = std::optional<Bytes>;
using Handler = std::function<Answer(const Request&)>;

// Six data bytes, zero unless set.
inline Bytes data6() { return Bytes(6, 0); }
inline void set(Bytes& d, int frameByte, std::uint8_t v) { d[static_cast<std::size_t>(frameByte - 1)] = v; }
inline void setLe16(Bytes& d, int frameByte, std::uint16_t v) { putLe16(&d[static_cast<std::size_t>(frameByte - 1)], v); }
inline void setBe16(Bytes& d, int frameByte, std::uint16_t v) { putBe16(&d[static_cast<std::size_t>(frameByte - 1)], v); }
inline void setLe32(Bytes& d, int frameByte, std::uint32_t v) { putLe32(&d[static_cast<std::size_t>(frameByte - 1)], v); }

class SimLogger;

// What sits behind the logger's transparent mode (the WLAN module): it gets every byte of the
// line and a tick while the line is idle. Either returns false to give the line back.
class LinePeer {
public:
    virtual ~LinePeer() = default;
    virtual void onEnter(SimLogger& logger) = 0;
    virtual bool onBytes(SimLogger& logger, const Bytes& bytes) = 0;
    virtual bool onIdle(SimLogger& logger) = 0;
};

class SimLogger {
public:
    static constexpr int kAnySub = -1;

    explicit SimLogger(Persona persona = {});
    virtual ~SimLogger();
    SimLogger(const SimLogger&) = delete;
    SimLogger& operator=(const SimLogger&) = delete;

    // Opens the pseudo-terminal and starts answering. False when no pty could be opened.
    bool start();
    void stop();
    const std::string& slavePath() const { return slavePath_; }

    // The command table. A handler for (code, sub) wins over one for (code, kAnySub).
    void setHandler(std::uint8_t code, int sub, Handler handler);
    // Echo, class query, serial number, maximum baud index and baud switching.
    void addCommonCommands();
    // Runs before each request is answered, with the state held: the family brings its clock,
    // live values and recording up to date there.
    void setBeforeRequest(std::function<void()> fn);

    // The next `count` requests (of `onlyCode`, when given) that would be answered get `fault`.
    void injectFault(Fault fault, int count = 1, int onlyCode = -1);
    void clearFaults();
    void setLateMs(int ms);
    // Closes the line at once, as if the cable were pulled.
    void disconnect();
    // From now on the line cannot be opened again, while a port already open keeps working: as
    // a port that another program takes the moment ours lets go of it. False undoes it.
    void refuseOpens(bool refuse = true);

    Persona persona() const;
    void setPersona(const Persona& persona);
    int loggerRate() const;

    std::vector<LogEntry> log() const;
    // Only the command frames, without wake-ups.
    std::vector<LogEntry> commands() const;
    void clearLog();
    bool waitFor(const std::function<bool(const std::vector<LogEntry>&)>& pred, int timeoutMs) const;

    // Transparent mode: from now on the line belongs to the peer until it gives it back.
    void enterTransparent(LinePeer* peer);
    bool transparent() const;
    // Bytes straight onto the line, unframed (for the peer).
    void writeRaw(const Bytes& bytes) { writeAll(bytes); }
    // The bit rate the program's port is set to; 0 when unknown.
    int portBitRate() const;

    // State shared with family handlers; handlers run with it held.
    std::recursive_mutex& mutex() const { return mutex_; }
    // A family's state under this simulator's lock, held to the end of the full expression, for
    // tests that fill or read it while the simulator serves: sim.locked(t2)->store.startMode = 2;
    template <class State>
    class Locked {
    public:
        Locked(std::recursive_mutex& mutex, State& state) : lock_(mutex), state_(state) {}
        State* operator->() const { return &state_; }

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        State& state_;
    };
    template <class State>
    Locked<State> locked(State& state) const
    {
        return {mutex_, state};
    }
    // Adds a note to the entry of the request being answered (wrong guard word and the like).
    void noteCurrent(const std::string& note);
    // Blanks frame bytes first..last of that entry, for requests that carry a secret.
    void maskCurrent(int first, int last);

private:
    struct PendingFault {
        Fault fault;
        int count;
        int onlyCode;
    };

    void run();
    void processInput();
    void handleFrame(const Frame& frame);
    std::optional<Fault> takeFault(std::uint8_t code);
    Handler findHandler(std::uint8_t code, std::uint8_t sub) const;
    void sendAnswer(std::uint8_t code, const Bytes& data, std::optional<Fault> fault);
    void writeAll(const Bytes& bytes);
    void closeLine();
    int portRate() const;
    std::int64_t nowMs() const;

    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any changed_;
    Persona persona_;
    std::map<std::pair<int, int>, Handler> handlers_;
    std::function<void()> beforeRequest_;
    std::deque<PendingFault> faults_;
    std::vector<LogEntry> log_;
    Bytes input_;
    int loggerRate_ = 0;
    int lateMs_ = 700;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::thread thread_;
    bool stopping_ = false;
    bool disconnectRequested_ = false;
    LogEntry* current_ = nullptr;
    LinePeer* peer_ = nullptr;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Index of a bit rate in the link's table, -1 when it has none.
int rateIndexOf(int bitRate);

} // namespace quvsim
