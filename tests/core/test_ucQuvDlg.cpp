// ctest-label: shell
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/utOrder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Sets the global closing flag for one scope. The destructor writes false instead of the earlier
// value, so two of these must not be nested.
struct ClosingFlag {
    explicit ClosingFlag(bool on) { ApplicationClosing = on; }
    ~ClosingFlag() { ApplicationClosing = false; }
};

// Reduces the buttons to caption and result, so that one comparison covers their number, order and
// content.
std::vector<std::pair<QString, int>> captionsOf(const TMsgBoxRequest& r)
{
    std::vector<std::pair<QString, int>> list;
    for (const auto& b : r.buttons)
        list.emplace_back(b.caption, b.modalResult);
    return list;
}

} // namespace

TEST(QuvDlg, QuestionsCarryTheirButtonsResultsAndDefault)
{
    TScopedScriptedQuvDlg script;
    // Answers are queued: the next box takes this one, and later boxes find the queue empty.
    script->answer(mrYes);
    // No is passed before Yes on purpose, to show that the order of the arguments does not decide
    // the order of the buttons.
    EXPECT_EQ(QuvDlg().ShowMsgBox("Stop?", mtConfirmation, {mbNo, mbYes}, mbNo), mrYes);
    ASSERT_EQ(script->shown.size(), 1u);
    // Refers into the recorded list. A further box adds an entry and may move the others, so r is
    // used only before the next ShowMsgBox.
    const TMsgBoxRequest& r = script->shown[0];
    EXPECT_EQ(r.message, "Stop?");
    EXPECT_EQ(r.title, "Confirm");
    const std::vector<std::pair<QString, int>> expected{{"Yes", mrYes}, {"No", mrNo}};
    EXPECT_EQ(captionsOf(r), expected) << "buttons come in their standard order";
    // The default belongs to the button and not to a position: No was asked for and stays the
    // default although it comes second.
    EXPECT_FALSE(r.buttons[0].isDefault);
    EXPECT_TRUE(r.buttons[1].isDefault);

    // Without an answer in the script the box answers with its default.
    EXPECT_EQ(QuvDlg().ShowMsgBox("Overwrite?", mtWarning, {mbYes, mbCancel}, mbCancel), mrCancel);
}

TEST(QuvDlg, NoticesHaveOneOkButton)
{
    TScopedScriptedQuvDlg script;
    QuvDlg().ShowErrMsg("e");
    QuvDlg().ShowWrnMsg("w");
    QuvDlg().ShowInfoMsg("i");
    // A plain message is recorded with type mtCustom, unlike the three notices above it.
    QuvDlg().ShowMsg("n", 99);
    // Must be an ASSERT, because the loop below reads four entries by index.
    ASSERT_EQ(script->shown.size(), 4u);
    const TMsgDlgType types[] = {mtError, mtWarning, mtInformation, mtCustom};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(script->shown[i].type, types[i]);
        ASSERT_EQ(script->shown[i].buttons.size(), 1u);
        EXPECT_EQ(script->shown[i].buttons[0].modalResult, mrOk);
        EXPECT_TRUE(script->shown[i].buttons[0].isDefault);
    }
}

TEST(QuvDlg, WhileClosingNothingShowsAndTheDefaultAnswers)
{
    TScopedScriptedQuvDlg script;
    // Queued only to prove that it is not used: it is still there at the end.
    script->answer(mrYes);
    const ClosingFlag closing(true);
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtConfirmation, {mbYes, mbNo}, mbNo), mrNo);
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtWarning, {mbYes, mbCancel}, mbCancel), mrCancel);
    // With Yes as the default the answer is Yes, so closing does not simply mean refusal; the
    // caller's default decides.
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtInformation, {mbYes, mbNo}, mbYes), mrYes);
    QuvDlg().ShowErrMsg("late error");
    // The form with its own title must keep silent as well.
    QuvDlg().ShowErrMsg("late error", "Own title");
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(script->answers.size(), 1u);
}

