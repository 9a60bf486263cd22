#pragma once
// The one place through which the program shows modal message boxes. Captions of the buttons
// follow the interface language. While the application closes nothing is shown and the answer
// is the default button at once, so a late completion or timer can never block the close.
//
// The service builds the box (type, buttons with their captions and results, default) and
// hands it to a presenter: the message-box presenter of the application, or a scripted one in
// tests, so that no test waits on a modal box.

#include <QPoint>
#include <QString>
#include <QStringList>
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
// The title of a box type in the interface language ("Warning", "Error", ...).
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

enum TFileDlgKind : std::uint8_t { fdOpen, fdSave, fdFolder };

// Everything a presenter needs to show one file or folder dialog.
struct TFileDlgRequest {
    TFileDlgKind kind = fdOpen;
    QString title;
    QString initialDir;     // the folder the dialog opens in (with its trailing separator)
    QString proposedName;   // save: the name proposed, without folder
    QString defaultExt;     // without its dot
    QString filter;         // "caption|pattern[|caption|pattern...]"
    QString caption;        // folder browser: the text above the tree
    bool multiple = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
    bool showFiles = false;        // folder browser
    bool allowCreateDirs = false;  // folder browser
};

// Qt's name filters of a "caption|pattern|..." filter: "QUV file (*.quv)".
QStringList QtNameFilters(const QString& filter);

// Shows a box modally and returns the modal result of the pressed button; a box closed without
// a button answers as its Cancel or No button would, or 0.
class TQuvDlgPresenter {
public:
    virtual ~TQuvDlgPresenter() = default;
    virtual int present(const TMsgBoxRequest& request) = 0;
    // Shows a file or folder dialog; the chosen paths, none when the user cancelled.
    virtual QStringList presentFile(const TFileDlgRequest& request);
    // Shows the colour dialog preset with a $BBGGRR colour; the chosen one (the preset on cancel),
    // and whether the user confirmed.
    virtual bool presentColor(std::uint32_t inColor, std::uint32_t& outColor);
};

// Options of OpenFile.
enum TOpenOption : std::uint8_t {
    ooFileMustExist = 1,
    ooPathMustExist = 2,
    ooAllowMultiSelect = 4,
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

    // File dialogs: the folder part of sInDir (open) or sInFile (save) is the initial folder; the
    // chosen name lands in sFile; true when the user confirmed. While the application closes they
    // show nothing and return false.
    bool OpenFile(const QString& sTitle, const QString& sInDir, const QString& sDefExt, const QString& sFilter,
                  int oOptions, QString& sFile);
    // Asks before it overwrites; proposes the name of sInFile unless bOnlyDir or the name is only
    // an extension.
    bool SaveFile(const QString& sTitle, const QString& sInFile, const QString& sDefExt, const QString& sFilter,
                  bool bOnlyDir, QString& sFile);

    bool OpenQuvFile(const QString& sInDir, QString& sFile);
    bool OpenQveFile(const QString& sInDir, QString& sFile);
    // Adds every chosen name to the list.
    bool OpenMultipleQuvFile(const QString& sInDir, QStringList& sFiles);
    // A chosen name that does not exist yet is created as an empty file.
    bool CreateQveFile(const QString& sInDir, QString& sOutFile);
    bool SaveQuvFile(const QString& sInFile, QString& sFile);
    bool SaveQveFile(const QString& sInFile, QString& sFile);
    bool SaveBmpFile(const QString& sInFile, QString& sFile);
    bool SaveJpgFile(const QString& sInFile, QString& sFile);
    bool SaveCsvFile(const QString& sInFile, QString& sFile);
    bool SaveMatlabFile(const QString& sInFile, QString& sFile);

    // The folder browser; sOut is cleared first and gets the chosen folder with its trailing
    // separator. Root is not applied: with sIn set the browser starts there.
    bool SelectDirectory(const QString& sTitle, const QString& Caption, const QString& Root, const QString& sIn,
                         QString& sOut, bool EditBox, bool ShowFiles, bool AllowCreateDirs);
    bool SelectDir(const QString& sCaption, const QString& sIn, QString& sOut);
    bool SelectDir(const QString& sIn, QString& sOut);
    // OutColor gets the dialog's colour also when the user cancels (then the preset one).
    bool SelectColor(std::uint32_t InColor, std::uint32_t& OutColor);

    // The mouse position saved before a file, folder or colour dialog opens (the presenter keeps
    // it and puts the mouse back afterwards).
    QPoint MousePos;

    // The request ShowMsgBox would hand to the presenter.
    static TMsgBoxRequest buildRequest(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                       TMsgDlgBtn DefaultButton);

    // Installs the presenter and returns the previous one. Without a presenter a box answers
    // with its default button.
    std::unique_ptr<TQuvDlgPresenter> setPresenter(std::unique_ptr<TQuvDlgPresenter> presenter);
    TQuvDlgPresenter* presenter() const { return presenter_.get(); }

private:
    TFileDlgRequest openRequest(const QString& sTitle, const QString& sInDir, const QString& sDefExt,
                                const QString& sFilter, int oOptions) const;
    QStringList runFileDialog(const TFileDlgRequest& request);

    std::unique_ptr<TQuvDlgPresenter> presenter_;
};

// The one instance (GUI thread only).
TQuvDlg& QuvDlg();

// A presenter for tests: records every box and answers from a script (the default button when
// the script is empty).
class TScriptedQuvDlgPresenter : public TQuvDlgPresenter {
public:
    int present(const TMsgBoxRequest& request) override;

    QStringList presentFile(const TFileDlgRequest& request) override;
    bool presentColor(std::uint32_t inColor, std::uint32_t& outColor) override;

    void answer(int modalResult) { answers.push_back(modalResult); }
    // The next file dialog answers with these paths (none: cancelled).
    void answerFiles(const QStringList& files) { fileAnswers.push_back(files); }

    std::deque<int> answers;
    std::vector<TMsgBoxRequest> shown;
    std::deque<QStringList> fileAnswers;
    std::vector<TFileDlgRequest> fileDialogs;
    std::deque<std::uint32_t> colorAnswers; // empty: cancelled
    int colorDialogs = 0;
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
