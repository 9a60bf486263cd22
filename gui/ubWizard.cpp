/*
 * Runs a modal dialog over a stack of pages. The ShowModal calls for a controller fill its work
 * copy and then ask setValues; only if that agrees does the dialog open, and its first show event
 * picks the starting page. Back and Next go through pageChanging, showPage and pageChanged, while
 * Finish asks pageChanging and then closes with the result of ApplyWizzard. FPages and the stacked
 * widget share their indexes, so pages have to be added through addPage.
 */
#include "gui/ubWizard.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ubSections.h"
#include "core/ucQuvDateTime.h"
#include "gui/ubFrame.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace quv {

TBaseWizard::TBaseWizard(QWidget* AOwner, TBaseController* InController)
    : QDialog(AOwner), FController(InController)
{
    setObjectName(QStringLiteral("BaseWizard"));
    setModal(true);
    // Runs before any derived constructor body, so the stack and the buttons exist when a wizard
    // adds its pages.
    buildParts();
}

TBaseWizard::~TBaseWizard() = default;

void TBaseWizard::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* headerLayout = new QVBoxLayout(header);
    lblHeaderTitle = new QLabel(header);
    lblHeaderTitle->setObjectName(QStringLiteral("lblHeaderTitle"));
    QFont titleFont = lblHeaderTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lblHeaderTitle->setFont(titleFont);
    lblHeaderDescription = new QLabel(header);
    lblHeaderDescription->setObjectName(QStringLiteral("lblHeaderDescription"));
    lblHeaderDescription->setWordWrap(true);
    headerLayout->addWidget(lblHeaderTitle);
    headerLayout->addWidget(lblHeaderDescription);
    layout->addWidget(header);

    WizardControl = new QStackedWidget(this);
    WizardControl->setObjectName(QStringLiteral("WizardControl"));
    layout->addWidget(WizardControl, 1);

    auto* buttons = new QHBoxLayout;
    const auto makeButton = [this, buttons](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter would press whichever one has the
        // focus. With this off, Enter stays with the default button, Next or Finish.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this, button] {
            // Qt does not support exceptions leaving a slot, so a failing step is logged here
            // instead.
            try {
                WizardControlButtonClick(button);
            } catch (const std::exception& error) {
                qWarning().noquote() << objectName() << "button:" << error.what();
            }
        });
        return button;
    };
    btnHelp = makeButton("btnHelp");
    btnCustom = makeButton("btnCustom");
    buttons->addStretch(1);
    btnBack = makeButton("btnBack");
    btnNext = makeButton("btnNext");
    btnFinish = makeButton("btnFinish");
    btnCancel = makeButton("btnCancel");
    btnHelp->hide();
    btnCustom->hide();
    btnNext->setDefault(true);
    layout->addLayout(buttons);
}

// Kept apart from the constructor because FormCreate and loadLanguageRes are virtual, and a
// derived override is reached only once the object is complete. By then the pages added by derived
// constructors can be counted too.
void TBaseWizard::initialize()
{
    FormCreate();
    // A wizard of one page has nowhere to go back or on to: Finish is its default button.
    btnBack->setVisible(pageCount() >= 2);
    btnNext->setVisible(pageCount() >= 2);
    if (pageCount() < 2)
        btnFinish->setDefault(true);
    updateButtons();
}

WindowHandle TBaseWizard::Handle()
{
    return quv::windowHandle(static_cast<QObject*>(this));
}

int TBaseWizard::addPage(QWidget* page, const QString& title, const QString& description)
{
    const int index = WizardControl->addWidget(page);
    FPages.push_back({title, description, true});
    return index;
}

void TBaseWizard::setPageHeader(int index, const QString& title, const QString& description)
{
    if (index < 0 || index >= pageCount())
        return;
    FPages[static_cast<std::size_t>(index)].title = title;
    FPages[static_cast<std::size_t>(index)].description = description;
    if (index == currentPageIndex()) {
        lblHeaderTitle->setText(title);
        lblHeaderDescription->setText(description);
    }
}

int TBaseWizard::pageCount() const
{
    return WizardControl->count();
}

