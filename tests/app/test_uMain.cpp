// ctest-label: shell
#include "support/HermeticHome.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/welcome/uViewWelcome.h"
#include "app/ufInternDebugView.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QListWidget>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Creates a one-byte file together with the folders above it, so a nested path such as
// Service/deeper/c.exe needs no setup. With executable set, the owner's execute bit is added to
// the permissions the file already has, which lets a name without .exe still count as a tool.
void touch(const QString& path, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

} // namespace

// Five files go in and three tools come out. b.exe counts by its ending and runner by its execute
// bit, while readme.txt has neither. Service/a.exe is found one level down, but
// Service/deeper/c.exe lies two levels down and is left out. The order is part of the result: b
// and runner from the folder itself, then a from the subfolder.
TEST(ExternalTools, ToolsOfTheFolderFirstThenOneGroupPerSubfolder)
{
    QTemporaryDir tools;
    touch(tools.filePath("b.exe"));
    touch(tools.filePath("readme.txt"));
    touch(tools.filePath("runner"), true);
    touch(tools.filePath("Service/a.exe"));
    touch(tools.filePath("Service/deeper/c.exe"));
    const auto found = ScanExternalTools(tools.path());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].DisplayName, "b");
    EXPECT_EQ(found[0].Category, LoadLangText(ltGeneral));
    EXPECT_EQ(found[1].DisplayName, "runner");
    EXPECT_EQ(found[2].DisplayName, "a");
    EXPECT_EQ(found[2].Category, "Service");
    EXPECT_EQ(found[2].FilePath, tools.filePath("Service/a.exe"));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ScanExternalTools(tools.filePath("missing")).empty());
}

TEST(ExternalTools, MissingToolGivesOneErrorBox)
{
    // Must exist before the launch: it takes the place of the real message box and records each
    // one in shown, so nothing waits for a click.
    TScopedScriptedQuvDlg boxes;
    EXPECT_FALSE(LaunchExternalTool("/no/such/tool.exe", {"a b"}));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    // The path is the last line of the message, after a line break, so the user sees which file
    // was looked for.
    EXPECT_TRUE(boxes->shown[0].message.endsWith("\n/no/such/tool.exe"));
    EXPECT_EQ(boxes->shown[0].title, "Application Not Found");
    ASSERT_EQ(boxes->shown[0].buttons.size(), 1u);
    EXPECT_EQ(boxes->shown[0].buttons[0].modalResult, mrOk);
}

TEST(MainWindowPlacement, FirstRunOpensMaximisedUpToFullHd)
{
    // The limit is inclusive: a width of 1920 still opens maximised, 2560 does not.
    EXPECT_TRUE(OpensMaximised(1920));
    EXPECT_TRUE(OpensMaximised(1366));
    EXPECT_FALSE(OpensMaximised(2560));
}

TEST(MainWindowTimeZone, NameAndSignedOffset)
{
    // One moment serves both the text and the expected offset, so a change of daylight saving time
    // between two clock readings cannot make them differ.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = TimeZoneText(now);
    const QRegularExpression form(R"(^.* \(([+-])(\d\d):(\d\d):(\d\d)\)$)");
    const auto m = form.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // The sign applies to the whole sum, not just to the hours: (-03:30:00) gives -(3 * 3600 + 30
    // * 60) = -12600 seconds, the form in which offsetFromUtc answers.
    const int seconds = (m.captured(1) == "-" ? -1 : 1)
        * (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60 + m.captured(4).toInt());
    EXPECT_EQ(seconds, QTimeZone::systemTimeZone().offsetFromUtc(now));
}

TEST(DebugWindow, AddTextAppendsAfterShowText)
{
    TfrmInternDebug debug;
    debug.showText(QStringList{"one", "two", "three"});
    debug.addText("four");
    EXPECT_EQ(debug.memOutput()->toPlainText(), "one\ntwo\nthree\nfour");
    // showText replaces all that was there, including the line added by addText.
    debug.showText("only");
    EXPECT_EQ(debug.memOutput()->toPlainText(), "only");
    // Writing text must not open the window; only show does that.
    EXPECT_FALSE(debug.isVisible());
    debug.show();
    EXPECT_EQ(debug.memOutput()->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont)) << "shown in the fixed font";
    debug.hide();
}

