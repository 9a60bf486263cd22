/*
 * Asks a question under a window title of the caller's choice, and holds setup messages written in
 * code in German and English instead of in the language table.
 */
#include "setup/ucSetupDialogs.h"

#include "core/uLangText.h"
#include "core/utOrder.h"

namespace quv {

int ConfirmWithTitle(const QString& title, const QString& text, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    TQuvDlg& dialogs = QuvDlg();
    // While the program closes, or with no presenter set, nothing is shown and the default button
    // counts as the answer.
    if (ApplicationClosing.load() || !dialogs.presenter())
        return ModalResultOf(defaultButton);
    TMsgBoxRequest request = TQuvDlg::buildRequest(text, mtConfirmation, buttons, defaultButton);
    request.title = title;
    return dialogs.presenter()->present(request);
}

QString OwnText(const char* english, const char* german)
{
    return QString::fromUtf8(CurrentLanguage() == langGerman ? german : english);
}

QString DamagedConfigFileText()
{
    return OwnText("The configuration file cannot be read: it is damaged or not a configuration file.",
                   "Die Konfigurationsdatei kann nicht gelesen werden: Sie ist beschädigt oder keine "
                   "Konfigurationsdatei.");
}

} // namespace quv
