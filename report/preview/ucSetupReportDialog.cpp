/*
 * Runs the report export as one command: ask for a file name, write the PDF, then show the outcome
 * in a message box. ExportSetupReportWithDialog fills a TConfigFileDialog and hands it to the
 * chooser, which must return an empty name for a cancel. A std::exception raised in any of these
 * steps ends in the warning box.
 */
#include "report/preview/ucSetupReportDialog.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDlg.h"
#include "report/ucSetupReportExportService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <exception>

namespace quv {

namespace {

// Without an owner, the first main window among the top-level widgets becomes the parent; if there
// is none, the dialog has no parent.
QWidget* dialogOwner(QWidget* owner)
{
    if (owner)
        return owner->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

} // namespace

QString ChooseReportFile(const TConfigFileDialog& dialog, QWidget* owner)
{
    QFileDialog box(dialogOwner(owner), dialog.title, dialog.initialDir, dialog.filter);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the suffix itself, so its overwrite question sees the real name.
    box.setDefaultSuffix(dialog.defaultExt.mid(1));
    box.selectFile(dialog.proposedName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    return box.selectedFiles().constFirst();
}

void ExportSetupReportWithDialog(TBaseController* AController, QWidget* AOwner, const TReportFileChooser& AChoose)
{
    if (!AController)
        return;
    // Null for another controller type: the proposed name is then empty, but the export is still
    // offered.
    const auto* controller = dynamic_cast<const TController*>(AController);
    try {
        TConfigFileDialog dialog;
        dialog.title = LoadLangText(ltPleaseChooseANameAnd);
        dialog.filter = QStringLiteral("QUV logger configuration files (*.pdf)");
        dialog.defaultExt = QStringLiteral(".pdf");
        dialog.initialDir = GetLoggerConfigFolder();
        dialog.proposedName = controller ? ProposedSetupReportFileName(*controller) : QString();
        QString name = AChoose(dialog, AOwner).trimmed();
        if (name.isEmpty())
            return;
        // Covers choosers that add no suffix: "setup" becomes "setup.pdf", while "setup.v2"
        // already counts as having one.
        if (QFileInfo(name).suffix().isEmpty())
            name += dialog.defaultExt;
        ExportSetupReportToPdf(AController, name, sromExport);
        QuvDlg().ShowMsg(LoadLangText(ltTheFileWasExportedTo) + QLatin1Char(' ') + name, mtInformation);
    } catch (const std::exception& e) {
        QuvDlg().ShowMsg(QString::fromStdString(e.what()), mtWarning);
    }
}

} // namespace quv
