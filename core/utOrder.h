#pragma once
// Orders, the order-handle pair of the order queue, and the two order messages with their
// packed parameters (order << 24 | kind << 16 | value).

#include "platform/WindowMessages.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace quv {

enum TOrder : std::uint8_t {
    orderReadInitialInfo = 0,
    orderSetup = 1,
    orderStart = 2,
    orderStartMultiple = 3,
    orderStop = 4,
    orderStopMultiple = 5,
    orderStartRealTime = 6,
    orderRecordsList = 7,
    orderRecordsReadout = 8,
    orderStartKE = 9,
    orderStopKE = 10,
    orderUpdateKE = 11,
    orderWriteSettingsKE = 12,
    orderUpdateLoggerState = 13,
    orderUpdateSensorData = 14,
    orderUpdateSensorDataWait = 15,
    orderReadCalValue = 16,
    orderFormat = 17,
    orderFormatMultiple = 18,
    orderReadCfgDevice = 19,
    orderReadCfgRecord = 20,
    orderReadCfgCalibration = 21,
    orderReadCfgKE = 22,
    orderReadAllSections = 23,
    orderApplyConfig = 24,
    orderStoreConfig = 25,
    orderLoadConfig = 26,
    orderApplyConfigStopDevice = 27,
    orderApplyConfigAndSave = 28,
    orderApplyConfigAndStart = 29,
    orderApplyConfigAndSaveAndStart = 30,
    orderApplyConfigAndSaveAndStartP2 = 31,
};

constexpr int kOrderCount = 32;

// Display text: a word text for the orders users start by hand, else the enumeration name.
QString OrderText(TOrder order);

// A method of an object that takes nothing and returns a Boolean (a section's read/save operation).
using TOrderFn = std::function<bool()>;

struct TOrderHandlePair {
    TOrder Order = orderReadInitialInfo;
    std::uint64_t Handle = 0;

    friend bool operator==(const TOrderHandlePair&, const TOrderHandlePair&) = default;
    // Order * 31 + low 32 bits of Handle, wrapping in 32 bits.
    std::uint32_t GetHashCode() const
    {
        return static_cast<std::uint32_t>(Order) * 31u + static_cast<std::uint32_t>(Handle & 0xFFFFFFFFu);
    }
};

constexpr int WM_QUV_LOADER_NOTIFY = WM_USER + 0;
constexpr int WM_QUV_PORT_PROBED = WM_USER + 2;
constexpr int WM_QUV_ORDER_PROGRESS = WM_USER + 3;
constexpr int WM_QUV_ORDER_DONE = WM_USER + 5;

enum TOrderProgressKind : std::uint8_t {
    pkDone = 0,
    pkFailed = 2,
    pkPosition = 3,
    pkText = 4,
    pkMaximum = 5,
    pkStarted = 6,
};

// Kinds of WM_QUV_ORDER_DONE.
constexpr std::uint8_t kOrderSucceeded = 0;
constexpr std::uint8_t kOrderFailed = 1;

std::uint32_t PackOrderMessage(TOrder order, std::uint8_t kind, std::uint32_t value);

struct UnpackedOrderMessage {
    TOrder order;
    std::uint8_t kind;
    std::uint16_t value;
};
UnpackedOrderMessage UnpackOrderMessage(std::uint64_t lParam);
void UnpackOrderMessage(std::uint64_t lParam, TOrder& order, std::uint8_t& kind, std::uint16_t& value);

// Set once when the main window closes, never cleared; while set no order message is posted.
extern std::atomic<bool> ApplicationClosing;

// Posts nothing while the application closes, for handle 0, or for a handle that names no window.
void PostOrderMessage(WindowHandle window, int message, std::int32_t controllerId, TOrder order,
                      std::uint8_t kind, std::uint32_t value);

// The program-wide registered message "QUV.QUVORA.MSG.V1".
inline constexpr const char* kQuvoraMessageName = "QUV.QUVORA.MSG.V1";
int QuvoraMessage();

} // namespace quv

template <>
struct std::hash<quv::TOrderHandlePair> {
    std::size_t operator()(const quv::TOrderHandlePair& pair) const noexcept { return pair.GetHashCode(); }
};
