#pragma once
// The worker thread of one order: runs the controller's task, reports progress to the progress
// window and the outcome to the respond window, and offers the task its progress operations.

#include "core/ubClasses.h"

#include <QString>
#include <functional>
#include <memory>

namespace quv {

// A modal form the worker shows on the GUI thread: creates the form, runs its execute with the
// controller, frees it and gives the result (see TThreadForm).
using TThreadFormRef = std::function<bool(TBaseController& controller)>;

class TQuvThread : public TBaseThread {
public:
    explicit TQuvThread(TBaseController* controller);

    // The worker running on the calling thread, or none.
    static TQuvThread* current();

    // --- called by the task on the worker thread ---
    void initProgress(double sections);
    void nextProgressSection(double section, double rangeLo, double rangeHi);
    void nextProgress(double progress);
    void postProgress(std::uint32_t percent);
    void postMaxProgress(std::uint32_t aMax);
    void sendText(const QString& text);
    // Shows the form on the GUI thread and waits for it; EQuv(tecCANCEL) when it was not
    // confirmed, when the application closes, or when the worker is asked to stop meanwhile.
    void showDialog(const TThreadFormRef& formRef);

    double ProgressSections() const { return FProgressSections; }
    double ProgressSection() const { return FProgressSection; }
    double Progress() const { return FProgress; }
    int ProgressPercent() const { return FProgressPercent; }

protected:
    void run() override;
    // The thread body: the task's Execute with the order, and the outcome posts.
    virtual void Execute();

private:
    void postProgressKind(TOrderProgressKind kind, std::uint32_t value) const;
    void postOutcome(TOrderProgressKind progressKind, std::uint8_t doneKind, std::uint32_t value) const;

    double FProgressSections = 0;
    double FProgressSection = 0;
    double FProgressLo = 0;
    double FProgressHi = 0;
    double FProgress = 0;
    int FProgressPercent = 0;
};

} // namespace quv
