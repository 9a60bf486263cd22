/*
 * Shows the dialog service's requests as Qt dialogs and hands back plain results. Each present
 * method asks mainWindow_ for the current parent, builds the dialog, runs it modally and
 * translates the outcome. For message boxes, buildBox() stores each button's result number on the
 * button as a property, and present() reads it back from the one clicked. File and colour dialogs
 * also put the mouse back where it was when they opened.
 */
#include "gui/uQuvDlgBox.h"

#include "gui/ucColors.h"
#include "gui/ucQUVFileDialogForms.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <memory>

namespace quv {

namespace {

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(TMsgDlgBtn button)
{
    // The role steers where the platform places the button and which one Qt may take for Escape.
    // The number returned to the caller comes from the modalResult property instead.
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll: return QMessageBox::AcceptRole;
    case mbNo:
    case mbNoToAll: return QMessageBox::NoRole;
    case mbCancel:
    case mbAbort:
    case mbClose: return QMessageBox::RejectRole;
    case mbRetry:
    case mbIgnore: return QMessageBox::ActionRole;
    case mbHelp: return QMessageBox::HelpRole;
    }
    return QMessageBox::ActionRole;
}

// A box closed by its title bar answers as its Cancel, else its No button would; never Yes.
int escapeResult(const TMsgBoxRequest& request)
{
    // The outer loop runs over the preferences, so for the buttons No, Cancel the answer is
    // Cancel's although No comes first. A box with only Retry matches nothing and gives mrCancel.
    for (const TMsgDlgBtn preferred : {mbCancel, mbNo, mbAbort, mbClose, mbOK})
        for (const TMsgBoxButton& b : request.buttons)
            if (b.button == preferred)
                return b.modalResult;
    return mrCancel;
}

// The mouse goes back where it was when a dialog opened.
class MousePosKeeper {
public:
    // The position is kept in the dialog service, not in this object, so other code can read or
    // change it while the dialog is open.
    MousePosKeeper() { QuvDlg().MousePos = QCursor::pos(); }
    ~MousePosKeeper() { QCursor::setPos(QuvDlg().MousePos); }
    MousePosKeeper(const MousePosKeeper&) = delete;
    MousePosKeeper& operator=(const MousePosKeeper&) = delete;
};

} // namespace

std::unique_ptr<QFileDialog> TMessageBoxPresenter::buildFileDialog(const TFileDlgRequest& request, QWidget* parent)
{
    std::unique_ptr<QFileDialog> dialog;
    if (request.kind == fdSave)
        dialog = std::make_unique<TQUVSaveDialogForm>(parent);
    else
        dialog = std::make_unique<TQUVOpenDialogForm>(parent);
    dialog->setWindowTitle(request.title);
    dialog->setDirectory(request.initialDir);
    // A folder request returns early: filters, default suffix and the overwrite prompt apply to
    // files only.
    if (request.kind == fdFolder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, !request.showFiles);
        dialog->setLabelText(QFileDialog::LookIn, request.caption.isEmpty() ? dialog->labelText(QFileDialog::LookIn)
                                                                            : request.caption);
        // Qt's dialog always offers a new folder; it is read-only where creating is not allowed.
        dialog->setOption(QFileDialog::ReadOnly, !request.allowCreateDirs);
        return dialog;
    }
    dialog->setNameFilters(QtNameFilters(request.filter));
    dialog->setDefaultSuffix(request.defaultExt);
    // Qt's option is the negative of the request's flag, hence the inversion.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (request.kind == fdSave) {
        dialog->selectFile(request.proposedName);
    } else {
        // multiple takes precedence: with it set, the mode is ExistingFiles even if fileMustExist
        // is false.
        dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                : request.fileMustExist ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    }
    return dialog;
}

QStringList TMessageBoxPresenter::presentFile(const TFileDlgRequest& request)
{
    // Declared first and so destroyed last: the mouse moves back after the dialog is gone, on
    // either return path.
    const MousePosKeeper keepMouse;
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    const std::unique_ptr<QFileDialog> dialog = buildFileDialog(request, main);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

bool TMessageBoxPresenter::presentColor(std::uint32_t inColor, std::uint32_t& outColor)
{
    const MousePosKeeper keepMouse;
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    QColorDialog dialog(ColorFromTColor(inColor), main);
    // Custom colours are static in Qt, so this overwrites slot 0 for every colour dialog of the
    // program.
    QColorDialog::setCustomColor(0, ColorFromTColor(inColor));
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // outColor is written on cancel too, with the incoming colour, so the caller need not preset
    // it.
    outColor = confirmed ? TColorFromColor(dialog.selectedColor()) : inColor;
    return confirmed;
}

TMessageBoxPresenter::TMessageBoxPresenter(std::function<QWidget*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

QMessageBox* TMessageBoxPresenter::buildBox(const TMsgBoxRequest& request, QWidget* parent)
{
    // Without a parent the caller must delete the box; present() holds it in a unique_ptr in both
    // cases.
    auto* box = new QMessageBox(parent);
    box->setIcon(iconOf(request.type));
    box->setWindowTitle(request.title);
    // Keeps Qt from reading markup in a message that contains characters such as "<".
    box->setTextFormat(Qt::PlainText);
    box->setText(request.message);
    for (const TMsgBoxButton& b : request.buttons) {
        QPushButton* button = box->addButton(b.caption, roleOf(b.button));
        button->setObjectName(b.name);
        button->setProperty("modalResult", b.modalResult);
        if (b.isDefault) {
            box->setDefaultButton(button);
            button->setFocus();
        } else {
            // Push buttons in a dialog are auto-default in Qt, and Enter could then trigger one
            // that merely has the focus.
            button->setDefault(false);
            button->setAutoDefault(false);
        }
    }
    if (!parent)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

int TMessageBoxPresenter::present(const TMsgBoxRequest& request)
{
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    // A hidden main window counts as none, so that buildBox() keeps the box on top and it is
    // centred on the screen below.
    if (main && !main->isVisible())
        main = nullptr;
    std::unique_ptr<QMessageBox> box(buildBox(request, main));
    if (!main) {
        // The size must be settled before centring. On an available area of 1920 by 1040 at the
        // origin, a 400 by 200 box goes to (959 - 199, 519 - 99) = (760, 420).
        box->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            box->move(screen->availableGeometry().center() - box->rect().center());
    }
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // No button was recorded as clicked, so the answer is derived from the buttons the request
    // offered.
    if (!clicked)
        return escapeResult(request);
    return clicked->property("modalResult").toInt();
}

} // namespace quv
