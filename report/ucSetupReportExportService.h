#pragma once
// Builds a logger's report document with the family builder and writes it as a PDF file: the
// road of the live preview and of the "Print to PDF" command (whose dialog lives with the
// preview frame).

#include "report/ucSetupReportBuilderBase.h"
#include "report/ucSetupReportModel.h"

#include <memory>

namespace quv {

class TBaseController;
class TBaseQUV;
class TController;

// The family builder of the controller's class; ESetupReport naming the class when there is none.
std::unique_ptr<TSetupReportBuilderBase> CreateSetupReportBuilder(const TBaseController* AController);
// The stored copy once any configuration section has been read, else the live copy.
const TBaseQUV* GetSetupReportSourceModel(const TController& AController);
std::unique_ptr<TSetupReportDocument> BuildSetupReportDocument(TController* AController);
// Nothing for a null controller. Raises ESetupReport for an empty name, a failed build or render,
// and a file that is not there afterwards; the name's folder is created.
void ExportSetupReportToPdf(TBaseController* AController, const QString& AFileName,
                            TSetupReportOutputMode AOutputMode);
// "SN<serial>_<yyyymmdd_hhnnss>_config.pdf" of the source model.
QString ProposedSetupReportFileName(const TController& AController);
// The class name of a controller as the errors name it ("TControllerQUVN4").
QString ControllerClassName(const TBaseController& AController);

} // namespace quv