class MainWindowTest : public ::testing::Test {
protected:
    // The hermetic check comes first because the next step wipes the program's stored settings. If
    // it fails, the fixture stops here and the test body does not run. The configuration in memory
    // is global, so it is reset as well, or one test's language would reach the next.
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::kHermetic);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora").clear();
        ResetRegistryConfig();
    }
};

TEST_F(MainWindowTest, LanguageChoiceOffersEnglishAndGermanAndStoresAtOnce)
{
    // Set before the window is built, to a language that is not among the two entries. The box
    // then falls back to index 0, English.
    RegistryConfig.iRegLanguage = langDevelopment;
    TMainForm main;
    ASSERT_EQ(main.icbAppLang()->count(), 2);
    EXPECT_EQ(main.icbAppLang()->itemData(0).toInt(), langEnglish);
    EXPECT_EQ(main.icbAppLang()->itemData(1).toInt(), langGerman);
    EXPECT_EQ(main.icbAppLang()->currentIndex(), 0);

    // Emits the signal that Qt sends for a user's choice. Setting the current index from code
    // would not emit it, so the handler would not run.
    main.icbAppLang()->activated(1);
    EXPECT_EQ(RegistryConfig.iRegLanguage, langGerman);
    // A second settings object reads the stored value, which shows that the choice was written at
    // once and not kept until the window closes.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
    EXPECT_EQ(s.value("Language").toInt(), langGerman);
    EXPECT_EQ(CurrentLanguage(), langEnglish) << "the interface changes at the next start";
}

TEST_F(MainWindowTest, MenuPagesBuiltWhenFirstOpenedShowWhatTheWindowTookAtItsStart)
{
    RegistryConfig.iRegLanguage = langGerman;
    TMainForm main;
    // The log setting and the tools list change after the window is built but before its menu
    // pages exist. The pages must pick both up when they are built later.
    AppSettings->setShowConnectionLog(true);
    QTemporaryDir tools;
    touch(tools.filePath("Service/a.exe"));
    main.FillExternalToolsList(tools.path());
    // Looked up by object name, which finds the widget only if it has already been created.
    EXPECT_EQ(main.findChild<QComboBox*>("icbAppLang"), nullptr) << "nothing is built before the menu opens";

    main.openBackstage(TMainForm::bsTabApplicationSettings);
    EXPECT_TRUE(main.isBackstageOpen());
    auto* language = main.findChild<QComboBox*>("icbAppLang");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->currentData().toInt(), langGerman);
    auto* zone = main.findChild<QLabel*>("lblUsersTimeZoneValue");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->text(), TimeZoneText(QDateTime::currentDateTime()));
    auto* conLog = main.findChild<QCheckBox*>("show_con_log");
    ASSERT_NE(conLog, nullptr);
    EXPECT_TRUE(conLog->isChecked());
    // The tools found at the start are listed, in their group.
    QTreeWidget* list = main.lvExternalTools();
    // The tree has two levels: the category is the top item and the tool its child. The child
    // carries the full path in its user data, while the readme and empty groups do not arise here.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Service");
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toString(), tools.filePath("Service/a.exe"));

    // A page chosen in the side list is the page shown.
    main.backstagePages->setCurrentRow(TMainForm::bsTabExternalTools);
    auto* content = main.findChild<QStackedWidget*>("backstageContent");
    ASSERT_NE(content, nullptr);
    // The side list's row and the content stack's index use the same constants, so pages must be
    // added to both in the same order.
    EXPECT_EQ(content->currentIndex(), TMainForm::bsTabExternalTools);
}

TEST_F(MainWindowTest, DestructionWritesRegistryThenSettings)
{
    QString iniPath;
    {
        // The inner scope ends the window's life before the checks below, since its destruction is
        // what writes the two stores.
        TMainForm main;
        main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
        ASSERT_TRUE(AppSettings);
        // Copied out now, because AppSettings is gone once the window has been destroyed.
        iniPath = AppSettings->IniFileLocation();
        EXPECT_TRUE(iniPath.startsWith(quvtest::hermeticHome().path())) << iniPath.toStdString();
        // Both values are changed in memory only. They reach the registry store and the ini file
        // through the destruction, as LocDate 3 and show_con_log=1.
        RegistryConfig.iRegLocDate = 3;
        AppSettings->setShowConnectionLog(true);
    }
    EXPECT_FALSE(AppSettings);
    EXPECT_EQ(GUIApplication(), nullptr);
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
    EXPECT_EQ(s.value("LocDate").toInt(), 3);
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("show_con_log=1"));
}

