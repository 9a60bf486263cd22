/*
 * Gives orders their display text and carries them between threads as one 32-bit message
 * parameter. A sender goes through PostOrderMessage, which packs order, kind and value; the
 * receiver takes them apart again with UnpackOrderMessage. The closing flag is shared by all
 * senders and stops further posts.
 */
#include "core/utOrder.h"

#include <array>

namespace quv {

std::atomic<bool> ApplicationClosing{false};

namespace {

// Word texts are resources outside the language table: the same in every interface language.
constexpr std::array<const char*, kOrderCount> kOrderTexts = {
    "Initialization",
    "Setup",
    "Record Start",
    "Record Start",
    "Record Stop",
    "Record Stop",
    "orderStartRealTime",
    "Record Readout",
    "Record Readout",
    "Network Start",
    "Network Stop",
    "orderUpdateKE",
    "orderWriteSettingsKE",
    "orderUpdateLoggerState",
    "orderUpdateSensorData",
    "orderUpdateSensorDataWait",
    "orderReadCalValue",
    "Format",
    "Format",
    "orderReadCfgDevice",
    "orderReadCfgRecord",
    "orderReadCfgCalibration",
    "orderReadCfgKE",
    "orderReadAllSections",
    "Apply Configuration",
    "orderStoreConfig",
    "orderLoadConfig",
    "orderApplyConfigStopDevice",
    "orderApplyConfigAndSave",
    "orderApplyConfigAndStart",
    "orderApplyConfigAndSaveAndStart",
    "orderApplyConfigAndSaveAndStartP2",
};

} // namespace

QString OrderText(TOrder order)
{
    // An order unpacked from a message can be any byte, so values from 32 up are shown as a number
    // instead of indexing past the table.
    if (order >= kOrderCount)
        return QString::number(order);
    return QString::fromLatin1(kOrderTexts[order]);
}

std::uint32_t PackOrderMessage(TOrder order, std::uint8_t kind, std::uint32_t value)
{
    // Only the low 16 bits of the value travel, so 70000 arrives as 4464. Order 8, kind 3, value
    // 500 packs to 0x080301F4.
    return (static_cast<std::uint32_t>(order) << 24) | (static_cast<std::uint32_t>(kind) << 16) | (value & 0xFFFFu);
}

UnpackedOrderMessage UnpackOrderMessage(std::uint64_t lParam)
{
    // The fields lie in the low 32 bits; whatever a wider parameter holds above them is dropped.
    const auto packed = static_cast<std::uint32_t>(lParam & 0xFFFFFFFFu);
    return {static_cast<TOrder>(packed >> 24), static_cast<std::uint8_t>((packed >> 16) & 0xFFu),
            static_cast<std::uint16_t>(packed & 0xFFFFu)};
}

void UnpackOrderMessage(std::uint64_t lParam, TOrder& order, std::uint8_t& kind, std::uint16_t& value)
{
    const UnpackedOrderMessage m = UnpackOrderMessage(lParam);
    order = m.order;
    kind = m.kind;
    value = m.value;
}

void PostOrderMessage(WindowHandle window, int message, std::int32_t controllerId, TOrder order,
                      std::uint8_t kind, std::uint32_t value)
{
    if (ApplicationClosing.load(std::memory_order_acquire))
        return;
    if (window == 0)
        return;
    postWindowMessage(window, message, controllerId, PackOrderMessage(order, kind, value));
}

int QuvoraMessage()
{
    // Registered on the first call only; later calls return the same number.
    static const int number = registerWindowMessage(QString::fromLatin1(kQuvoraMessageName));
    return number;
}

} // namespace quv
