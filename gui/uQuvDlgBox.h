#pragma once
// The dialog service's presenter for the running program: a QMessageBox centred on the main
// window, or on the screen and on top of other windows before the main window exists.

#include "core/ucQuvDlg.h"

#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace quv {

class TMessageBoxPresenter : public TQuvDlgPresenter {
public:
    // mainWindow gives the window to centre on, or none.
    explicit TMessageBoxPresenter(std::function<QWidget*()> mainWindow);
    int present(const TMsgBoxRequest& request) override;
    QStringList presentFile(const TFileDlgRequest& request) override;
    bool presentColor(std::uint32_t inColor, std::uint32_t& outColor) override;

    // The file dialog as it would be shown (for tests that look at it without running it).
    static std::unique_ptr<QFileDialog> buildFileDialog(const TFileDlgRequest& request, QWidget* parent);

    // The box as it would be shown (for tests that look at it without running it).
    static QMessageBox* buildBox(const TMsgBoxRequest& request, QWidget* parent);

private:
    std::function<QWidget*()> mainWindow_;
};

} // namespace quv