TEST_F(MainWindowTest, RegisteredMessageAsksTheDataFilesViewToCheck)
{
    TMainForm main;
    main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
    QLocalSocket socket;
    // Plays the part of another process: it connects to the local socket in the runtime folder
    // that is named after the message itself.
    socket.connectToServer(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/"
                           + QString::fromLatin1(kQuvoraMessageName));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(kQuvoraMessageName);
    socket.flush();
    // The message arrives through the event loop, so the loop has to be turned by hand. It ends at
    // the first counted request, or after 50 rounds of at most 20 ms, about one second.
    for (int i = 0; i < 50 && main.GUIApp()->DataFilesView()->verifyRequests() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(main.GUIApp()->DataFilesView()->verifyRequests(), 1);
}

TEST_F(MainWindowTest, NoticePageHiddenWithoutMessage)
{
    TMainForm main;
    main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
    main.show();
    EXPECT_TRUE(main.backstagePages->item(TMainForm::bsTabImportantMessage)->isHidden());
    // The counterpart: only the notice row is tied to a message, so a list with all rows hidden
    // would fail here.
    EXPECT_FALSE(main.backstagePages->item(TMainForm::bsTabFAQ)->isHidden());
    main.hide();
}

TEST_F(MainWindowTest, WindowSizeGoesToTheSecondFieldAndKeepsTheOutcome)
{
    TMainForm main;
    main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
    EXPECT_EQ(main.StatusBar()->currentMessage(), QStringLiteral("Currently Selected Logger"));
    // Field 0 is the status bar's own message and field 1 the label lblStatusField2. An order's
    // outcome in field 0 must survive the resize below, which writes only field 1.
    main.GUIApp()->showStatus(0, QStringLiteral("SN1 finished its order: x"));
    main.show();
    main.resize(900, 700);
    // Lets the resize reach the window, whose handler fills the second field.
    QCoreApplication::processEvents();
    auto* second = main.StatusBar()->findChild<QLabel*>(QStringLiteral("lblStatusField2"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->text().startsWith(QStringLiteral("Outer window size: ")));
    EXPECT_EQ(main.StatusBar()->currentMessage(), QStringLiteral("SN1 finished its order: x"));
    // An empty text clears the second field.
    main.GUIApp()->showStatus(1, QString());
    EXPECT_TRUE(second->text().isEmpty());
}

namespace {

// The window as the start-up shows it, the welcome view first, at one size, once painted.
QImage firstShown(bool prepared)
{
    TMainForm main;
    main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
    // The only difference between the two kinds of picture. View, size and event handling stay the
    // same, so any differing pixel comes from the preparation.
    if (prepared)
        main.prepareFirstShow();
    main.GUIApp()->activateView(main.GUIApp()->WelcomeView());
    main.resize(1100, 700);
    main.show();
    // Gives layout and painting their turn before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = main.grab().toImage();
    main.hide();
    return shot;
}

} // namespace

TEST_F(MainWindowTest, PreparedWhileHiddenEveryViewIsBuiltAndTheFirstShowLooksTheSame)
{
    {
        TMainForm main;
        main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
        main.prepareFirstShow();
        EXPECT_FALSE(main.isVisible());
        auto* viewer = main.findChild<QWidget*>("ViewViewer");
        ASSERT_NE(viewer, nullptr) << "the viewer is built before the window shows";
        // The accessor must return the widget built during the preparation, not create a second
        // viewer on first use.
        EXPECT_EQ(static_cast<QWidget*>(main.GUIApp()->ViewerView()), viewer) << "and only once";
        EXPECT_FALSE(main.windowIcon().isNull());
        EXPECT_EQ(main.GUIApp()->WelcomeView()->imgFAQ->icon().availableSizes(), QList<QSize>{QSize(300, 72)});
    }
    // The first drawing in a process may shade a picture's text a little differently.
    firstShown(false);
    // The picture before this one is thrown away as a warm-up, so the two that are compared are
    // both later drawings.
    const QImage plain = firstShown(false);
    const QImage prepared = firstShown(true);
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(prepared == plain) << "the preparation changes nothing that is seen";
}

TEST_F(MainWindowTest, ShownUnpreparedTheWindowHasItsIcon)
{
    // The icon must not depend on prepareFirstShow: showing the window sets it too.
    TMainForm main;
    main.setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(main));
    main.show();
    EXPECT_FALSE(main.windowIcon().isNull());
    main.hide();
}
