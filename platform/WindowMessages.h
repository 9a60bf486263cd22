#pragma once
// Window messages on Qt: a window is a QObject registered under an integer handle, a posted
// message is a WindowMessageEvent of type QEvent::User + (message - WM_USER). A handle whose
// object is gone names no window any more, so posting to it delivers nothing.

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <memory>

namespace quv {

using WindowHandle = std::uint64_t;

constexpr int WM_USER = 0x0400;

// QEvent type that carries window message `message` (WM_USER + N -> QEvent::User + N).
constexpr QEvent::Type eventTypeOf(int message)
{
    return static_cast<QEvent::Type>(QEvent::User + (message - WM_USER));
}

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(int message, std::int64_t wParam, std::uint64_t lParam)
        : QEvent(eventTypeOf(message)), message_(message), wParam_(wParam), lParam_(lParam) {}

    int message() const { return message_; }
    std::int64_t wParam() const { return wParam_; }
    std::uint64_t lParam() const { return lParam_; }

private:
    int message_;
    std::int64_t wParam_;
    std::uint64_t lParam_;
};

// The message carried by an event, or 0 when it is no window message.
int windowMessageOf(const QEvent* event);

// Handle of the object, registering it on first use; the object unregisters itself when destroyed.
// Handles are never reused. Call on the object's own thread.
WindowHandle windowHandle(QObject* object);

// True while the handle names a live window. Any thread.
bool isWindow(WindowHandle handle);

// Posts the message to the window; false (and nothing posted) when the handle is 0 or names no
// window. Any thread; never waits for the receiver.
bool postWindowMessage(WindowHandle handle, int message, std::int64_t wParam, std::uint64_t lParam);
// The same for a message event of one's own (one that owns what it carries): the window takes
// it, or it is freed at once when the handle names no window; one that is still pending when the
// window goes is freed with the window's queue.
bool postWindowEvent(WindowHandle handle, std::unique_ptr<WindowMessageEvent> event);

// The registered message number for a name: the same name always yields the same number.
int registerWindowMessage(const QString& name);

} // namespace quv
