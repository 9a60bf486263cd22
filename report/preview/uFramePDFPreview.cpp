/*
 * Exports the setup report to a temporary PDF and shows it in a Qt PDF view with zoom and drag
 * scrolling. Activating or updating the view runs GeneratePreview, which drops the old preview,
 * creates a file in a private folder, lets the export fill it and loads it. A label laid over the
 * viewer carries the state text until the load succeeds, and again after a failure.
 * FPreviewFileName names the file that ClearPreview has to delete.
 */
#include "report/preview/uFramePDFPreview.h"

#include "control/ubController.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportExportService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace quv {

namespace {

// A step in multiplies by 1.25 and a step out divides by it, so 100 % goes to 125 % and back.
// setZoomFactor holds the result between 10 % and 800 %.
constexpr double kZoomStep = 1.25;
constexpr double kZoomMin = 0.1;
constexpr double kZoomMax = 8.0;

QString notAvailableText()
{
    return QStringLiteral("The PDF preview is not available.");
}

// Creates one level of the preview folder owner-only and makes sure it is ours: the shared
// temporary folder lets anyone create names in it first.
void ensurePrivateFolder(const QString& path)
{
    const QFileInfo before(path);
    // mkdir also fails when another process made the folder in the meantime, so existence is
    // tested again before giving up.
    if (!before.exists() && !QDir().mkdir(path) && !QFileInfo::exists(path))
        throw ESetupReport(QStringLiteral("The preview folder \"%1\" cannot be created.").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Read afresh, since the first QFileInfo may have cached the state from before the folder was
    // made and its permissions were set.
    const QFileInfo info(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    // A symbolic link is refused because it may lead elsewhere, and one group or other bit left
    // over, as in mode 0750, is enough to fail.
    bool ours = info.isDir() && !info.isSymLink() && (info.permissions() & others) == 0;
#if defined(Q_OS_UNIX)
    ours = ours && info.ownerId() == ::getuid();
#endif
    if (!ours)
        throw ESetupReport(QStringLiteral("The preview folder \"%1\" is not private to this user.").arg(path));
}

} // namespace

TFramePDFPreview::TFramePDFPreview(QWidget* AOwner, TBaseController* InController) : TQUVFrame(AOwner, InController)
{
    setObjectName(QStringLiteral("FramePDFPreview"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);

    FDocument = new QPdfDocument(this);
    FViewer = new QPdfView(this);
    FViewer->setFrameShape(QFrame::NoFrame);
    FViewer->setPageMode(QPdfView::PageMode::MultiPage);
    FViewer->setContextMenuPolicy(Qt::PreventContextMenu);
    FViewer->setDocument(FDocument);
    // Mouse events of a scroll area arrive at its viewport, so the hand tool has to filter them
    // there.
    FViewer->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FViewer);

    // Kept out of the layout so that it can cover the viewer; ShowState and resizeEvent give it
    // its size.
    FPreviewState = new QLabel(this);
    FPreviewState->setAlignment(Qt::AlignCenter);
    FPreviewState->setWordWrap(true);
    FPreviewState->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPreviewState->setStyleSheet(QStringLiteral("color: white; background: rgb(128, 128, 128);"));
    ZoomTo100Percent();
    ShowState(notAvailableText());
}

TFramePDFPreview::~TFramePDFPreview()
{
    ClearPreview();
}

void TFramePDFPreview::updateView(TUpdateView view)
{
    TQUVFrame::updateView(view);
    // Other view changes start no export and leave the loaded preview as it is.
    if (view == viewACTIVATE || view == viewUPDATE)
        GeneratePreview();
}

QString TFramePDFPreview::PreviewFolder()
{
    QString folder = QDir::tempPath();
#if defined(Q_OS_UNIX)
    folder += QStringLiteral("/Quvora-%1").arg(::getuid());
#else
    folder += QStringLiteral("/Quvora");
#endif
    // The outer folder is made and checked first, as mkdir creates one level at a time. On Unix
    // its name carries the user id, so users who share a temporary folder get one each: user 1000
    // has "Quvora-1000".
    ensurePrivateFolder(folder);
    folder += QStringLiteral("/SetupPreview");
    ensurePrivateFolder(folder);
    return folder;
}

void TFramePDFPreview::GeneratePreview()
{
    ClearPreview();
    auto* controller = dynamic_cast<TController*>(FController);
    if (!controller) {
        ShowState(notAvailableText());
        return;
    }
    ShowState(QStringLiteral("Generating PDF preview..."));
    QString name;
    try {
        // Made exclusively under a random name, then written over by the export.
        QTemporaryFile file(PreviewFolder() + QStringLiteral("/XXXXXXXX.pdf"));
        // The file must outlive this object, which goes at the end of the try block; ClearPreview
        // or the handler below deletes it.
        file.setAutoRemove(false);
        if (!file.open())
            throw ESetupReport(QStringLiteral("The preview file cannot be created: %1").arg(file.errorString()));
        // Only after open does fileName give the real name in place of the X pattern.
        name = file.fileName();
        file.close();
        ExportSetupReportToPdf(controller, name, sromPreview);
        if (FDocument->load(name) != QPdfDocument::Error::None || FDocument->status() != QPdfDocument::Status::Ready)
            throw ESetupReport(QStringLiteral("The preview file \"%1\" cannot be shown.").arg(name));
        FPreviewFileName = name;
        ZoomTo100Percent();
        HideState();
        FHandTool = true;
        FViewer->viewport()->setCursor(Qt::OpenHandCursor);
    } catch (const std::exception& e) {
        // Closed before the file is removed, as some systems do not delete an open file.
        // FPreviewFileName is set only after a successful load, so a file that failed earlier is
        // removed by its local name, which is empty when no file was made.
        FDocument->close();
        if (!name.isEmpty())
            QFile::remove(name);
        ClearPreview();
        ShowState(QStringLiteral("Unable to generate the PDF preview.\r\n") + QString::fromStdString(e.what()));
    }
}

void TFramePDFPreview::ClearPreview()
{
    FDocument->close();
    if (!FPreviewFileName.isEmpty())
        QFile::remove(FPreviewFileName);
    FPreviewFileName.clear();
}

void TFramePDFPreview::ShowState(const QString& text)
{
    FPreviewState->setText(text);
    FPreviewState->setGeometry(rect());
    FPreviewState->setVisible(true);
    FPreviewState->raise();
}

void TFramePDFPreview::HideState()
{
    FPreviewState->setVisible(false);
}

QString TFramePDFPreview::StateText() const
{
    return FPreviewState->text();
}

bool TFramePDFPreview::StateVisible() const
{
    // isHidden asks for the label's own state; isVisible would also be false while the frame
    // itself is not shown.
    return !FPreviewState->isHidden();
}

void TFramePDFPreview::resizeEvent(QResizeEvent* event)
{
    TQUVFrame::resizeEvent(event);
    FPreviewState->setGeometry(rect());
}

// --- zoom and hand tool ---------------------------------------------------------------------

double TFramePDFPreview::currentZoom() const
{
    if (FViewer->zoomMode() == QPdfView::ZoomMode::Custom || FDocument->pageCount() == 0)
        return FViewer->zoomFactor();
    // A fit mode leaves the factor as it was: take the one the fit gives.
    const QSizeF page = FDocument->pagePointSize(0) * (FViewer->logicalDpiX() / 72.0);
    const QSize view = FViewer->viewport()->size();
    if (page.isEmpty())
        return 1.0;
    // A 595 x 842 point page at 96 dpi is about 793 x 1123 pixels. In a viewport of 1190 x 842,
    // fit to width gives 1.5, while fit in view takes the smaller of 1.5 and 0.75.
    const double byWidth = view.width() / page.width();
    return FViewer->zoomMode() == QPdfView::ZoomMode::FitToWidth ? byWidth
                                                                 : std::min(byWidth, view.height() / page.height());
}

void TFramePDFPreview::setZoomFactor(double factor)
{
    // The factor takes effect only in custom mode, so a fit mode is left first.
    FViewer->setZoomMode(QPdfView::ZoomMode::Custom);
    FViewer->setZoomFactor(std::clamp(factor, kZoomMin, kZoomMax));
}

void TFramePDFPreview::ZoomIn()
{
    // currentZoom is worked out while a fit mode is still on, so a step in from a fit of 1.5 gives
    // 1.875.
    if (FDocument->status() == QPdfDocument::Status::Ready)
        setZoomFactor(currentZoom() * kZoomStep);
}

void TFramePDFPreview::ZoomOut()
{
    if (FDocument->status() == QPdfDocument::Status::Ready)
        setZoomFactor(currentZoom() / kZoomStep);
}

void TFramePDFPreview::ZoomTo100Percent()
{
    setZoomFactor(1.0);
}

void TFramePDFPreview::ZoomToFitWidth()
{
    FViewer->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void TFramePDFPreview::ZoomToFitHeight()
{
    // FitInView shows the whole page, so a wide page is bounded by its width.
    FViewer->setZoomMode(QPdfView::ZoomMode::FitInView);
}

void TFramePDFPreview::HandToolToggle()
{
    FHandTool = !FHandTool;
    FViewer->viewport()->setCursor(FHandTool ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

bool TFramePDFPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FViewer->viewport() || !FHandTool)
        return TQUVFrame::eventFilter(watched, event);
    // Valid only for mouse events; the pointer is not used until the switch has picked one.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        FDragging = true;
        FDragStart = mouse->position().toPoint();
        // Moves are measured from the press, not from the previous move, so a bar stopped at its
        // end adds no drift.
        FScrollStart = QPoint(FViewer->horizontalScrollBar()->value(), FViewer->verticalScrollBar()->value());
        FViewer->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        if (!FDragging)
            break;
        {
            // The page follows the pointer, so the bars run the other way: with the bar at 500, a
            // drag from y 200 to 150 gives a delta of -50 and sets it to 550.
            const QPoint delta = mouse->position().toPoint() - FDragStart;
            FViewer->horizontalScrollBar()->setValue(FScrollStart.x() - delta.x());
            FViewer->verticalScrollBar()->setValue(FScrollStart.y() - delta.y());
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!FDragging)
            break;
        FDragging = false;
        FViewer->viewport()->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        break;
    }
    return TQUVFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

QObject* createPDFPreviewFrame(QObject* owner, TController& controller)
{
    // An owner that is no widget becomes null here.
    return createFrame<TFramePDFPreview>(qobject_cast<QWidget*>(owner), &controller);
}

void RegisterPDFPreviewFrame()
{
    // A hook that is already set stays, so a repeated call changes nothing.
    if (!ControlHooks().pdfPreviewFrame)
        ControlHooks().pdfPreviewFrame = &createPDFPreviewFrame;
}

} // namespace quv
