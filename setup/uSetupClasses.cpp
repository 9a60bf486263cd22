/*
 * Fills the control layer's hooks with functions that create views, GUI holders and wizards, so
 * that layer can open them without including their headers. A hook is filled only while it is
 * empty, so one set earlier keeps its value. Registering creates no window; that happens when a
 * hook is called.
 */
#include "setup/uSetupClasses.h"

#include "control/uControlHooks.h"
#include "setup/uGUIQUVN4.h"
#include "setup/uGUIQUVT2.h"
#include "setup/uViewSetup.h"
#include "setup/wizards/uWizardLoadSettings.h"
#include "setup/wizards/uWizardSelectRealTimeChannels.h"
#include "setup/wizards/uWizardSelectRecords.h"

namespace quv {

void RegisterSetupClasses()
{
    TControlHooks& hooks = ControlHooks();
    if (!hooks.mainFrame)
        hooks.mainFrame = &createSetupView<TViewSetup>;
    if (!hooks.guiQUVT2)
        hooks.guiQUVT2 = &newInstance<TBaseGUI, TGUIQUVT2>;
    if (!hooks.guiQUVN4)
        hooks.guiQUVN4 = &newInstance<TBaseGUI, TGUIQUVN4>;
    if (!hooks.selectRecordsWizard)
        hooks.selectRecordsWizard = &RunGenericWizard<TWizardSelectRecords>;
    if (!hooks.selectRealTimeChannelsWizard)
        hooks.selectRealTimeChannelsWizard = &RunGenericWizard<TWizardSelectRealTimeChannels>;
    if (!hooks.loadSettingsWizard)
        hooks.loadSettingsWizard = [](TController& controller) {
            const auto wizard = TBaseWizard::create<TWizardLoadSettings>(nullptr, &controller);
            return wizard->ShowModalGeneric();
        };
}

} // namespace quv
