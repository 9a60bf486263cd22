/*
 * Runs a form modally, clearing the OK flag first so an earlier run cannot count.
 */
#include "gui/ufThread.h"

namespace quv {

TThreadForm::TThreadForm(QWidget* parent) : QDialog(parent) {}

bool TThreadForm::execute(TBaseController* ControllerClass)
{
    FControllerClass = ControllerClass;
    FExecuteOK = false;
    return exec() == QDialog::Accepted && FExecuteOK;
}

} // namespace quv
