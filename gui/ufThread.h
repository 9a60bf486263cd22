#pragma once
// Base of the modal forms that a worker shows on the GUI thread (TQuvThread::showDialog).

#include "control/ubThread.h"

#include <QDialog>

namespace quv {

class TThreadForm : public QDialog {
public:
    explicit TThreadForm(QWidget* parent = nullptr);

    // Shows the form modally; True only when it was accepted and the input is complete
    // (FExecuteOK set by the descendant).
    bool execute(TBaseController* ControllerClass);

protected:
    bool FExecuteOK = false;
    TBaseController* FControllerClass = nullptr; // the controller given to execute
};

// The form reference for showDialog: creates a Form without owner, runs it, frees it.
template <class Form>
TThreadFormRef threadFormRef()
{
    return [](TBaseController& controller) {
        Form form;
        return form.execute(&controller);
    };
}

} // namespace quv
