#pragma once
// What the controllers need of the windows above them: the progress dialog, the calibration
// dialogs, the save dialog of a configuration file, the frame classes of a logger, the family GUI
// holders, the configuration wizards and the hand-over of readout files to the data files view.
// The controllers link no Widgets, so the shell and the setup fill these slots at start and tests
// fill them with recording fakes. An empty slot means the window is not there.

#include "core/ubClasses.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace quv {

class TController;
class TSection;

// A frame class (setup view, tile, report preview): creates the frame with (owner, controller).
using TFrameRef = QObject* (*)(QObject* owner, TController& controller);

// A configuration wizard class: creates the wizard without owner and controller, runs its
// ShowModalQuvCfg with (controller, section), frees it and returns the result; 2 when the wizard
// could not be created.
using TCfgWizardRef = std::function<int(TController& controller, TSection& section)>;

// A wizard over all ticked loggers: creates it without owner and controller, shows it modally,
// frees it and returns the modal result.
using TGenericWizardRef = std::function<int()>;

// The part of a setup view the controllers and the data loggers view use.
class ISetupView {
public:
    virtual ~ISetupView() = default;
    // True while the setup view is the shown view.
    virtual bool isActive() const = 0;
    // The logger's port has gone while the view is shown: the commands that need the logger go,
    // and come back with the port.
    virtual void disableDataloggerDependedControls() {}
    virtual void enableDataloggerDependedControls() {}
};

// The zoom commands of the report preview inside a setup view.
enum TPreviewZoom : std::uint8_t { pzActualSize, pzZoomIn, pzZoomOut, pzFitWidth, pzFitHeight };

// What the save dialog of a configuration file is asked to show. The dialog asks before it
// overwrites a file, hides the read-only choice, takes only an existing folder and can be resized.
struct TConfigFileDialog {
    QString title;
    QString filter;        // a Qt name filter: "caption (*.ext *.EXT)"
    QString defaultExt;    // with its dot
    QString initialDir;
    QString proposedName;  // without folder
};

struct TControlHooks {
    // The modal progress dialog of the controller's order; its window handle, 0 when it could not
    // be created.
    std::function<WindowHandle(TBaseController& controller)> createProgressForm;
    // The calibration dialog of a device class (a global dialog); 0 when there is none.
    std::function<WindowHandle(std::uint16_t deviceClass)> calibrationForm;
    // The chosen file (full path), empty when the user cancelled.
    std::function<QString(const TConfigFileDialog& dialog)> chooseConfigFile;
    // Hands new data files to the data files view's import.
    std::function<void(const QStringList& files, bool RecentFiles)> addNewQUVFileList;
    // Shows the load wizard on the configuration file that the controller's settings file names;
    // its result (1: the sections to load are chosen). Empty: the wizard is not there.
    std::function<int(TController& controller)> loadSettingsWizard;
    // Writes the setup report of the logger as a PDF, asking for the file name (owner: the
    // window the dialogs belong to); empty: the report is not there.
    std::function<void(TController& controller, QObject* owner)> exportSetupReport;
    // Zooms the report preview frame of a setup view.
    std::function<void(QObject* preview, TPreviewZoom zoom)> zoomPreview;

    // Frame classes of the base GUI holder and of the unsupported logger's tile.
    TFrameRef mainFrame = nullptr;
    TFrameRef loggerFrame = nullptr;
    TFrameRef pdfPreviewFrame = nullptr;
    TFrameRef unsupportedLoggerFrame = nullptr;

    // The selection wizards the data loggers view runs over all ticked loggers (the setup
    // subsystem's): the records to read out, the channels of the live view.
    TGenericWizardRef selectRecordsWizard;
    TGenericWizardRef selectRealTimeChannelsWizard;

    // The GUI holders of the families (the setup subsystem's); empty: the base holder.
    TBaseGUIRef guiQUVT2 = nullptr;
    TBaseGUIRef guiQUVN4 = nullptr;

    // Milliseconds of a steady clock; empty: the system's steady clock. Tests inject their own.
    std::function<std::int64_t()> tickCount;
};

// The program's hooks (GUI thread).
TControlHooks& ControlHooks();

// ControlHooks().tickCount, or the steady clock.
std::int64_t ControlTickCount();

} // namespace quv
