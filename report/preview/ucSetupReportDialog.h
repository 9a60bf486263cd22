#pragma once
// The "Print to PDF" command: the save dialog, the export and the closing message.

#include "control/uControlHooks.h"

#include <QString>
#include <functional>

class QWidget;

namespace quv {

class TBaseController;

// The chosen file, empty when cancelled; the default is a file dialog that adds ".pdf" before it
// asks about overwriting.
using TReportFileChooser = std::function<QString(const TConfigFileDialog& dialog, QWidget* owner)>;

QString ChooseReportFile(const TConfigFileDialog& dialog, QWidget* owner);

// Nothing for a null controller; a cancelled dialog shows nothing; else the export and an
// information box, or a warning box with the error.
void ExportSetupReportWithDialog(TBaseController* AController, QWidget* AOwner,
                                 const TReportFileChooser& AChoose = &ChooseReportFile);

} // namespace quv
