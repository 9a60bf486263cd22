#pragma once
// Small services the setup's views and dialogs share: confirmation boxes with a title of their
// own, and the few texts of ours that the language table has no row for.

#include "core/ucQuvDlg.h"

#include <QSize>
#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace quv {

struct TOkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// The "OK" and "Cancel" buttons of a dialog, right-aligned below its contents: OK is the default
// and runs onOk, Cancel rejects. Their captions have no row in the language table.
TOkCancelButtons AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout, std::function<void()> onOk);

// A confirmation box under the given title through the dialog service; while the application
// closes nothing is shown and the default button answers.
int ConfirmWithTitle(const QString& title, const QString& text, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);

// The width a dialog needs for the window manager to show its title whole: the title in bold
// type, with room for the title bar's icon and buttons.
int TitleBarWidth(const QDialog& dialog);

// A dialog's fixed size, measured from its contents the first time it is needed instead of when
// the dialog is built: the program builds its dialogs during start-up, and measuring the layout
// there is slow. Fixed before the dialog is filled or shown, it is the size its own captions give.
class TFixedSizeOnce {
public:
    explicit TFixedSizeOnce(QSize least) : least_(least) {}
    void fix(QDialog& dialog);

private:
    QSize least_;
    bool fixed_ = false;
};

// A text of ours in the interface language (German when German is set, else English).
QString OwnText(const char* english, const char* german);

// "The configuration file cannot be read ..." in the interface language.
QString DamagedConfigFileText();

} // namespace quv
