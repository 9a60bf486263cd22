#pragma once
// The global dialogs of the logger setup: created once at start-up, right after the main
// window, reused by every caller and kept until the program ends.

#include <QPointer>

class QWidget;

namespace quv {

class TfrmChannelCalc;
class TfrmChannelFormat;
class TfrmTaskRename;

class TSetupDialogs {
public:
    // Creates the channel format dialog, its calculator and the task rename dialog over the
    // main window; they are the global instances while this object lives. Freed with this
    // object, or with the main window should that go first.
    explicit TSetupDialogs(QWidget* mainForm);
    ~TSetupDialogs();
    TSetupDialogs(const TSetupDialogs&) = delete;
    TSetupDialogs& operator=(const TSetupDialogs&) = delete;

private:
    QPointer<TfrmChannelCalc> FChannelCalc;
    QPointer<TfrmChannelFormat> FChannelFormat;
    QPointer<TfrmTaskRename> FTaskRename;
};

// The global instances; none before start-up has created them.
TfrmChannelFormat* frmChannelFormat();
TfrmChannelCalc* frmChannelCalc();
TfrmTaskRename* frmTaskRename();

} // namespace quv
