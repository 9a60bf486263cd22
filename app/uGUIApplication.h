#pragma once
// The program's views: welcome, data loggers, data files and the viewer (no switcher button).

#include "gui/ubGUIApplication.h"

namespace quv {

class TViewWelcome;
class TViewDataloggers;
class TViewDataFiles;
class TViewViewer;

class TGUIApplication : public TBaseGUIApplication {
public:
    TViewWelcome* WelcomeView() const { return FWelcomeView; }
    TViewDataloggers* DataloggersView() const { return FDataloggersView; }
    TViewDataFiles* DataFilesView() const { return FDataFilesView; }
    // The viewer has no switcher button and shows only on request: it is built when first asked
    // for (the start-up asks while it waits for the first probes).
    TViewViewer* ViewerView();
    TBaseViewDataloggers* BaseDataloggersView() const override;

protected:
    explicit TGUIApplication(TMainWindowParts& mainWindow) : TBaseGUIApplication(mainWindow) {}
    friend class TBaseGUIApplication;
    void initializeViews() override;

private:
    TViewWelcome* FWelcomeView = nullptr;
    TViewDataloggers* FDataloggersView = nullptr;
    TViewDataFiles* FDataFilesView = nullptr;
    TViewViewer* FViewerView = nullptr;
};

// The running view manager as the program's own class, or none.
TGUIApplication* QuvGUIApplication();

} // namespace quv