TEST(QuvDlg, ButtonCaptionsFollowTheLanguage)
{
    // The results are fixed numbers that callers compare with. The last field is the button's
    // name, which stays English in both languages and can differ from the caption, as Abort and
    // "Cancellation" do.
    struct Case { TMsgDlgBtn button; int result; const char* en; const char* de; const char* name; };
    const Case cases[] = {
        {mbOK, 1, "OK", "OK", "OK"},
        {mbCancel, 2, "Cancel", "Abbrechen", "Cancel"},
        {mbAbort, 3, "Cancellation", "Abbruch", "Abort"},
        {mbRetry, 4, "Repeat", "Wiederholen", "Retry"},
        {mbIgnore, 5, "Ignore", "Ignorieren", "Ignore"},
        {mbYes, 6, "Yes", "Ja", "Yes"},
        {mbNo, 7, "No", "Nein", "No"},
        {mbAll, 12, "All", "Alle", "All"},
        {mbNoToAll, 13, "No to all", "Nein zu allen", "NoToAll"},
        {mbYesToAll, 14, "Yes to all", "Ja zu allen", "YesToAll"},
    };
    SetLanguage(langGerman);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(ModalResultOf(c.button), c.result);
        // Checked while German is set, which shows that the name does not follow the language.
        EXPECT_EQ(DefaultButtonName(c.button), c.name);
        EXPECT_EQ(ButtonCaption(c.button), QString::fromUtf8(c.de));
    }
    // English also has to be the last language set, because the choice is global and other tests
    // expect English texts.
    SetLanguage(langEnglish);
    for (const Case& c : cases)
        EXPECT_EQ(ButtonCaption(c.button), c.en);
    // Buttons without an entry give 0 and an empty name instead of an error.
    EXPECT_EQ(ModalResultOf(mbHelp), 0);
    EXPECT_EQ(DefaultButtonName(mbClose), "");
}

