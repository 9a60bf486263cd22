#pragma once
// The base of every wizard: pages on a stack with Back, Next, Finish and Cancel (Help and one
// custom button hidden until a wizard shows them), translated captions, a modal run on a
// controller's work copy in which the wizard decides through setValues whether it is shown at
// all, and a result code chosen by ApplyWizzard. Cancel, Esc and the title bar's close give 2.
// Completions of orders the wizard starts with itself as respond window are handled as the frames
// handle theirs.

#include "core/ubClasses.h"
#include "core/utOrder.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quv {

class TModelCopies;
class TSection;

// What a configuration wizard's result asks the controller to do next.
enum TWizardResult : int {
    wrKeptInMemory = 1,
    wrCancelled = 2,
    wrApply = 111111,
    wrStore = 222222,
    wrApplyAndStart = 333333,
    wrApplyAndStore = 444444,
    wrApplyStoreAndStart = 555555,
};

class TBaseWizard : public QDialog {
public:
    // Constructs the wizard (its pages), then completes it: captions (FormCreate, loadLanguageRes)
    // and the Back button of a one-page wizard hidden. The caller owns and frees it after the run.
    template <class T>
    static std::unique_ptr<T> create(QWidget* AOwner, TBaseController* InController)
    {
        std::unique_ptr<T> wizard(new T(AOwner, InController));
        static_cast<TBaseWizard*>(wizard.get())->initialize();
        return wizard;
    }
    ~TBaseWizard() override;

    TBaseController* Controller() const { return FController; }
    TSection* CfgSection() const { return FSection; }
    WindowHandle Handle();

    // Work copy from the live model, then setValues; shown modally when it agrees, else 2.
    int ShowModalQuv(TBaseController* InController);
    // Work copy from the stored model once any section of the controller has been read, else
    // from the live model; then as ShowModalQuv.
    int ShowModalQuvCfg(TBaseController* InController, TSection* aCfgSection);
    // Runs the wizard without a controller (selection wizards): setValues, then modal.
    int ShowModalGeneric();
    // Finishes the controller's current order.
    void process();

    void setSkipFirstPage(bool value) { FSkipFirstPage = value; }
    bool SkipFirstPage() const { return FSkipFirstPage; }
    bool IsConfigStored() const { return FIsConfigStored; }

    // The wizard control.
    int pageCount() const;
    int currentPageIndex() const;
    QWidget* page(int index) const;
    void showPage(int index);
    void setPageVisible(int index, bool visible);
    bool isPageVisible(int index) const;

    QPushButton* btnHelp = nullptr;
    QPushButton* btnCustom = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    TBaseWizard(QWidget* AOwner, TBaseController* InController);

    // A new page at the end, with the header title and description shown above it.
    int addPage(QWidget* page, const QString& title = QString(), const QString& description = QString());
    void setPageHeader(int index, const QString& title, const QString& description = QString());

    // Hooks, in the order of the base form's operations.
    // Finish: the result of ApplyWizzard closes the wizard unless it is 0 (a page refused its
    // values and stays open); Cancel: 2.
    virtual void WizardControlButtonClick(QPushButton* button);
    virtual void FormShow();
    virtual void FormCreate();
    // The custom button: switches the work copy between the stored and the live model.
    virtual void CustomButtonClick();
    virtual void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code);
    virtual int ApplyWizzard();
    virtual void loadLanguageRes();
    virtual bool setValues();
    // Called before the wizard leaves a page for another; false keeps it on its page.
    virtual bool pageChanging(int fromIndex, int toIndex);
    // Called after a page was shown.
    virtual void pageChanged(int index);

    // Fills the work copy from the stored model (true) or the live model and shows the first page.
    void switchConfigSource(bool stored);
    // The end of a configuration wizard: the work copy becomes the stored copy, the section is
    // flagged changed now and queued for writing and saving as chosen. The result asks the
    // controller for the matching order: 444444, 111111, 222222, or 1 (kept in memory); with
    // start (counted only with the write) 555555 or 333333.
    int commitConfiguration(bool write, bool save, bool start = false);
    void updateButtons();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

    TBaseController* FController = nullptr;
    bool FIsConfigStored = false;
    bool FSkipFirstPage = false;
    TSection* FSection = nullptr;

private:
    void initialize();
    void buildParts();
    void goTo(int index);
    int nextVisible(int from, int step) const;
    TModelCopies* copies() const;
    void copyWorkFrom(bool stored);

    QStackedWidget* WizardControl = nullptr;
    QLabel* lblHeaderTitle = nullptr;
    QLabel* lblHeaderDescription = nullptr;
    struct PageInfo {
        QString title;
        QString description;
        bool visible = true;
    };
    std::vector<PageInfo> FPages;
    bool FShown = false;
};

// A wizard class: creates a wizard of that class with (owner, controller).
using TBaseWizardRef = std::unique_ptr<TBaseWizard> (*)(QWidget* AOwner, TBaseController* InController);

template <class T>
std::unique_ptr<TBaseWizard> createWizard(QWidget* AOwner, TBaseController* InController)
{
    return TBaseWizard::create<T>(AOwner, InController);
}

// Creates a wizard of class T without owner and controller, runs it on no controller and frees it:
// the run of a selection wizard over all loggers.
template <class T>
int RunGenericWizard()
{
    const std::unique_ptr<T> wizard = TBaseWizard::create<T>(nullptr, nullptr);
    return wizard->ShowModalGeneric();
}

} // namespace quv
