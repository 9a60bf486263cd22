#include "setup/dialogs/uSetupDialogs.h"

#include "setup/dialogs/ufChannelCalc.h"
#include "setup/dialogs/ufChannelFormat.h"
#include "setup/dialogs/ufTaskRename.h"

namespace quv {
namespace {

// Watched: a dialog that went with the main window reads as none.
struct TSetupDialogInstances {
    QPointer<TfrmChannelFormat> channelFormat;
    QPointer<TfrmChannelCalc> channelCalc;
    QPointer<TfrmTaskRename> taskRename;
};

TSetupDialogInstances& instances()
{
    static TSetupDialogInstances dialogs;
    return dialogs;
}

} // namespace

TSetupDialogs::TSetupDialogs(QWidget* mainForm)
{
    // Owned here; the main window is their parent only so that they open centred on it.
    FChannelCalc = new TfrmChannelCalc(mainForm);
    FChannelFormat = new TfrmChannelFormat(mainForm, FChannelCalc);
    FTaskRename = new TfrmTaskRename(mainForm);
    instances() = {FChannelFormat, FChannelCalc, FTaskRename};
}

TSetupDialogs::~TSetupDialogs()
{
    instances() = {};
    delete FTaskRename.data();
    delete FChannelFormat.data();
    delete FChannelCalc.data();
}

TfrmChannelFormat* frmChannelFormat()
{
    return instances().channelFormat.data();
}

TfrmChannelCalc* frmChannelCalc()
{
    return instances().channelCalc.data();
}

TfrmTaskRename* frmTaskRename()
{
    return instances().taskRename.data();
}

} // namespace quv