int TBaseWizard::currentPageIndex() const
{
    return WizardControl->currentIndex();
}

QWidget* TBaseWizard::page(int index) const
{
    return WizardControl->widget(index);
}

// Hiding the page on display does not leave it; the flag only changes what Back, Next and FormShow
// can reach.
void TBaseWizard::setPageVisible(int index, bool visible)
{
    if (index < 0 || index >= pageCount())
        return;
    FPages[static_cast<std::size_t>(index)].visible = visible;
    updateButtons();
}

bool TBaseWizard::isPageVisible(int index) const
{
    return index >= 0 && index < pageCount() && FPages[static_cast<std::size_t>(index)].visible;
}

// Searches from the neighbour of from in steps of 1 or -1 and gives -1 when no visible page is
// left. With pages 0 to 2 and page 1 hidden, going forward from 0 gives 2, and from 2 gives -1. A
// from of -1 with step 1 finds the first visible page.
int TBaseWizard::nextVisible(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < pageCount(); i += step)
        if (isPageVisible(i))
            return i;
    return -1;
}

// Neither asks pageChanging nor looks at the page's visible flag. pageChanged comes last, when
// header and buttons already match the new page.
void TBaseWizard::showPage(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    WizardControl->setCurrentIndex(index);
    lblHeaderTitle->setText(FPages[static_cast<std::size_t>(index)].title);
    lblHeaderDescription->setText(FPages[static_cast<std::size_t>(index)].description);
    lblHeaderTitle->parentWidget()->setVisible(!FPages[static_cast<std::size_t>(index)].title.isEmpty()
                                               || !FPages[static_cast<std::size_t>(index)].description.isEmpty());
    updateButtons();
    pageChanged(index);
}

void TBaseWizard::goTo(int index)
{
    // A missing neighbour ends here before the hook is asked, so within this class pageChanging
    // gets -1 as its target only from Finish.
    if (index < 0 || !pageChanging(currentPageIndex(), index))
        return;
    showPage(index);
}

void TBaseWizard::updateButtons()
{
    const int current = currentPageIndex();
    btnBack->setEnabled(nextVisible(current, -1) >= 0);
    btnNext->setEnabled(nextVisible(current, 1) >= 0);
}

void TBaseWizard::WizardControlButtonClick(QPushButton* button)
{
    if (button == btnCancel) {
        done(wrCancelled);
    } else if (button == btnFinish) {
        if (!pageChanging(currentPageIndex(), -1))
            return;
        const int result = ApplyWizzard();
        if (result != 0)
            done(result);
    } else if (button == btnBack) {
        goTo(nextVisible(currentPageIndex(), -1));
    } else if (button == btnNext) {
        goTo(nextVisible(currentPageIndex(), 1));
    } else if (button == btnCustom) {
        CustomButtonClick();
    }
}

void TBaseWizard::FormShow()
{
    if (pageCount() < 1)
        return;
    const int first = nextVisible(-1, 1);
    const int second = first >= 0 ? nextVisible(first, 1) : -1;
    // Skipping counts visible pages: with page 0 hidden and 1 and 2 visible, it opens 2. If just
    // one page is visible, that one opens despite the flag, and page 0 is the fallback when none
    // is.
    showPage(FSkipFirstPage && second >= 0 ? second : std::max(first, 0));
}

void TBaseWizard::FormCreate()
{
    loadLanguageRes();
}

void TBaseWizard::CustomButtonClick()
{
    switchConfigSource(!FIsConfigStored);
}

// The caption names the source not in use, ready for the next switch. The work copy and
// FIsConfigStored are set before FormShow and setValues, so overrides of these see the new state.
// The result of setValues is not used here.
void TBaseWizard::switchConfigSource(bool stored)
{
    btnCustom->hide();
    btnCustom->setText(LoadLangText(stored ? ltLoadDeviceSettings : ltLoadStoredSettings));
    copyWorkFrom(stored);
    FIsConfigStored = stored;
    FormShow();
    setValues();
}

void TBaseWizard::orderFinished(TBaseController*, TOrder, bool, std::uint16_t) {}

