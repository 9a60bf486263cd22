/*
 * Sets up Qt's file dialog for saving or opening and centres it on the main window the first time
 * it is shown; the save and open forms only choose the mode.
 */
#include "gui/ucQUVFileDialogForms.h"

#include <QApplication>
#include <QMainWindow>
#include <QShowEvent>

namespace quv {

TQUVFileDialogForm::TQUVFileDialogForm(QWidget* parent, QFileDialog::AcceptMode mode)
    : QFileDialog(parent ? parent : QUVMainWindow())
{
    // Qt's own dialog: the same look on every desktop, and a position we can set.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(mode);
    setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
}

void TQUVFileDialogForm::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (centred_)
        return;
    // Set before the main window is looked up, so the one attempt counts even without such a
    // window, and a dialog the user has moved keeps its place when shown again.
    centred_ = true;
    const QWidget* main = QUVMainWindow();
    if (!main)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(main->frameGeometry().center());
    move(frame.topLeft());
}

TQUVSaveDialogForm::TQUVSaveDialogForm(QWidget* parent)
    : TQUVFileDialogForm(parent, QFileDialog::AcceptSave)
{
}

TQUVOpenDialogForm::TQUVOpenDialogForm(QWidget* parent)
    : TQUVFileDialogForm(parent, QFileDialog::AcceptOpen)
{
}

QWidget* QUVMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace quv
