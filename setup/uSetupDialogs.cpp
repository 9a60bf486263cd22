/*
 * Creates and owns the setup's shared dialogs and publishes them to free functions through one
 * static record of plain pointers. Those functions return null before a TSetupDialogs exists and
 * after it is gone.
 */
#include "setup/uSetupDialogs.h"

#include "setup/ufChannelCalc.h"
#include "setup/ufChannelFormat.h"
#include "setup/ufTaskRename.h"

namespace quv {
namespace {

struct TSetupDialogInstances {
    TfrmChannelFormat* channelFormat = nullptr;
    TfrmChannelCalc* channelCalc = nullptr;
    TfrmTaskRename* taskRename = nullptr;
};

TSetupDialogInstances& instances()
{
    static TSetupDialogInstances dialogs;
    return dialogs;
}

} // namespace

// The format dialog receives the calculation dialog, so FChannelCalc must be declared before
// FChannelFormat: members are initialised in the order of their declaration.
TSetupDialogs::TSetupDialogs(QWidget* mainForm)
    : FChannelCalc(std::make_unique<TfrmChannelCalc>(mainForm)),
      FChannelFormat(std::make_unique<TfrmChannelFormat>(mainForm, FChannelCalc.get())),
      FTaskRename(std::make_unique<TfrmTaskRename>(mainForm))
{
    instances() = {FChannelFormat.get(), FChannelCalc.get(), FTaskRename.get()};
}

TSetupDialogs::~TSetupDialogs()
{
    // This runs before the members are destroyed, so the free functions no longer return a dialog
    // that is being deleted.
    instances() = {};
}

TfrmChannelFormat* frmChannelFormat()
{
    return instances().channelFormat;
}

TfrmChannelCalc* frmChannelCalc()
{
    return instances().channelCalc;
}

TfrmTaskRename* frmTaskRename()
{
    return instances().taskRename;
}

} // namespace quv