int TBaseWizard::ApplyWizzard()
{
    return wrKeptInMemory;
}

void TBaseWizard::loadLanguageRes()
{
    btnHelp->setText(LoadLangText(ltHelp_270));
    btnBack->setText(LoadLangText(ltBack));
    btnNext->setText(LoadLangText(ltNext));
    btnFinish->setText(LoadLangText(ltFinish));
    btnCancel->setText(LoadLangText(ltCancel_238));
}

// This default refuses, and ShowModalGeneric then returns 2 without opening, so a wizard has to
// override it to be shown.
bool TBaseWizard::setValues()
{
    return false;
}

bool TBaseWizard::pageChanging(int, int)
{
    return true;
}

void TBaseWizard::pageChanged(int) {}

// Null without a controller or for one that is not a TController; copyWorkFrom and the store in
// commitConfiguration are then skipped.
TModelCopies* TBaseWizard::copies() const
{
    auto* controller = dynamic_cast<TController*>(FController);
    return controller ? &controller->Copies() : nullptr;
}

void TBaseWizard::copyWorkFrom(bool stored)
{
    if (TModelCopies* c = copies())
        c->edit(stored);
}

// Without a section the flags are skipped, but the result is still chosen from the arguments. For
// example, write with start gives 333333, while save with start but no write gives 222222.
int TBaseWizard::commitConfiguration(bool write, bool save, bool start)
{
    if (TModelCopies* c = copies())
        c->store();
    if (FSection) {
        FSection->isChanged = true;
        FSection->ChangedTime = CurrentDateTime();
        FSection->enqWrite = write;
        FSection->enqSave = save;
    }
    if (write && save)
        return start ? wrApplyStoreAndStart : wrApplyAndStore;
    if (write)
        return start ? wrApplyAndStart : wrApply;
    return save ? wrStore : wrKeptInMemory;
}

int TBaseWizard::ShowModalQuv(TBaseController* InController)
{
    FController = InController;
    // Lives until the function returns, so it spans both the filling of the work copy and the
    // whole modal run.
    const TEditScope editing(copies());
    copyWorkFrom(false);
    FIsConfigStored = false;
    return ShowModalGeneric();
}

int TBaseWizard::ShowModalQuvCfg(TBaseController* InController, TSection* aCfgSection)
{
    FController = InController;
    FSection = aCfgSection;
    bool anyRead = false;
    if (const auto* controller = dynamic_cast<const TController*>(InController)) {
        const TSectionsList& sections = controller->Sections();
        for (int i = 0; i < sections.Count() && !anyRead; ++i)
            anyRead = sections.getItem(i)->isRead;
    }
    const TEditScope editing(copies());
    copyWorkFrom(anyRead);
    FIsConfigStored = anyRead;
    return ShowModalGeneric();
}

int TBaseWizard::ShowModalGeneric()
{
    // Runs before showEvent picks the first page, so setValues can still hide pages or set
    // FSkipFirstPage.
    if (!setValues())
        return wrCancelled;
    return exec();
}

void TBaseWizard::process()
{
    if (FController)
        FController->finishOrder();
}

void TBaseWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events also come when a minimised window is restored; the flag keeps those from jumping
    // back to the first page.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

// QDialog's own reject ends with 0, which is none of the wizard's results.
void TBaseWizard::reject()
{
    // Esc and the title bar's close button cancel like the Cancel button.
    done(wrCancelled);
}

// The cast relies on the message check before it. A handled message returns true even if its
// handler threw, so QDialog does not see it.
bool TBaseWizard::event(QEvent* e)
{
    if (windowMessageOf(e) != WM_QUV_ORDER_DONE)
        return QDialog::event(e);
    const auto* m = static_cast<const WindowMessageEvent*>(e);
    try {
        HandleOrderDone(m->wParam(), m->lParam(),
                        [this](TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) {
                            orderFinished(controller, order, aborted, code);
                        });
    } catch (const std::exception& error) {
        qWarning().noquote() << objectName() << "order message:" << error.what();
    }
    return true;
}

} // namespace quv
