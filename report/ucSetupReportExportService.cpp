/*
 * Turns a controller into a report document and the document into a PDF file. A table pairs
 * controller classes with builders; BuildSetupReportDocument picks the builder, chooses the model
 * to report, fills in the title, device and time texts, and then lets the builder add its content.
 * ExportSetupReportToPdf checks the name and creates the folder before it builds and renders, so a
 * build that fails can leave a new folder behind. Failures detected here are thrown as
 * ESetupReport.
 */
#include "report/ucSetupReportExportService.h"

#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ucFiles.h"
#include "core/ucQuvDateTime.h"
#include "report/ucSetupReportBuilderQUVN4.h"
#include "report/ucSetupReportBuilderQUVT2.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace quv {

namespace {

// One table row: a test for the controller's class and a factory for its builder. Both are plain
// function pointers, so the lambdas filling them must not capture anything.
struct BuilderClass {
    bool (*serves)(const TBaseController&);
    std::unique_ptr<TSetupReportBuilderBase> (*create)();
};

template <class Controller, class Builder>
constexpr BuilderClass builderFor()
{
    // dynamic_cast also accepts derived classes. As the first matching row wins, a row for a
    // derived controller has to stand before the row of its base.
    return {[](const TBaseController& c) { return dynamic_cast<const Controller*>(&c) != nullptr; },
            []() -> std::unique_ptr<TSetupReportBuilderBase> { return std::make_unique<Builder>(); }};
}

// The families that have a report builder.
const BuilderClass kBuilders[] = {builderFor<TControllerQUVT2, TSetupReportBuilderQUVT2>(),
                                  builderFor<TControllerQUVN4, TSetupReportBuilderQUVN4>()};

[[noreturn]] void noBuilderFor(const TBaseController* controller)
{
    const QString name = controller ? ControllerClassName(*controller) : QStringLiteral("nil");
    throw ESetupReport(QStringLiteral("No setup report builder is registered for controller class \"%1\".").arg(name));
}

QString dateTimeText(TDateTime dt)
{
    return FormatDateTimeByIndex(0, dt);
}

} // namespace

QString ControllerClassName(const TBaseController& AController)
{
    // typeid on the reference gives the class of the actual object, not TBaseController.
    const char* raw = typeid(AController).name();
    QString name = QString::fromLatin1(raw);
#if defined(__GNUG__)
    int status = 0;
    if (char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status)) {
        name = QString::fromLatin1(demangled);
        // __cxa_demangle allocates its result with malloc, so it is released with free. If
        // demangling fails, the raw name is kept.
        std::free(demangled);
    }
#endif
    name.remove(QStringLiteral("class ")).remove(QStringLiteral("struct "));
    // In "quv::TControllerQUVT2" the last "::" is at 3, so the name is cut from 5. Without "::"
    // the position is -1 and mid returns the whole text.
    return name.mid(name.lastIndexOf(QStringLiteral("::")) + (name.contains(QStringLiteral("::")) ? 2 : 0));
}

std::unique_ptr<TSetupReportBuilderBase> CreateSetupReportBuilder(const TBaseController* AController)
{
    for (const BuilderClass& b : kBuilders)
        if (AController && b.serves(*AController))
            return b.create();
    noBuilderFor(AController);
}

const TBaseQUV* GetSetupReportSourceModel(const TController& AController)
{
    // A single section that has been read is enough to switch the whole report to the stored copy.
    // Callers allow for a null result.
    const TSectionsList& sections = AController.Sections();
    for (int i = 0; i < sections.Count(); ++i)
        if (sections.getItem(i)->isRead)
            return AController.QUVStored();
    return AController.QUV();
}

std::unique_ptr<TSetupReportDocument> BuildSetupReportDocument(TController* AController)
{
    // Has to stay first: for a null controller it throws, before the lines below dereference the
    // pointer.
    std::unique_ptr<TSetupReportBuilderBase> builder = CreateSetupReportBuilder(AController);
    auto document = std::make_unique<TSetupReportDocument>();
    const TBaseQUV* model = GetSetupReportSourceModel(*AController);
    const QDateTime changed = AController->SetupLastChanged();
    document->ReportTitle = LoadLangText(ltDataLoggerConfiguration);
    document->TemplateName = builder->GetTemplateName();
    document->DeviceDisplayName = AController->getDisplayName();
    document->VersionText = model ? VersionText(model->ID.VER) : QString();
    document->SerialNumber = model ? QString::number(model->SN) : QString();
    // Set before FooterText, which falls back to this text; both then show the same time.
    document->GeneratedAtText = dateTimeText(CurrentDateTime());
    document->CoverHeroSvgResourceName = QStringLiteral("rSVGSetupReportCoverHero");
    // A setup view that has not stamped its time yet: the report is as of now.
    document->FooterText = LoadLangText(ltGeneratedOn) + QLatin1Char(' ') +
                           (changed.isValid() ? dateTimeText(QDateTimeToDateTime(changed)) : document->GeneratedAtText);
    // Runs last, so the builder receives a document whose general texts are already filled in. The
    // model may be null here.
    builder->Build(AController, model, document.get());
    return document;
}

void ExportSetupReportToPdf(TBaseController* AController, const QString& AFileName, TSetupReportOutputMode AOutputMode)
{
    if (!AController)
        return;
    const QString name = AFileName.trimmed();
    if (name.isEmpty())
        throw ESetupReport(QStringLiteral("The PDF export requires a target file name."));
    // For a bare file name the path is ".", which exists, so mkpath succeeds without creating
    // anything.
    const QString folder = QFileInfo(name).path();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw ESetupReport(QStringLiteral("The PDF export did not create a file at \"%1\".").arg(name));
    // A controller that is not a TController has no model to report, so it ends in the same error
    // as a class without a builder.
    auto* controller = dynamic_cast<TController*>(AController);
    if (!controller)
        noBuilderFor(AController);
    const std::unique_ptr<TSetupReportDocument> document = BuildSetupReportDocument(controller);
    TSetupReportRenderer renderer;
    renderer.ExportToPdf(document.get(), name, AOutputMode);
    if (!QFileInfo::exists(name))
        throw ESetupReport(QStringLiteral("The PDF export did not create a file at \"%1\".").arg(name));
}

QString ProposedSetupReportFileName(const TController& AController)
{
    const TBaseQUV* model = GetSetupReportSourceModel(AController);
    // Without a model the serial number is 0. The time is that of this call, not the one stored in
    // a document.
    return SerialTimeFileName(QStringLiteral("SN"), model ? model->SN : 0, QString(), CurrentDateTime()) +
           QStringLiteral("_config.pdf");
}

} // namespace quv
