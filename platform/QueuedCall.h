#pragma once
// A call queued from one thread to run on the thread of a context object. Qt's queue orders the
// caller's work before the call with a lock of its own, which ThreadSanitizer cannot see (Qt is
// not built with it); handOver and takeOver tell it, and do nothing in other builds.

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace quv {

// What the calling thread did so far comes before what a thread does after takeOver(token).
void handOver(const void* token);
void takeOver(const void* token);

// The queued callable. Qt moves it into the event it posts: each move hands over afterwards, so
// the last one, that into the event, comes after every byte of it was written.
template <class Fn>
class TQueuedCall {
public:
    explicit TQueuedCall(Fn fn) : FFn(std::move(fn)) { handOver(token()); }
    TQueuedCall(TQueuedCall&& other) : FFn(std::move(other.FFn)) { handOver(token()); }

    void operator()()
    {
        takeOver(token());
        FFn();
    }

private:
    static const void* token()
    {
        static const char shared = 0;
        return &shared;
    }

    Fn FFn;
};

// Runs fn on context's thread once the events queued before it have been handled; dropped when
// the context goes first.
template <class Fn>
void queueCall(QObject* context, Fn fn)
{
    QMetaObject::invokeMethod(context, TQueuedCall<Fn>(std::move(fn)), Qt::QueuedConnection);
}

} // namespace quv
