/*
 * Creates the three switcher views in a fixed order and the viewer on first request, and keeps a
 * typed pointer to each for the accessors.
 */
#include "app/uGUIApplication.h"

#include "app/datafiles/uViewDataFiles.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/viewer/uViewViewer.h"
#include "app/welcome/uViewWelcome.h"
#include "core/uLangText.h"

namespace quv {

void TGUIApplication::initializeViews()
{
    // The cast is unchecked; it holds because the factory passed in names the same class.
    FWelcomeView = static_cast<TViewWelcome*>(
        addView(&createView<TViewWelcome>, LoadLangText(ltWelcome), QStringLiteral("rPNGWelcome")));
    FDataloggersView = static_cast<TViewDataloggers*>(
        addView(&createView<TViewDataloggers>, LoadLangText(ltDataLoggers), QStringLiteral("rPNGDataloggers")));
    FDataFilesView = static_cast<TViewDataFiles*>(
        addView(&createView<TViewDataFiles>, LoadLangText(ltDataFiles), QStringLiteral("rPNGDataFiles")));
}

TViewViewer* TGUIApplication::ViewerView()
{
    if (!FViewerView)
        FViewerView = static_cast<TViewViewer*>(addView(&createView<TViewViewer>, QString(), QString()));
    return FViewerView;
}

TBaseViewDataloggers* TGUIApplication::BaseDataloggersView() const
{
    return FDataloggersView;
}

TGUIApplication* QuvGUIApplication()
{
    // Null comes back both when no manager runs and when the running one is another class.
    return dynamic_cast<TGUIApplication*>(GUIApplication());
}

} // namespace quv
