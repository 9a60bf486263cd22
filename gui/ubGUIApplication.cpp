/*
 * Owns the views, gives each captioned one a button in the ribbon, and switches between them.
 * initialize has to follow construction: it lets the derived class add its views, then builds the
 * switcher once from the list they filled. Button clicks and direct calls both end in
 * activateView, which runs the old view's hook, swaps the toolbars, shows the new view and runs
 * its hook. FCurrentView and FPreviousView carry the state between switches and turn null when
 * their view is deleted elsewhere.
 */
#include "gui/ubGUIApplication.h"

#include "gui/uFrameLoadingOverlay.h"
#include "gui/uRibbon.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QtDebug>

namespace quv {

namespace {
// Not owned. The destructor clears it only if it still points to that manager, so destroying an
// older manager leaves a newer registration in place.
TBaseGUIApplication* runningApplication = nullptr;
}

TBaseGUIApplication* GUIApplication()
{
    return runningApplication;
}

TBaseGUIApplication::TBaseGUIApplication(TMainWindowParts& mainWindow) : FMain(mainWindow) {}

TBaseGUIApplication::~TBaseGUIApplication()
{
    if (runningApplication == this)
        runningApplication = nullptr;
    FCurrentView = nullptr;
    FPreviousView = nullptr;
    if (FHasSwitcher && MainTab())
        MainTab()->removeGroup(ViewsCaption());
    FViewSwitcherList.clear();
    // These are plain pointers, so a view in this list must not be deleted anywhere else, or it
    // would be deleted twice.
    for (TQUVView* view : FViews)
        delete view;
    FViews.clear();
}

void TBaseGUIApplication::initialize()
{
    // Registered first, so that views can reach the manager through GUIApplication while they are
    // being created.
    runningApplication = this;
    initializeViews();
    BuildViewSwitcher();
}

QString TBaseGUIApplication::ViewsCaption() const
{
    return LoadLangText(ltViews);
}

TRibbonGroup* TBaseGUIApplication::ViewSwitcherToolbar() const
{
    return FHasSwitcher ? MainTab()->group(ViewsCaption()) : nullptr;
}

QIcon TBaseGUIApplication::loadPicture(const QString& name)
{
    const QString path = QStringLiteral(":/") + name + QStringLiteral(".svg");
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        throw std::runtime_error(QStringLiteral("no picture %1").arg(path).toStdString());
    QIcon icon;
    for (const int size : {32, 64}) {
        QPixmap pixmap(size, size);
        // A new QPixmap starts with undefined content, which would show through wherever the
        // picture paints nothing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Captioned views have to be added from initializeViews, because the switcher is built once after
// it and activateView uses the button of the matching entry. A view with an empty caption gets no
// button but is still owned and can be activated directly. If the picture fails to load, the error
// is shown and the entry keeps an empty icon.
TQUVView* TBaseGUIApplication::addView(TQUVViewRef aViewRef, const QString& aViewSwitcherCaption, const QString& aPNG)
{
    TQUVView* view = aViewRef(MainPanel(), nullptr);
    FViews.push_back(view);
    if (aViewSwitcherCaption.isEmpty())
        return view;
    TSwitcherListItem item;
    item.View = view;
    item.Caption = aViewSwitcherCaption;
    try {
        item.PNG = loadPicture(aPNG);
    } catch (const std::exception& error) {
        QuvDlg().ShowErrMsg(QStringLiteral("PNG Icon failed to load: ") + QStringLiteral("std::runtime_error")
                            + QStringLiteral(" error raised, with message : ") + QString::fromUtf8(error.what()));
    }
    FViewSwitcherList.push_back(item);
    return view;
}

void TBaseGUIApplication::BuildViewSwitcher()
{
    if (FViewSwitcherList.empty())
        return;
    TRibbonGroup* group = MainTab()->addGroup(ViewsCaption());
    group->setObjectName(QStringLiteral("FViewSwitcherToolbar"));
    FSwitcherGroup = new QActionGroup(this);
    FSwitcherGroup->setExclusive(true);
    for (std::size_t i = 0; i < FViewSwitcherList.size(); ++i) {
        TSwitcherListItem& item = FViewSwitcherList[i];
        auto* action = new QAction(item.PNG, item.Caption, MainWindow());
        action->setCheckable(true);
        // activateViewRibbonButton turns this index back into a view, so entries must keep their
        // positions in the list.
        action->setData(static_cast<int>(i));
        action->setChecked(i == 0);
        FSwitcherGroup->addAction(action);
        QObject::connect(action, &QAction::triggered, this, [this, action] { activateViewRibbonButton(action); });
        group->addAction(action, true);
        item.ToolbarBtn = action;
    }
    FHasSwitcher = true;
}

void TBaseGUIApplication::activateViewRibbonButton(QAction* sender)
{
    const int index = sender ? sender->data().toInt() : -1;
    if (index >= 0 && index < static_cast<int>(FViewSwitcherList.size()))
        activateView(FViewSwitcherList[static_cast<std::size_t>(index)].View);
}

void TBaseGUIApplication::activateView(TQUVView* aView)
{
    if (!aView)
        return;
    if (FCurrentView) {
        if (FCurrentView == aView)
            return;
        FPreviousView = FCurrentView;
        updateViewOf(FCurrentView, viewDEACTIVATE);
    } else {
        // On the first activation, or after the current view was deleted, the new view stands in
        // as its own previous one. The steps below then need no null check, and the final hide is
        // skipped.
        FPreviousView = aView;
    }
    FCurrentView = aView;
    TQUVView* previous = FPreviousView;
    TRibbonBar* ribbon = MainTab();

    previous->setUpdatesEnabled(false);
    ribbon->setUpdatesEnabled(false);
    // The switcher group sits in the same tab, so a view toolbar with this caption must not take
    // it away.
    const QString views = ViewsCaption();
    for (const TViewToolbar& bar : previous->BarManager().toolbars())
        if (bar.caption != views)
            ribbon->removeGroup(bar.caption);
    for (const TViewToolbar& bar : aView->BarManager().toolbars()) {
        if (!bar.visible)
            continue;
        TRibbonGroup* group = ribbon->addGroup(bar.caption);
        for (const TViewToolbar::Item& item : bar.items)
            group->addAction(item.action, item.large);
    }
    ribbon->setUpdatesEnabled(true);

    bool hasButton = false;
    for (const TSwitcherListItem& item : FViewSwitcherList)
        if (item.View == aView) {
            // setChecked emits toggled but not triggered, so this does not lead back into
            // activateView. The exclusive group unchecks the other buttons.
            item.ToolbarBtn->setChecked(true);
            hasButton = true;
        }
    if (TRibbonGroup* switcher = ViewSwitcherToolbar())
        switcher->setVisible(hasButton);

    aView->show();
    updateViewOf(aView, viewACTIVATE);
    previous->setUpdatesEnabled(true);
    aView->raise();
    if (previous != aView)
        previous->hide();
    // Set after programmatic switches too; a caller that wants it false has to reset it
    // afterwards.
    FViewChangedByUser = true;
}

// A view's failing hook is reported and the switch still completes, so the previous view never
// stays frozen and no exception reaches the button's slot.
void TBaseGUIApplication::updateViewOf(TQUVView* view, TUpdateView kind)
{
    QString error;
    try {
        view->updateView(kind);
        return;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    qWarning().noquote() << view->objectName() << "could not be updated:" << error;
    showStatus(0, error);
}

// Works as a toggle: after A and then B it returns to A, and B becomes the previous view for the
// next call. With no previous view, activateView gets null and does nothing.
void TBaseGUIApplication::activatePreviousView()
{
    activateView(FPreviousView);
}

QWidget* TBaseGUIApplication::addStatusBar()
{
    auto* panel = new QWidget(StatusBar());
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    StatusBar()->addPermanentWidget(panel);
    return panel;
}

TFrameLoadingOverlay* TBaseGUIApplication::SpawnLoadingOverlay(QWidget* AParent)
{
    auto* overlay = new TFrameLoadingOverlay(AParent);
    overlay->raise();
    return overlay;
}

// Nulls the caller's pointer, so a second call with the same variable returns at once.
void TBaseGUIApplication::DespawnLoadingOverlay(TFrameLoadingOverlay*& AOverlay)
{
    if (!AOverlay)
        return;
    AOverlay->hide();
    delete AOverlay;
    AOverlay = nullptr;
}

void TBaseGUIApplication::moveRibbonToolGroup(const QString& aBarCaption, int aPos)
{
    MainTab()->moveGroup(aBarCaption, aPos);
}

void TBaseGUIApplication::showStatus(int aIdx, const QString& aText)
{
    QStatusBar* bar = StatusBar();
    if (!bar)
        return;
    if (aIdx == 0) {
        bar->showMessage(aText);
        return;
    }
    if (!FSecondStatusField) {
        FSecondStatusField = new QLabel(bar);
        FSecondStatusField->setObjectName(QStringLiteral("lblStatusField2"));
        // Permanent widgets are not covered by the text of showMessage, so both fields can be read
        // together.
        bar->insertPermanentWidget(0, FSecondStatusField);
    }
    FSecondStatusField->setText(aText);
}

void TBaseGUIApplication::showWorkInProgressDialog()
{
    QuvDlg().ShowWrnMsg(LoadLangText(ltTheSelectedFunctionalityIsPlanned));
}

void TBaseGUIApplication::viewFAQ()
{
    FMain.showHelpPage();
}

} // namespace quv
