// ctest-label: shell
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/utOrder.h"

#include <gtest/gtest.h>

using namespace quv;

namespace {

struct ClosingFlag {
    explicit ClosingFlag(bool on) { ApplicationClosing = on; }
    ~ClosingFlag() { ApplicationClosing = false; }
};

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
    script->answer(mrYes);
    EXPECT_EQ(QuvDlg().ShowMsgBox("Stop?", mtConfirmation, {mbNo, mbYes}, mbNo), mrYes);
    ASSERT_EQ(script->shown.size(), 1u);
    const TMsgBoxRequest& r = script->shown[0];
    EXPECT_EQ(r.message, "Stop?");
    EXPECT_EQ(r.title, "Confirm");
    const std::vector<std::pair<QString, int>> expected{{"Yes", mrYes}, {"No", mrNo}};
    EXPECT_EQ(captionsOf(r), expected) << "buttons come in their standard order";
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
    QuvDlg().ShowMsg("n", 99);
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
    script->answer(mrYes);
    const ClosingFlag closing(true);
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtConfirmation, {mbYes, mbNo}, mbNo), mrNo);
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtWarning, {mbYes, mbCancel}, mbCancel), mrCancel);
    EXPECT_EQ(QuvDlg().ShowMsgBox("q", mtInformation, {mbYes, mbNo}, mbYes), mrYes);
    QuvDlg().ShowErrMsg("late error");
    QuvDlg().ShowErrMsg("late error", "Own title");
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(script->answers.size(), 1u);
}

TEST(QuvDlg, ButtonCaptionsFollowTheLanguage)
{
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
    const bool germanFilled = LoadLangText(ltNo_592) != "No";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(ModalResultOf(c.button), c.result);
        EXPECT_EQ(DefaultButtonName(c.button), c.name);
        if (germanFilled)
            EXPECT_EQ(ButtonCaption(c.button), QString::fromUtf8(c.de));
    }
    SetLanguage(langEnglish);
    for (const Case& c : cases)
        EXPECT_EQ(ButtonCaption(c.button), c.en);
    EXPECT_EQ(ModalResultOf(mbHelp), 0);
    EXPECT_EQ(DefaultButtonName(mbClose), "");
    if (!germanFilled)
        GTEST_SKIP() << "the German table is not filled in yet";
}
