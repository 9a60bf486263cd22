/*
 * Builds the tile of one logger and keeps it in step with its controller. The body hands its
 * clicks to FrameClick and FrameDoubleClick, which change the selection or start the setup order,
 * while the labels and icons on it let the mouse through. Progress enters at orderProgress and
 * goes straight to showProgress, or waits in FUnshown until showEvent replays it. The start of an
 * order disables the body and covers the status lines with the progress panel; its end takes the
 * panel away and runs updateView, which refills the texts, sets the enabled state and passes the
 * refresh on to the surrounding view.
 */
#include "gui/uFrameDatalogger.h"

#include "gui/ubGUIApplication.h"
#include "gui/ubViewDataloggers.h"
#include "core/uLangText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace quv {

namespace {

constexpr int kTileWidth = 420;
constexpr int kTileHeight = 152;

// Draws the selection mark in code. The 19-pixel box starts at 1.5 and ends at 20.5; half of the
// 1.6 pen adds 0.8 on each side, so the outline runs from 0.7 to 21.3 and is not cut off by the
// 22-pixel pixmap.
QPixmap checkMark(bool checked)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0x1E, 0x6F, 0xC8);
    painter.setPen(QPen(checked ? accent : QColor(0x90, 0x90, 0x90), 1.6));
    painter.setBrush(checked ? accent : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 4, 4);
    if (checked) {
        painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(6, 11.5);
        tick.lineTo(9.5, 15);
        tick.lineTo(16, 7.5);
        painter.drawPath(tick);
    }
    return pixmap;
}

// Plain text keeps a name that contains markup characters from being rendered as markup. The mouse
// attribute lets presses reach the body underneath, so clicks on a label arrive in body
// coordinates like those beside it.
QLabel* plainLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Lets the mouse through as plainLabel does, but leaves the rich text format that the
// TFormattedLabel constructor has set, which the bold markers need.
TFormattedLabel* statusLine(QWidget* parent, const QString& name)
{
    auto* label = new TFormattedLabel(parent);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    // The Disabled group is set as well, since enableFrame disables the body and the label would
    // otherwise turn to the palette's grey.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, color);
    label->setPalette(palette);
}

struct TRecordStatusLook {
    const TLangRes* text;
    std::uint32_t color; // $BBGGRR
};

// Indexed by FRecordStatus, so the order of the rows must match the states 0 to 3. The null text
// in row 0 means that nothing is shown. The colours have blue first: 0x489030 is red 0x30, green
// 0x90, blue 0x48.
const TRecordStatusLook kRecordStatus[] = {
    {nullptr, 0},
    {&ltRecording_281, 0x489030},
    {&ltInactive_282, 0x727272},
    {&ltArmed, 0x03AEED},
};

} // namespace

// ---------------------------------------------------------------------------------------------

QString FormattedTextToHtml(const QString& text)
{
    // Escaping leaves square brackets alone, so the markers survive it: "[B]a<b[/B]" first becomes
    // "[B]a&lt;b[/B]" and then "<b>a&lt;b</b>". In the opposite order the new tags would be
    // escaped too and appear as text.
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("[B]"), QStringLiteral("<b>"));
    html.replace(QStringLiteral("[/B]"), QStringLiteral("</b>"));
    return html;
}

TFormattedLabel::TFormattedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
}

void TFormattedLabel::setFormattedText(const QString& text)
{
    // Kept separately because QLabel's own text is the converted HTML from here on.
    FText = text;
    setText(FormattedTextToHtml(text));
}

TTileBody::TTileBody(QWidget* parent) : QFrame(parent) {}

void TTileBody::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void TTileBody::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts when the left button went down on the body and comes up inside it; dragging
    // out before the release cancels it. FPressed is cleared before the handler runs, so each
    // press yields at most one click.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click && onClick)
        onClick(event->position().toPoint());
    QFrame::mouseReleaseEvent(event);
}