TEST(QuvDlg, TitlesFollowTheLanguage)
{
    const struct {
        TMsgDlgType type;
        const char* en;
        const char* de;
    } cases[] = {
        {mtWarning, "Warning", "Warnung"},
        {mtError, "Error", "Fehler"},
        {mtInformation, "Information", "Information"},
        {mtConfirmation, "Confirm", "Bestätigen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.en);
        SetLanguage(langGerman);
        // The title is looked up when the request is built, so the language must be set before the
        // call. No dialog is shown.
        EXPECT_EQ(TQuvDlg::buildRequest("m", c.type, {mbOK}, mbOK).title, QString::fromUtf8(c.de));
        SetLanguage(langEnglish);
        EXPECT_EQ(TQuvDlg::buildRequest("m", c.type, {mbOK}, mbOK).title, QString::fromUtf8(c.en));
    }
}

TEST(QuvDlg, FileDialogRequestsOfTheTypedWrappers)
{
    TScopedScriptedQuvDlg script;
    QString chosen;
    // One answer for four dialogs: the first one takes it, and the others count as cancelled.
    script->answerFiles({QStringLiteral("/data/a.quv")});
    EXPECT_TRUE(QuvDlg().OpenQuvFile(QStringLiteral("/data/old/x.quv"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("/data/a.quv"));
    EXPECT_FALSE(QuvDlg().SaveCsvFile(QStringLiteral("/out/report.csv"), chosen)); // cancelled
    // Cancelling must not touch the output, so the earlier choice is still there.
    EXPECT_EQ(chosen, QStringLiteral("/data/a.quv"));
    // The results of these two calls do not matter; only the requests they leave behind are
    // examined below.
    QuvDlg().SaveQveFile(QStringLiteral("/out/.qve"), chosen);
    QuvDlg().SaveFile(QStringLiteral("t"), QStringLiteral("/out/name.bin"), QStringLiteral(".bin"),
                      QStringLiteral("Bin|*.bin"), true, chosen);

    ASSERT_EQ(script->fileDialogs.size(), 4u);
    // The references are taken after the last dialog, so no new entry can move what they refer to.
    const TFileDlgRequest& open = script->fileDialogs[0];
    EXPECT_EQ(open.kind, fdOpen);
    // The start folder is cut from the path passed in, so the last file used leads back to its
    // folder.
    EXPECT_EQ(open.initialDir, QStringLiteral("/data/old/"));
    // The extension is stored without its dot, although SaveFile takes one with a dot.
    EXPECT_EQ(open.defaultExt, QStringLiteral("quv"));
    EXPECT_EQ(open.filter, QStringLiteral("QUV file (*.quv)|*.quv"));
    EXPECT_TRUE(open.fileMustExist && open.pathMustExist && !open.multiple);
    const TFileDlgRequest& save = script->fileDialogs[1];
    EXPECT_EQ(save.kind, fdSave);
    EXPECT_EQ(save.initialDir, QStringLiteral("/out/"));
    EXPECT_EQ(save.proposedName, QStringLiteral("report.csv"));
    EXPECT_EQ(save.filter, QStringLiteral("Text (*.csv)|*.csv"));
    EXPECT_TRUE(save.overwritePrompt && save.pathMustExist);
    // A bare extension, or only the folder asked for, proposes no name.
    EXPECT_EQ(script->fileDialogs[2].proposedName, QString());
    EXPECT_EQ(script->fileDialogs[3].proposedName, QString());
    // A label that already names its pattern is kept as it is, so the pattern does not appear
    // twice.
    EXPECT_EQ(QtNameFilters(open.filter), QStringList{QStringLiteral("QUV file (*.quv)")});
    // Here the label has no pattern, so it is added in brackets, with Qt's blanks in place of the
    // semicolons.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Bin|*.bin;*.b")), QStringList{QStringLiteral("Bin (*.bin *.b)")});
}

TEST(QuvDlg, FileDialogsWhileClosingShowNothing)
{
    TScopedScriptedQuvDlg script;
    // An answer is ready, so a dialog that still opened would change chosen.
    script->answerFiles({QStringLiteral("/x.qve")});
    const ClosingFlag closing(true);
    QString chosen = QStringLiteral("unchanged");
    std::uint32_t colour = 0;
    EXPECT_FALSE(QuvDlg().OpenQveFile(QString(), chosen));
    EXPECT_FALSE(QuvDlg().SaveQuvFile(QString(), chosen));
    EXPECT_FALSE(QuvDlg().SelectColor(0x123456, colour));
    EXPECT_EQ(chosen, QStringLiteral("unchanged"));
    // The colour is set to the start value even though the call returns false, unlike the file
    // name, which keeps its old content.
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_TRUE(script->fileDialogs.empty());
    EXPECT_EQ(script->colorDialogs, 0);
}

TEST(QuvDlg, CreateQveFileMakesAMissingFileOrSaysItCannot)
{
    QTemporaryDir dir;
    TScopedScriptedQuvDlg script;
    const QString fresh = dir.filePath(QStringLiteral("new.qve"));
    script->answerFiles({fresh});
    QString chosen;
    EXPECT_TRUE(QuvDlg().CreateQveFile(dir.path(), chosen));
    EXPECT_EQ(chosen, fresh);
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    // The dialog has to accept a name that does not exist yet, or no new file could be chosen.
    EXPECT_FALSE(script->fileDialogs.front().fileMustExist);

    // The parent folder does not exist and is not created along the way, so making the file fails.
    const QString impossible = dir.filePath(QStringLiteral("missing/folder/new.qve"));
    script->answerFiles({impossible});
    // Still holds the path from the first call, so it is cleared to show that the failed call
    // stores nothing.
    chosen.clear();
    EXPECT_FALSE(QuvDlg().CreateQveFile(dir.path(), chosen));
    EXPECT_TRUE(chosen.isEmpty());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].type, mtError);
    // The message names the path, so the user can see which file could not be made.
    EXPECT_TRUE(script->shown[0].message.contains(impossible));
}

TEST(QuvDlg, FolderBrowserAddsTheSeparator)
{
    TScopedScriptedQuvDlg script;
    script->answerFiles({QStringLiteral("/data/picked")});
    QString out = QStringLiteral("old");
    EXPECT_TRUE(QuvDlg().SelectDir(QStringLiteral("Pick"), QStringLiteral("/data/"), out));
    EXPECT_EQ(out, QStringLiteral("/data/picked/"));
    const TFileDlgRequest& request = script->fileDialogs.front();
    EXPECT_EQ(request.kind, fdFolder);
    // The separator is removed from the start folder but added to the result: "/data/" goes in as
    // "/data", and "/data/picked" comes out as "/data/picked/".
    EXPECT_EQ(request.initialDir, QStringLiteral("/data"));
    EXPECT_EQ(request.caption, QStringLiteral("Pick"));
    EXPECT_TRUE(request.allowCreateDirs);
    // The form without a caption. No answer is left, so it counts as cancelled and empties the
    // output, whereas a cancelled file dialog leaves it alone. Callers that need the old folder
    // must keep a copy.
    EXPECT_FALSE(QuvDlg().SelectDir(QStringLiteral("/data"), out));
    EXPECT_TRUE(out.isEmpty());
}
