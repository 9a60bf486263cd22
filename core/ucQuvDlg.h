#pragma once
// The one place through which the program shows modal message boxes. Captions of the buttons
// follow the interface language. While the application closes nothing is shown and the answer
// is the default button at once, so a late completion or timer can never block the close.
//
// The service builds the box (type, buttons with their captions and results, default) and
// hands it to a presenter: the message-box presenter of the application, or a scripted one in
// tests, so that no test waits on a modal box.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quv {

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : std::uint8_t {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

// A set of buttons, in the order of TMsgDlgBtn.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (const TMsgDlgBtn b : buttons)
            bits_ |= bit(b);
    }
    constexpr bool contains(TMsgDlgBtn b) const { return (bits_ & bit(b)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    std::vector<TMsgDlgBtn> buttons() const;

private:
    static constexpr std::uint32_t bit(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }
    std::uint32_t bits_ = 0;
};

// Modal results of a box.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;

// The modal result of a button (Help has none: 0).
int ModalResultOf(TMsgDlgBtn button);
// The default-button name by which a created box finds its default ("Yes" ... "Help"; Close
// has none).
QString DefaultButtonName(TMsgDlgBtn button);
// The button's caption in the interface language; Help and Close keep the standard caption.
QString ButtonCaption(TMsgDlgBtn button);
// The standard, untranslated title of a box type ("Warning", "Error", ...).
QString DialogTitle(TMsgDlgType type);

struct TMsgBoxButton {
    TMsgDlgBtn button = mbOK;
    int modalResult = mrOk;
    QString caption;
    QString name;       // default-button name
    bool isDefault = false;
};

// Everything a presenter needs to show one box.
struct TMsgBoxRequest {
    QString message;
    TMsgDlgType type = mtInformation;
    QString title;
    std::vector<TMsgBoxButton> buttons; // in the order of TMsgDlgBtn
    TMsgDlgBtn defaultButton = mbOK;
};

// Shows a box modally and returns the modal result of the pressed button; a box closed without
// a button answers as its Cancel or No button would, or 0.
class TQuvDlgPresenter {
public:
    virtual ~TQuvDlgPresenter() = default;
    virtual int present(const TMsgBoxRequest& request) = 0;
};

class TQuvDlg {
public:
    int ShowMsgBox(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);
    void ShowMsg(const QString& Msg, TMsgDlgType DlgType);
    void ShowMsg(const QString& Msg, int DlgType);
    void ShowErrMsg(const QString& Msg);
    // An error notice under a title of its own instead of the standard one.
    void ShowErrMsg(const QString& Msg, const QString& Title);
    void ShowWrnMsg(const QString& Msg);
    void ShowInfoMsg(const QString& Msg);

    // The request ShowMsgBox would hand to the presenter.
    static TMsgBoxRequest buildRequest(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                       TMsgDlgBtn DefaultButton);

    // Installs the presenter and returns the previous one. Without a presenter a box answers
    // with its default button.
    std::unique_ptr<TQuvDlgPresenter> setPresenter(std::unique_ptr<TQuvDlgPresenter> presenter);
    TQuvDlgPresenter* presenter() const { return presenter_.get(); }

private:
    std::unique_ptr<TQuvDlgPresenter> presenter_;
};

// The one instance (GUI thread only).
TQuvDlg& QuvDlg();

// A presenter for tests: records every box and answers from a script (the default button when
// the script is empty).
class TScriptedQuvDlgPresenter : public TQuvDlgPresenter {
public:
    int present(const TMsgBoxRequest& request) override;

    void answer(int modalResult) { answers.push_back(modalResult); }

    std::deque<int> answers;
    std::vector<TMsgBoxRequest> shown;
};

// Installs a scripted presenter for the lifetime of the object and restores the previous one.
class TScopedScriptedQuvDlg {
public:
    TScopedScriptedQuvDlg();
    ~TScopedScriptedQuvDlg();
    TScopedScriptedQuvDlg(const TScopedScriptedQuvDlg&) = delete;
    TScopedScriptedQuvDlg& operator=(const TScopedScriptedQuvDlg&) = delete;

    TScriptedQuvDlgPresenter& operator*() const { return *script_; }
    TScriptedQuvDlgPresenter* operator->() const { return script_; }

private:
    TScriptedQuvDlgPresenter* script_;
    std::unique_ptr<TQuvDlgPresenter> previous_;
};

} // namespace quv
