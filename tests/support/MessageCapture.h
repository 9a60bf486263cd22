/*
 * Swaps the process-wide Qt message handler and collects the texts in one static list, as the
 * handler is a plain function without an object.
 */
#pragma once
// Every Qt message while it lives, from any thread, for tests that show what reached the log.

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace quvtest {

class MessageCapture {
public:
    MessageCapture() { previous_ = qInstallMessageHandler(&MessageCapture::handle); }
    // Nested captures must end in reverse order, since each puts back the handler it found.
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    // Returns a copy made under the lock; texts from earlier captures are still in it.
    static std::vector<QString> messages()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return store();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        store().push_back(text);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<QString>& store()
    {
        static std::vector<QString> s;
        return s;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace quvtest
