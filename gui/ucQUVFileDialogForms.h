#pragma once
// The program's save-file and open-file dialogs. Every file dialog of the program uses them, so
// that they all look alike (Qt's own dialog, translated with the program's language) and open
// centred on the main window.

#include <QFileDialog>

class QShowEvent;

namespace quv {

class TQUVFileDialogForm : public QFileDialog {
public:
    TQUVFileDialogForm(QWidget* parent, QFileDialog::AcceptMode mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
};

class TQUVSaveDialogForm : public TQUVFileDialogForm {
public:
    explicit TQUVSaveDialogForm(QWidget* parent = nullptr);
};

class TQUVOpenDialogForm : public TQUVFileDialogForm {
public:
    explicit TQUVOpenDialogForm(QWidget* parent = nullptr);
};

// The shown main window of the program (the first visible top-level QMainWindow), or null.
QWidget* QUVMainWindow();

} // namespace quv