// Qt sends press, release, double click, release. The first release has therefore already called
// onClick by the time onDoubleClick runs, and the handlers must cope with both.
void TTileBody::mouseDoubleClickEvent(QMouseEvent* event)
{
    FPressed = false; // the release that follows is no click of its own
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(event->position().toPoint());
    QFrame::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------------------------

TFrameDatalogger::TFrameDatalogger(QWidget* AOwner, TBaseController* InController) : TQUVFrame(AOwner, InController)
{
    setObjectName(QStringLiteral("frmLoggerFrame_"));
    buildParts();
}

void TFrameDatalogger::buildParts()
{
    setFixedSize(kTileWidth, kTileHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    pnlShadowWrapper = new TTileBody(this);
    pnlShadowWrapper->setObjectName(QStringLiteral("pnlShadowWrapper"));
    pnlShadowWrapper->setStyleSheet(QStringLiteral(
        "#pnlShadowWrapper { background: #ffffff; border: 1px solid #c9ced6; border-radius: 6px; }"
        "#pnlShadowWrapper:disabled { background: #f3f4f6; }"));
    pnlShadowWrapper->onClick = [this](QPoint pos) { FrameClick(pos); };
    pnlShadowWrapper->onDoubleClick = [this](QPoint pos) { FrameDoubleClick(pos); };
    outer->addWidget(pnlShadowWrapper);

    auto* row = new QHBoxLayout(pnlShadowWrapper);
    // There is no left margin so that the mark column begins at the body's left edge. FrameClick
    // compares pos.x() with kMarkColumnWidth, and a shift here would move the visible column away
    // from the area that reacts.
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(0);

    // Left: the number and the selection mark, exactly the mark column wide.
    auto* markColumn = new QWidget(pnlShadowWrapper);
    markColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
    markColumn->setFixedWidth(kMarkColumnWidth);
    auto* markLayout = new QVBoxLayout(markColumn);
    markLayout->setContentsMargins(0, 0, 0, 0);
    lblId = plainLabel(markColumn, QStringLiteral("lblId"));
    lblId->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont idFont = lblId->font();
    idFont.setPointSizeF(idFont.pointSizeF() * 2.2);
    idFont.setBold(true);
    lblId->setFont(idFont);
    setTextColor(lblId, QColor(0x55, 0x5B, 0x66));
    imgChkBox = plainLabel(markColumn, QStringLiteral("imgChkBox"));
    imgChkBox->setPixmap(checkMark(false));
    imgChkBoxChecked = plainLabel(markColumn, QStringLiteral("imgChkBoxChecked"));
    imgChkBoxChecked->setPixmap(checkMark(true));
    // Both marks sit in the same layout and at most one is shown. A hidden widget takes no room
    // there, so they replace each other in place.
    imgChkBoxChecked->hide();
    markLayout->addWidget(lblId);
    markLayout->addWidget(imgChkBox, 0, Qt::AlignHCenter);
    markLayout->addWidget(imgChkBoxChecked, 0, Qt::AlignHCenter);
    markLayout->addStretch();
    row->addWidget(markColumn);

    // Middle: the texts.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* top = new QHBoxLayout;
    lblSN = plainLabel(pnlShadowWrapper, QStringLiteral("lblSN"));
    lblRecordStatus = plainLabel(pnlShadowWrapper, QStringLiteral("lblRecordStatus"));
    QFont statusFont = lblRecordStatus->font();
    statusFont.setBold(true);
    lblRecordStatus->setFont(statusFont);
    lblRecordStatus->hide();
    top->addWidget(lblSN);
    top->addStretch();
    top->addWidget(lblRecordStatus);
    texts->addLayout(top);
    lblDeviceModel = plainLabel(pnlShadowWrapper, QStringLiteral("lblDeviceModel"));
    setTextColor(lblDeviceModel, QColor(0x6B, 0x72, 0x80));
    texts->addWidget(lblDeviceModel);
    lblMainLine = plainLabel(pnlShadowWrapper, QStringLiteral("lblMainLine"));
    QFont mainFont = lblMainLine->font();
    mainFont.setPointSizeF(mainFont.pointSizeF() * 1.2);
    mainFont.setBold(true);
    lblMainLine->setFont(mainFont);
    texts->addWidget(lblMainLine);
    lblStatusLine1 = statusLine(pnlShadowWrapper, QStringLiteral("lblStatusLine1"));
    lblStatusLine2 = statusLine(pnlShadowWrapper, QStringLiteral("lblStatusLine2"));
    lblStatusLine3 = statusLine(pnlShadowWrapper, QStringLiteral("lblStatusLine3"));
    lblStatusLine4 = statusLine(pnlShadowWrapper, QStringLiteral("lblStatusLine4"));
    for (QLabel* line : {lblStatusLine1, lblStatusLine2, lblStatusLine3, lblStatusLine4})
        texts->addWidget(line);

    // The progress panel lies over the body, not in it: the body is disabled while an order runs,
    // and Cancel must stay usable.
    pnlProgressWrapper = new QWidget(this);
    pnlProgressWrapper->setObjectName(QStringLiteral("pnlProgressWrapper"));
    // Works out to x 99, y 106, width 287 and height 34: the panel starts right of the mark column
    // and leaves 34 pixels free at the right edge. Fixed coordinates are enough because the tile
    // itself has a fixed size.
    pnlProgressWrapper->setGeometry(kMarkColumnWidth, kTileHeight - 46, kTileWidth - kMarkColumnWidth - 34, 34);
    auto* progress = new QHBoxLayout(pnlProgressWrapper);
    progress->setContentsMargins(0, 0, 0, 0);
    pbarProgress = new QProgressBar(pnlProgressWrapper);
    pbarProgress->setObjectName(QStringLiteral("pbarProgress"));
    btnCancel = new QPushButton(LoadLangText(ltCancel_594), pnlProgressWrapper);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    progress->addWidget(pbarProgress, 1);
    progress->addWidget(btnCancel);
    pnlProgressWrapper->hide();
    texts->addStretch();
    row->addLayout(texts, 1);

    // Right: the update alert and the family's icons.
    FIconColumn = new QVBoxLayout;
    FIconColumn->setContentsMargins(6, 0, 0, 0);
    imgUpdateAlert = addIcon(QStringLiteral("imgUpdateAlert"),
                             style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    FIconColumn->addStretch();
    row->addLayout(FIconColumn);
}

// Adds icons from top to bottom in the order of the calls. The first call finds the column empty
// and inserts at 0; once the stretch is there, a column of one icon and the stretch has count 2,
// so the next icon goes in at 1. The count test comes first because an empty column has no last
// item to ask.
QLabel* TFrameDatalogger::addIcon(const QString& name, const QPixmap& picture)
{
    auto* icon = plainLabel(pnlShadowWrapper, name);
    icon->setPixmap(picture);
    icon->hide();
    // Above the stretch that keeps the icons at the top.
    const int at = FIconColumn->count() > 0 && FIconColumn->itemAt(FIconColumn->count() - 1)->spacerItem()
        ? FIconColumn->count() - 1
        : FIconColumn->count();
    FIconColumn->insertWidget(at, icon, 0, Qt::AlignTop | Qt::AlignHCenter);
    return icon;
}

void TFrameDatalogger::initialize()
{
    TQUVFrame::initialize();
    setLabelsForController();
}

// Null when the frame has no controller or one of another type; callers must test the result.
TController* TFrameDatalogger::QuvController() const
{
    return dynamic_cast<TController*>(FController);
}

void TFrameDatalogger::setLabelsForController()
{
    const TController* controller = QuvController();
    if (!controller)
        return;
    lblSN->setText(LoadLangText(ltSN_410) + QStringLiteral(": ") + QString::number(controller->QuvPort().id_sn));
    lblDeviceModel->setText(controller->getDisplayName());
}

void TFrameDatalogger::setGuiId(int aId)
{
    lblId->setText(QString::number(aId));
}

void TFrameDatalogger::setRecordStatus(int state)
{
    // Values outside 1 to 3 fall back to 0, which keeps the table index valid: a state of 7 hides
    // the label.
    FRecordStatus = (state >= 1 && state <= 3) ? state : 0;
    const TRecordStatusLook& look = kRecordStatus[FRecordStatus];
    if (!look.text) {
        lblRecordStatus->clear();
        lblRecordStatus->hide();
        return;
    }
    lblRecordStatus->setText(LoadLangText(*look.text));
    setTextColor(lblRecordStatus, ColorFromTColor(look.color));
    lblRecordStatus->show();
}

bool TFrameDatalogger::isProgressShown() const
{
    // Asks for the panel's own hidden flag, not isVisible(), which would also be false whenever
    // the tile or its window is not on screen.
    return !pnlProgressWrapper->isHidden();
}

void TFrameDatalogger::clearStatusLines()
{
    for (TFormattedLabel* line : {lblStatusLine1, lblStatusLine2, lblStatusLine3, lblStatusLine4})
        line->setFormattedText(QString());
}

void TFrameDatalogger::setStatusLinesVisible(bool visible)
{
    for (TFormattedLabel* line : {lblStatusLine1, lblStatusLine2, lblStatusLine3, lblStatusLine4})
        line->setVisible(visible);
}

void TFrameDatalogger::hideProgress()
{
    pnlProgressWrapper->hide();
    setStatusLinesVisible(true);
}

// Takes the nearest enclosing view among the parents and falls back to the application's view for
// a tile that is not inside one. The result can be null.
TBaseViewDataloggers* TFrameDatalogger::dataloggersView() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* view = dynamic_cast<TBaseViewDataloggers*>(w))
            return view;
    TBaseGUIApplication* app = GUIApplication();
    return app ? app->BaseDataloggersView() : nullptr;
}

void TFrameDatalogger::refreshDataloggersView()
{
    if (TBaseViewDataloggers* view = dataloggersView())
        view->updateView(viewUPDATE);
}

void TFrameDatalogger::updateView(TUpdateView view)
{
    TController* controller = QuvController();
    if (!controller)
        return;
    switch (view) {
    case viewACTIVATE:
        setLabelsForController();
        updateStatusLines();
        break;
    case viewDEACTIVATE:
        // Only the second line is replaced; the other status lines keep their last texts until
        // updateStatusLines clears them.
        lblStatusLine2->setFormattedText(LoadLangText(ltNoActivePort));
        setRecordStatus(0);
        break;
    case viewUPDATE:
        hideProgress();
        updateStatusLines();
        break;
    case viewCUSTOM:
        break;
    }
    // Reached for every kind of update, including viewCUSTOM, which leaves the texts alone. The
    // tile becomes usable only with an active port, so viewACTIVATE by itself does not enable it.
    enableFrame(view != viewDEACTIVATE && controller->ActivePort());
    refreshDataloggersView();
}

void TFrameDatalogger::updateStatusLines()
{
    const TController* controller = QuvController();
    if (!controller)
        return;
    clearStatusLines();
    imgUpdateAlert->setVisible(controller->hasUpdateAlert());
    lblMainLine->setText(controller->getDeviceName());
    lblStatusLine4->setFormattedText(portStatusLine());
}

QString TFrameDatalogger::portStatusLine() const
{
    const TController* controller = QuvController();
    return QStringLiteral("[B]") + LoadLangText(ltCOMPort) + QStringLiteral(":[/B] ")
        + (controller ? controller->QuvPort().comport : QString());
}

// Disables the body rather than the whole tile, because the progress panel is a child of the tile
// and its Cancel button would be disabled with it. The record status is hidden but remembered in
// FRecordStatus, so enabling the tile brings it back.
void TFrameDatalogger::enableFrame(bool aEnabled)
{
    const TController* controller = QuvController();
    lblRecordStatus->setVisible(aEnabled && FRecordStatus != 0);
    pnlShadowWrapper->setEnabled(aEnabled);
    const bool selected = controller && controller->Selected();
    imgChkBox->setVisible(aEnabled && !selected);
    imgChkBoxChecked->setVisible(aEnabled && selected);
    // The cursor is more than decoration: takesClicks reads it to decide whether the tile reacts.
    pnlShadowWrapper->setCursor(aEnabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

// A tile that shows the "no" cursor, or its progress, ignores clicks.
bool TFrameDatalogger::takesClicks() const
{
    return pnlShadowWrapper->cursor().shape() != Qt::ForbiddenCursor && !isProgressShown();
}

void TFrameDatalogger::FrameClick(QPoint pos)
{
    TController* controller = QuvController();
    if (!controller || !takesClicks())
        return;
    // With a column width of 99, x = 98 toggles this logger and leaves the others as they are,
    // while x = 99 deselects the others and selects this one, even if it was selected before.
    if (pos.x() < kMarkColumnWidth) {
        controller->setSelected(!controller->Selected());
    } else {
        if (TBaseViewDataloggers* view = dataloggersView())
            view->deselectOtherDataloggers(controller->ControllerID());
        controller->setSelected(true);
    }
    // Swaps the mark pictures by way of enableFrame and lets the view follow the new selection.
    updateView(viewUPDATE);
}

void TFrameDatalogger::FrameDoubleClick(QPoint pos)
{
    TController* controller = QuvController();
    if (!controller || !takesClicks())
        return;
    // In the mark column the first click of the pair has already toggled the mark, and setup is
    // not opened from there.
    if (pos.x() < kMarkColumnWidth)
        return;
    TBaseViewDataloggers* view = dataloggersView();
    if (!view)
        return;
    // Failing to start the order is reported in the status display, so the exception does not
    // travel on through Qt's event handling.
    try {
        controller->startOrder(orderSetup, view->Handle());
    } catch (const std::exception& error) {
        if (GUIApplication())
            GUIApplication()->showStatus(0, QString::fromUtf8(error.what()));
    }
}

void TFrameDatalogger::btnCancelClick()
{
    if (TController* controller = QuvController())
        controller->cancelOrder();
    // Blocks a second request while the order winds down. The panel stays up until the order
    // reports its end, and the next pkStarted enables the button again.
    btnCancel->setEnabled(false);
    FProgressText = LoadLangText(ltCanceling_427);
    applyProgressFormat();
}

void TFrameDatalogger::applyProgressFormat()
{
    // A marquee bar has no percentage to show.
    pbarProgress->setTextVisible(true);
    // Qt replaces %p with the percentage, so at position 50 of 200 the bar shows the text followed
    // by 25%.
    pbarProgress->setFormat(FMarquee ? FProgressText : FProgressText + QStringLiteral("  %p%"));
}

bool TFrameDatalogger::outOfSight() const
{
    const QWidget* shell = window();
    // True only if the window is shown and the tile in it is not. A tile that is its own window,
    // or whose window is not shown yet, takes its progress directly.
    return shell != this && shell->isVisible() && !isVisible();
}

// An order's end brings the whole tile up to date, so what came before it need not be shown; of
// the positions and texts only the latest counts.
void TFrameDatalogger::noteProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value)
{
    if (kind == pkDone || kind == pkFailed)
        FUnshown.clear();
    // Dropping the older note of the same kind keeps the list short however long an order runs.
    // Started, maximum 200, position 10, text, position 50 leaves started, maximum 200, text,
    // position 50. A text note carries no text; showProgress fetches that when the note is
    // replayed.
    if (kind == pkPosition || kind == pkText)
        std::erase_if(FUnshown, [kind](const TProgressNote& note) { return note.kind == kind; });
    FUnshown.push_back({order, kind, value});
}

void TFrameDatalogger::showEvent(QShowEvent* event)
{
    TQUVFrame::showEvent(event);
    // The list is emptied before the replay starts, so a note added meanwhile goes into a fresh
    // list and cannot disturb this loop.
    for (const TProgressNote& note : std::exchange(FUnshown, {}))
        showProgress(note.order, note.kind, note.value);
}

void TFrameDatalogger::orderProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value)
{
    if (outOfSight())
        noteProgress(order, kind, value);
    else
        showProgress(order, kind, value);
}

void TFrameDatalogger::showProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value)
{
    TController* controller = QuvController();
    if (!controller)
        return;
    switch (kind) {
    case pkStarted:
        btnCancel->setEnabled(true);
        // These two orders run without a Cancel button.
        btnCancel->setVisible(order != orderReadInitialInfo && order != orderFormatMultiple);
        FProgressText = LoadLangText(ltExecuting);
        // A start value of 0 means that the length is not known. The range 0 to 0 makes
        // QProgressBar show a busy indicator, until a pkMaximum supplies a real range.
        FMarquee = value == 0;
        pbarProgress->setRange(0, FMarquee ? 0 : value);
        pbarProgress->setValue(0);
        applyProgressFormat();
        clearStatusLines();
        setStatusLinesVisible(false);
        pnlProgressWrapper->show();
        // The panel overlaps its sibling, the body, and has to be on top to be seen and clicked.
        pnlProgressWrapper->raise();
        // Disabled for the order's duration; the port is still there, so no port text.
        enableFrame(false);
        refreshDataloggersView();
        break;
    case pkMaximum:
        FMarquee = false;
        pbarProgress->setRange(0, value);
        pbarProgress->setValue(0);
        applyProgressFormat();
        break;
    case pkPosition:
        // QProgressBar ignores a value beyond its range, so an overshoot is cut to the maximum:
        // 104 of 100 fills the bar instead of leaving it at its previous position.
        pbarProgress->setValue(std::min<int>(value, pbarProgress->maximum()));
        break;
    case pkText: {
        // The hand-off holds a text only once; a second notice finds it taken.
        const QString text = controller->ThreadText();
        if (!text.isEmpty()) {
            FProgressText = text;
            applyProgressFormat();
        }
        break;
    }
    case pkDone:
    case pkFailed:
        // A failure also ends the progress: its completion may go to a window that does not
        // refresh the tile, which would otherwise stay disabled.
        if (!FMarquee && kind == pkDone) {
            pbarProgress->setValue(pbarProgress->maximum());
            // Draws the full bar at once. A normal update would wait for the event loop, and by
            // then the panel is hidden.
            pbarProgress->repaint();
        }
        // Has to be done here because viewACTIVATE, unlike viewUPDATE, does not hide the panel,
        // and takesClicks refuses clicks while it is shown. The updateView call then lifts the
        // disabling done at the start, provided the port is active.
        hideProgress();
        updateView(viewACTIVATE);
        break;
    }
}

} // namespace quv
