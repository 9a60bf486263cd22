#include "core/ucQuvDlg.h"

#include "core/uLangText.h"
#include "core/utOrder.h"

namespace quv {

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    int modalResult;
    const char* name;
    const TLangRes* caption; // none: keeps the standard caption
    const char* standardCaption;
};

const ButtonInfo kButtons[] = {
    {mbYes, mrYes, "Yes", &ltYes_591, "Yes"},
    {mbNo, mrNo, "No", &ltNo_592, "No"},
    {mbOK, mrOk, "OK", &ltOK, "OK"},
    {mbCancel, mrCancel, "Cancel", &ltCancel_594, "Cancel"},
    {mbAbort, mrAbort, "Abort", &ltCancellation, "Cancellation"},
    {mbRetry, mrRetry, "Retry", &ltRepeat, "Repeat"},
    {mbIgnore, mrIgnore, "Ignore", &ltIgnore, "Ignore"},
    {mbAll, mrAll, "All", &ltAll, "All"},
    {mbNoToAll, mrNoToAll, "NoToAll", &ltNoToAll, "No to all"},
    {mbYesToAll, mrYesToAll, "YesToAll", &ltYesToAll, "Yes to all"},
    {mbHelp, mrNone, "Help", nullptr, "Help"},
    {mbClose, mrClose, "", nullptr, "Close"},
};

const ButtonInfo& infoOf(TMsgDlgBtn button)
{
    return kButtons[static_cast<std::size_t>(button) < std::size(kButtons) ? button : mbOK];
}

} // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::buttons() const
{
    std::vector<TMsgDlgBtn> list;
    for (const ButtonInfo& info : kButtons)
        if (contains(info.button))
            list.push_back(info.button);
    return list;
}

int ModalResultOf(TMsgDlgBtn button)
{
    return infoOf(button).modalResult;
}

QString DefaultButtonName(TMsgDlgBtn button)
{
    return QString::fromLatin1(infoOf(button).name);
}

QString ButtonCaption(TMsgDlgBtn button)
{
    const ButtonInfo& info = infoOf(button);
    if (!info.caption)
        return QString::fromLatin1(info.standardCaption);
    return LoadLangText(*info.caption);
}

QString DialogTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    return QStringLiteral("Quvora");
}

TMsgBoxRequest TQuvDlg::buildRequest(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                     TMsgDlgBtn DefaultButton)
{
    TMsgBoxRequest request;
    request.message = Msg;
    request.type = DlgType;
    request.title = DialogTitle(DlgType);
    request.defaultButton = DefaultButton;
    const QString defaultName = DefaultButtonName(DefaultButton);
    for (const TMsgDlgBtn b : Buttons.buttons()) {
        TMsgBoxButton button;
        button.button = b;
        button.modalResult = ModalResultOf(b);
        button.caption = ButtonCaption(b);
        button.name = DefaultButtonName(b);
        button.isDefault = !defaultName.isEmpty() && button.name == defaultName;
        request.buttons.push_back(button);
    }
    return request;
}

int TQuvDlg::ShowMsgBox(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton)
{
    if (ApplicationClosing.load())
        return ModalResultOf(DefaultButton);
    if (!presenter_)
        return ModalResultOf(DefaultButton);
    return presenter_->present(buildRequest(Msg, DlgType, Buttons, DefaultButton));
}

void TQuvDlg::ShowMsg(const QString& Msg, TMsgDlgType DlgType)
{
    ShowMsgBox(Msg, DlgType, {mbOK}, mbOK);
}

void TQuvDlg::ShowMsg(const QString& Msg, int DlgType)
{
    const bool known = DlgType >= mtWarning && DlgType <= mtCustom;
    ShowMsg(Msg, known ? static_cast<TMsgDlgType>(DlgType) : mtCustom);
}

void TQuvDlg::ShowErrMsg(const QString& Msg)
{
    ShowMsg(Msg, mtError);
}

void TQuvDlg::ShowErrMsg(const QString& Msg, const QString& Title)
{
    if (ApplicationClosing.load() || !presenter_)
        return;
    TMsgBoxRequest request = buildRequest(Msg, mtError, {mbOK}, mbOK);
    request.title = Title;
    presenter_->present(request);
}

void TQuvDlg::ShowWrnMsg(const QString& Msg)
{
    ShowMsg(Msg, mtWarning);
}

void TQuvDlg::ShowInfoMsg(const QString& Msg)
{
    ShowMsg(Msg, mtInformation);
}

std::unique_ptr<TQuvDlgPresenter> TQuvDlg::setPresenter(std::unique_ptr<TQuvDlgPresenter> presenter)
{
    std::swap(presenter_, presenter);
    return presenter;
}

TQuvDlg& QuvDlg()
{
    static TQuvDlg instance;
    return instance;
}

int TScriptedQuvDlgPresenter::present(const TMsgBoxRequest& request)
{
    shown.push_back(request);
    if (answers.empty())
        return ModalResultOf(request.defaultButton);
    const int result = answers.front();
    answers.pop_front();
    return result;
}

TScopedScriptedQuvDlg::TScopedScriptedQuvDlg()
{
    auto script = std::make_unique<TScriptedQuvDlgPresenter>();
    script_ = script.get();
    previous_ = QuvDlg().setPresenter(std::move(script));
}

TScopedScriptedQuvDlg::~TScopedScriptedQuvDlg()
{
    QuvDlg().setPresenter(std::move(previous_));
}

} // namespace quv
