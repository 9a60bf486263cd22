/*
 * Turns a message, a type and a button set into a request, hands it to the installed presenter and
 * returns the presenter's answer; nothing here draws a window itself. File dialogs take a similar
 * path: the per-format Open and Save variants supply an extension and a filter, and the requests
 * leave through runFileDialog. The presenter held by the single TQuvDlg is the shared state, so
 * swapping it redirects the dialogs of that instance. Without one, message boxes answer with their
 * default button and the other dialogs report a cancel. The scripted presenter takes its answers
 * from queues instead of a user.
 */
#include "core/ucQuvDlg.h"

#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/utOrder.h"

#include <QFile>

namespace quv {

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    int modalResult;
    const char* name;
    const TLangRes* caption; // none: keeps the standard caption
    const char* standardCaption;
};

// Indexed directly by the TMsgDlgBtn value, so the rows must stay in enum order: mbCancel is 3 and
// its row has index 3. A button added to the enum needs its row at the same position.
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
    // A value past the end of the table gets the OK row instead of reading out of bounds.
    return kButtons[static_cast<std::size_t>(button) < std::size(kButtons) ? button : mbOK];
}

} // namespace

// Tests the set against each table row, so the caller's order does not matter: {mbCancel, mbYes}
// gives mbYes, then mbCancel.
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
    case mtWarning: return LoadLangText(ltWarning);
    case mtError: return LoadLangText(ltDialogTitleError);
    case mtInformation: return LoadLangText(ltDialogTitleInformation);
    case mtConfirmation: return LoadLangText(ltDialogTitleConfirm);
    case mtCustom: break;
    }
    // Reached by mtCustom and by a value outside the enum; this title does not follow the
    // interface language.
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
        // The default is matched by name, and an empty name matches nothing: with mbClose as
        // default no button is flagged, though request.defaultButton still says mbClose. A default
        // that is not in the set flags none either.
        button.isDefault = !defaultName.isEmpty() && button.name == defaultName;
        request.buttons.push_back(button);
    }
    return request;
}

// The early returns do not check that DefaultButton is among Buttons. Callers must choose a
// default whose result is acceptable when no user has seen the question.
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
    // The range is tested before the cast because the enum is one byte wide: 256 would otherwise
    // become 0, which is mtWarning. Values such as -1 or 7 end as mtCustom.
    const bool known = DlgType >= mtWarning && DlgType <= mtCustom;
    ShowMsg(Msg, known ? static_cast<TMsgDlgType>(DlgType) : mtCustom);
}

void TQuvDlg::ShowErrMsg(const QString& Msg)
{
    ShowMsg(Msg, mtError);
}

// The title has to be replaced between building and presenting, so this bypasses ShowMsgBox and
// makes the closing and presenter checks itself.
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

// Walks the parts in pairs. "Images|*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)"; a caption that
// already has a parenthesis is kept as it is and its pattern part is not used. A last caption
// without a pattern is dropped, and an empty filter gives an empty list.
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses of the caption.
        filters << (caption.contains(QLatin1Char('(')) ? caption : caption + QStringLiteral(" (") + patterns + ')');
    }
    return filters;
}

QStringList TQuvDlgPresenter::presentFile(const TFileDlgRequest&)
{
    // An empty list reads as a cancel, so a presenter without file dialogs need not override this.
    return {};
}

bool TQuvDlgPresenter::presentColor(std::uint32_t inColor, std::uint32_t& outColor)
{
    outColor = inColor;
    return false;
}

namespace {

// Builds a pair such as "QUV file (*.quv)|*.quv". QtNameFilters keeps a caption with parentheses,
// so the pattern inside the caption is the one it passes on.
QString extensionFilter(const TLangRes& caption, const char* ext)
{
    return LoadLangText(caption) + QStringLiteral(" (*") + QLatin1String(ext) + QStringLiteral(")|*")
        + QLatin1String(ext);
}

QString withoutDot(const QString& ext)
{
    return ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
}

} // namespace

// Splits oOptions into separate flags: 3 sets fileMustExist and pathMustExist, 7 sets multiple as
// well.
TFileDlgRequest TQuvDlg::openRequest(const QString& sTitle, const QString& sInDir, const QString& sDefExt,
                                     const QString& sFilter, int oOptions) const
{
    TFileDlgRequest request;
    request.kind = fdOpen;
    request.title = sTitle;
    request.initialDir = ExtractFilePath(sInDir);
    request.defaultExt = withoutDot(sDefExt);
    request.filter = sFilter;
    request.fileMustExist = (oOptions & ooFileMustExist) != 0;
    request.pathMustExist = (oOptions & ooPathMustExist) != 0;
    request.multiple = (oOptions & ooAllowMultiSelect) != 0;
    return request;
}

