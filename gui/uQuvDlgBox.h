#pragma once
// The dialog service's presenter for the running program: a QMessageBox centred on the main
// window, or on the screen and on top of other windows before the main window exists.

#include "core/ucQuvDlg.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace quv {

class TMessageBoxPresenter : public TQuvDlgPresenter {
public:
    // mainWindow gives the window to centre on, or none.
    explicit TMessageBoxPresenter(std::function<QWidget*()> mainWindow);
    int present(const TMsgBoxRequest& request) override;

    // The box as it would be shown (for tests that look at it without running it).
    static QMessageBox* buildBox(const TMsgBoxRequest& request, QWidget* parent);

private:
    std::function<QWidget*()> mainWindow_;
};

} // namespace quv
