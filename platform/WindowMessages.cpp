/*
 * Maps integer handles to live objects and posts window messages to them as Qt events.
 * windowHandle registers an object once, posting looks the handle up, and windowMessageOf reads
 * the message on the receiving side. The two maps of objects and handles mirror each other, and
 * the functions hold the registry's mutex while they use it.
 */
#include "platform/WindowMessages.h"

#include "platform/QueuedCall.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace quv {
namespace {

struct Registry {
    QMutex mutex;
    QHash<WindowHandle, QObject*> objects;
    QHash<const QObject*, WindowHandle> handles;
    // Starts at 1 because 0 stands for no window.
    WindowHandle next = 1;
    QHash<QString, int> registeredMessages;
    int nextRegistered = 0xC000; // registered messages live above the user range
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

int windowMessageOf(const QEvent* event)
{
    const auto* message = dynamic_cast<const WindowMessageEvent*>(event);
    if (!message)
        return 0;
    // Pairs with handOver in postWindowEvent; the event's address is the token on both sides.
    takeOver(message);
    return message->message();
}

WindowHandle windowHandle(QObject* object)
{
    if (!object)
        return 0;
    auto& r = registry();
    QMutexLocker lock(&r.mutex);
    if (const auto found = r.handles.constFind(object); found != r.handles.cend())
        return found.value();
    const WindowHandle handle = r.next++;
    r.objects.insert(handle, object);
    r.handles.insert(object, handle);
    // Runs inside ~QObject, before Qt drops the object's pending events: a post that raced the
    // destruction either finds no window or has its event discarded with the object.
    QObject::connect(object, &QObject::destroyed, [handle](QObject* gone) {
        auto& reg = registry();
        QMutexLocker guard(&reg.mutex);
        reg.objects.remove(handle);
        reg.handles.remove(gone);
    });
    return handle;
}

bool isWindow(WindowHandle handle)
{
    auto& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.objects.contains(handle);
}

bool postWindowMessage(WindowHandle handle, int message, std::int64_t wParam, std::uint64_t lParam)
{
    return postWindowEvent(handle, std::make_unique<WindowMessageEvent>(message, wParam, lParam));
}

bool postWindowEvent(WindowHandle handle, std::unique_ptr<WindowMessageEvent> event)
{
    if (handle == 0 || !event)
        return false;
    auto& r = registry();
    // Held until the event is posted: the destroyed handler needs the same mutex, so the target
    // cannot finish its destruction between the lookup and the post.
    QMutexLocker lock(&r.mutex);
    QObject* target = r.objects.value(handle, nullptr);
    if (!target)
        return false;
    handOver(event.get());
    // Qt's queue owns the event from here on; on the early returns above the unique_ptr frees it.
    QCoreApplication::postEvent(target, event.release());
    return true;
}

int registerWindowMessage(const QString& name)
{
    auto& r = registry();
    QMutexLocker lock(&r.mutex);
    if (const auto found = r.registeredMessages.constFind(name); found != r.registeredMessages.cend())
        return found.value();
    const int number = r.nextRegistered++;
    r.registeredMessages.insert(name, number);
    return number;
}

} // namespace quv