// Does not look at ApplicationClosing, so a caller that must stay quiet during the close has to
// test it first.
QStringList TQuvDlg::runFileDialog(const TFileDlgRequest& request)
{
    if (!presenter_)
        return {};
    return presenter_->presentFile(request);
}

bool TQuvDlg::OpenFile(const QString& sTitle, const QString& sInDir, const QString& sDefExt, const QString& sFilter,
                       int oOptions, QString& sFile)
{
    if (ApplicationClosing.load())
        return false;
    const QStringList chosen = runFileDialog(openRequest(sTitle, sInDir, sDefExt, sFilter, oOptions));
    if (chosen.isEmpty())
        return false;
    // Only the first path is returned, even with ooAllowMultiSelect. After a cancel sFile keeps
    // its old value.
    sFile = chosen.front();
    return true;
}

bool TQuvDlg::SaveFile(const QString& sTitle, const QString& sInFile, const QString& sDefExt, const QString& sFilter,
                       bool bOnlyDir, QString& sFile)
{
    if (ApplicationClosing.load())
        return false;
    TFileDlgRequest request;
    request.kind = fdSave;
    request.title = sTitle;
    request.initialDir = ExtractFilePath(sInFile);
    request.defaultExt = withoutDot(sDefExt);
    request.filter = sFilter;
    const QString name = ExtractFileName(sInFile);
    // True for ".quv", whose only dot is its first character. "run.quv" and ".a.quv" count as real
    // names and are proposed.
    const bool onlyExtension = name.startsWith(QLatin1Char('.')) && name.indexOf(QLatin1Char('.'), 1) < 0;
    if (!bOnlyDir && !onlyExtension)
        request.proposedName = name;
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const QStringList chosen = runFileDialog(request);
    if (chosen.isEmpty())
        return false;
    sFile = chosen.front();
    return true;
}

bool TQuvDlg::OpenQuvFile(const QString& sInDir, QString& sFile)
{
    return OpenFile(QString(), sInDir, QStringLiteral(".quv"), extensionFilter(ltQUVFile, ".quv"),
                    ooFileMustExist | ooPathMustExist, sFile);
}

bool TQuvDlg::OpenQveFile(const QString& sInDir, QString& sFile)
{
    return OpenFile(QString(), sInDir, QStringLiteral(".qve"), extensionFilter(ltQUVTemplate, ".qve"),
                    ooFileMustExist | ooPathMustExist, sFile);
}

bool TQuvDlg::OpenMultipleQuvFile(const QString& sInDir, QStringList& sFiles)
{
    // Like the folder browsers, the multiple open does not look at the closing flag.
    const QStringList chosen = runFileDialog(openRequest(QString(), sInDir, QStringLiteral(".quv"),
                                                         extensionFilter(ltQUVFile, ".quv"),
                                                         ooFileMustExist | ooPathMustExist | ooAllowMultiSelect));
    // Appends, so entries already in the list stay; a caller that wants only the new names clears
    // it first.
    sFiles << chosen;
    return !chosen.isEmpty();
}

// Leaves out ooFileMustExist so that a name that does not exist yet can be returned. The path
// stays in a local until the end, so a cancel or a failed creation leaves sOutFile unchanged.
bool TQuvDlg::CreateQveFile(const QString& sInDir, QString& sOutFile)
{
    QString chosen;
    if (!OpenFile(QString(), sInDir, QStringLiteral(".qve"), extensionFilter(ltQUVTemplate, ".qve"), ooPathMustExist,
                  chosen))
        return false;
    if (!FileExists(chosen)) {
        QFile file(chosen);
        // NewOnly makes the open fail if the file has appeared since the FileExists test, so
        // existing content is not truncated. The file is closed when it goes out of scope.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ShowErrMsg(LoadLangText(ltCannotOpenFile).replace(QStringLiteral("%s"), chosen));
            return false;
        }
    }
    sOutFile = chosen;
    return true;
}

bool TQuvDlg::SaveQuvFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".quv"), extensionFilter(ltQUVFile, ".quv"), false, sFile);
}

bool TQuvDlg::SaveQveFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".qve"), extensionFilter(ltQUVTemplate, ".qve"), false,
                    sFile);
}

bool TQuvDlg::SaveBmpFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".bmp"), QStringLiteral("Bitmap (*.bmp)|*.bmp"), false, sFile);
}

bool TQuvDlg::SaveJpgFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".jpg"), QStringLiteral("JEPG (*.jpg)|*.jpg"), false, sFile);
}

bool TQuvDlg::SaveCsvFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".csv"), QStringLiteral("Text (*.csv)|*.csv"), false, sFile);
}

bool TQuvDlg::SaveMatlabFile(const QString& sInFile, QString& sFile)
{
    return SaveFile(QString(), sInFile, QStringLiteral(".mat"), QStringLiteral("MATLAB (*.mat)|*.mat"), false,
                    sFile);
}

bool TQuvDlg::SelectDirectory(const QString& sTitle, const QString& Caption, const QString& /*Root*/,
                              const QString& sIn, QString& sOut, bool /*EditBox*/, bool ShowFiles,
                              bool AllowCreateDirs)
{
    // Happens before sIn is read, so the two must not be the same string, or the start folder is
    // lost. After a cancel sOut is empty, whereas OpenFile and SaveFile leave their output alone.
    sOut.clear();
    TFileDlgRequest request;
    request.kind = fdFolder;
    request.title = sTitle;
    request.caption = Caption;
    request.initialDir = ExcludeTrailingPathDelimiter(sIn);
    request.showFiles = ShowFiles;
    request.allowCreateDirs = AllowCreateDirs;
    const QStringList chosen = runFileDialog(request);
    if (chosen.isEmpty())
        return false;
    sOut = IncludeTrailingPathDelimiter(chosen.front());
    return true;
}

bool TQuvDlg::SelectDir(const QString& sCaption, const QString& sIn, QString& sOut)
{
    return SelectDirectory(QString(), sCaption, QString(), sIn, sOut, false, false, true);
}

// Unlike the overload with a caption, this one does not let the user create folders.
bool TQuvDlg::SelectDir(const QString& sIn, QString& sOut)
{
    return SelectDirectory(QString(), QString(), QString(), sIn, sOut, false, false, false);
}

bool TQuvDlg::SelectColor(std::uint32_t InColor, std::uint32_t& OutColor)
{
    // Set before the checks, so the caller gets a defined colour on the early return too.
    OutColor = InColor;
    if (ApplicationClosing.load() || !presenter_)
        return false;
    return presenter_->presentColor(InColor, OutColor);
}

// Ownership moves both ways: the service keeps the new presenter and the caller receives the old
// one, which is destroyed if the result is ignored. Null is accepted and leaves the service
// without a presenter.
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

// Records the request before answering, so boxes answered by default are listed too. Answers are
// used in the order they were queued and are not checked against the buttons of the box.
int TScriptedQuvDlgPresenter::present(const TMsgBoxRequest& request)
{
    shown.push_back(request);
    if (answers.empty())
        return ModalResultOf(request.defaultButton);
    const int result = answers.front();
    answers.pop_front();
    return result;
}

QStringList TScriptedQuvDlgPresenter::presentFile(const TFileDlgRequest& request)
{
    fileDialogs.push_back(request);
    // An empty queue cancels; an empty list inside the queue also cancels but uses up one turn.
    if (fileAnswers.empty())
        return {};
    QStringList files = fileAnswers.front();
    fileAnswers.pop_front();
    return files;
}

// A queued colour counts as confirmed, so a cancel comes only from an empty queue.
bool TScriptedQuvDlgPresenter::presentColor(std::uint32_t inColor, std::uint32_t& outColor)
{
    ++colorDialogs;
    outColor = inColor;
    if (colorAnswers.empty())
        return false;
    outColor = colorAnswers.front();
    colorAnswers.pop_front();
    return true;
}

TScopedScriptedQuvDlg::TScopedScriptedQuvDlg()
{
    auto script = std::make_unique<TScriptedQuvDlgPresenter>();
    // Taken before the move, which leaves script null. The pointer is valid as long as the service
    // owns the presenter.
    script_ = script.get();
    previous_ = QuvDlg().setPresenter(std::move(script));
}

TScopedScriptedQuvDlg::~TScopedScriptedQuvDlg()
{
    // The scripted presenter comes back as the result and is destroyed at once, together with its
    // records. Nested scopes must end in reverse order, or the wrong presenter is restored.
    QuvDlg().setPresenter(std::move(previous_));
}

} // namespace quv
