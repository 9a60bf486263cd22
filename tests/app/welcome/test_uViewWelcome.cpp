// ctest-label: welcome
// The welcome view against a local Python http.server: the message set fetched once, texts by
// the registry language with the English fallback, the new-version notice, the error box of a
// bad answer, and the download (compared with the served bytes by Python's hashlib; a failed
// download leaves the folder as it was). Offscreen, with the dialog service scripted.
#include "support/EventLoop.h"
#include "app/welcome/WebTestServer.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/welcome/uViewWelcome.h"
#include "app/welcome/ufImportantMessage.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace quv;
using quvtest::WebTestServer;

namespace {

const char* const kSetPath = "/wp-json/quvx/v1/messages/";

// Hashes the file in a separate Python process, so the comparison does not rest on the code under
// test. The path goes in as an argument and needs no quoting. If Python fails, the result is an
// empty string, so a caller must also check the length.
QString sha256Of(const QString& path)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb').read()).hexdigest())", path});
    python.waitForFinished(20000);
    return QString::fromLatin1(python.readAllStandardOutput().trimmed());
}

QString runningVersionText()
{
    const TWebVersion v = RunningVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
}

// Gives each test a fresh view on top of the settings and server of the base fixture. The view is
// created but not shown or activated; a test that needs either does it itself.
class WelcomeViewTest : public quvtest::WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for
        // here before a view is built without settings or server. The view then stays null, which
        // the delete in TearDown accepts.
        if (HasFatalFailure())
            return;
        view = TQUVFrame::create<TViewWelcome>(&host, nullptr);
    }
    void TearDown() override
    {
        // The view goes first, while the host and the settings that the base TearDown drops still
        // exist.
        delete view;
        WebServiceFixture::TearDown();
    }

    // Publishes the message set together with any further routes, such as a file to download. The
    // route file is written anew, so a second call replaces all earlier routes instead of adding
    // to them.
    void serveSet(const QJsonObject& set, QJsonObject routes = {})
    {
        routes.insert(kSetPath, WebTestServer::body(QJsonDocument(set).toJson()));
        server.setRoutes(routes);
    }
    // Reads the panel's own hidden flag. isVisible() would be false in the tests that never show
    // the host, whatever the view decided.
    bool noticeShown() const { return !view->pnlNewApplicationAvailable->isHidden(); }

    QWidget host;
    TViewWelcome* view = nullptr;
};

} // namespace

TEST_F(WelcomeViewTest, MessageSetOnceGermanFallsBackToEnglishNewVersionShown)
{
    // There is no German general text, so that one must fall back to English, while the important
    // message exists in both languages and must not.
    serveSet({{"general_en", "<b>Hello</b> <a href=\"https://evil.example\">click</a>"},
              {"important_message_de", "Wichtig"},
              {"important_message_en", "Important"},
              {"software_latest_version", "99.0.0"},
              {"software_latest_version_url", server.origin() + "/files/setup-1.4.0.zip"}});
    RegistryConfig.iRegLanguage = langGerman;
    EXPECT_TRUE(view->fetchQUVXInternetData());
    // The second call returns false without asking again; the single request in the server's log
    // confirms it.
    EXPECT_FALSE(view->fetchQUVXInternetData()) << "fetched at most once";
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, kSetPath);
    // The query value differs from run to run, so its form of 17 digits is checked and not its
    // content.
    EXPECT_TRUE(QRegularExpression("^nocache=\\d{17}$").match(seen[0].query).hasMatch());

    view->updateView(viewACTIVATE);
    EXPECT_TRUE(noticeShown());
    EXPECT_FALSE(view->pnlNotifications->isHidden());
    // The served markup must appear letter for letter: as plain text the link in it cannot be
    // clicked.
    EXPECT_EQ(view->lblGeneralMessage->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->lblGeneralMessage->text(), "<b>Hello</b> <a href=\"https://evil.example\">click</a>");
    EXPECT_EQ(view->getImportantMessageText(), "Wichtig");
    EXPECT_FALSE(view->imgFAQDe->isHidden());
    EXPECT_TRUE(view->imgFAQ->isHidden());
    // An icon without a picture has an empty size list, so this tells a drawn picture from a
    // button that is merely not hidden.
    EXPECT_EQ(view->imgFAQDe->icon().availableSizes(), QList<QSize>{QSize(300, 72)}) << "the shown picture is drawn";

    // The language choice changes the registry at once: the next activation follows it.
    RegistryConfig.iRegLanguage = langEnglish;
    // No second fetch takes place here: the English text comes from the set already held, so the
    // language is chosen on activation and not when the set arrives.
    view->updateView(viewACTIVATE);
    EXPECT_TRUE(view->imgFAQDe->isHidden());
    EXPECT_FALSE(view->imgFAQ->isHidden());
    EXPECT_EQ(view->imgFAQ->icon().availableSizes(), QList<QSize>{QSize(300, 72)});
    EXPECT_EQ(view->getImportantMessageText(), "Important");
}

// Covers the path on which updateView is never called: showing the view must be enough to build
// its content and draw the picture.
TEST_F(WelcomeViewTest, ShownWithoutActivationItShowsItsContentAndTheHelpPicture)
{
    host.resize(1200, 800);
    view->resize(1200, 800);
    host.show();
    view->show();
    // Lets the events posted by showing run before the content is looked at. Host and view are
    // both shown, so isVisible() is meaningful in this test.
    QCoreApplication::processEvents();
    ASSERT_NE(view->scbMainView->widget(), nullptr);
    EXPECT_EQ(view->scbMainView->widget()->objectName(), "welcomeContent");
    EXPECT_TRUE(view->lblTitleMain->isVisible());
    EXPECT_TRUE(view->lblCopyright->isVisible());
    EXPECT_TRUE(view->imgFAQ->isVisible());
    EXPECT_EQ(view->imgFAQ->icon().availableSizes(), QList<QSize>{QSize(300, 72)});
    host.hide();
}

TEST_F(WelcomeViewTest, PreparedAheadItDrawsThePictureOfTheInterfaceLanguage)
{
    // The language has to be set before the preparation, which chooses the picture by it. The view
    // stays unshown, hence the checks with isHidden().
    RegistryConfig.iRegLanguage = langGerman;
    view->prepareFirstShow();
    EXPECT_EQ(view->imgFAQDe->icon().availableSizes(), QList<QSize>{QSize(300, 72)});
    EXPECT_TRUE(view->imgFAQ->isHidden());
    EXPECT_EQ(view->scbMainView->widget()->objectName(), "welcomeContent");
}

TEST_F(WelcomeViewTest, NoticeOnlyForAHigherPublishedVersion)
{
    const struct {
        QString published;
        // The running version itself brings no notice, since the published one must be higher, and
        // neither does a text that is no version.
        bool shown;
    } cases[] = {{runningVersionText(), false}, {"1.2", false}, {"not a version", false}, {"999.0.0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published.toStdString());
        // A view fetches its set at most once, so each case needs a new one to see its own answer.
        delete view;
        view = TQUVFrame::create<TViewWelcome>(&host, nullptr);
        serveSet({{"software_latest_version", c.published}});
        // An unusable version text does not make the fetch fail; it just brings no notice.
        ASSERT_TRUE(view->fetchQUVXInternetData());
        view->updateView(viewACTIVATE);
        EXPECT_EQ(noticeShown(), c.shown);
        // The set holds no general text, so its label stays hidden even in the case where the
        // notice appears.
        EXPECT_TRUE(view->lblGeneralMessage->isHidden());
    }
}

// Separates two kinds of failure: an answer that arrives but is not a JSON object is reported in a
// box, while a missing, empty or absent answer is passed over. In both kinds the fetch returns
// false and the view shows no messages.
TEST_F(WelcomeViewTest, BadAnswersGiveOneErrorBoxFailuresAreSilent)
{
    const struct {
        const char* name;
        QJsonObject answer;
        int boxes;
    } cases[] = {
        {"malformed JSON", WebTestServer::body("{\"general_en\": "), 1},
        {"not an object", WebTestServer::body("[\"general_en\"]"), 1},
        {"not found", WebTestServer::body("{}", 404), 0},
        {"empty", WebTestServer::body(""), 0},
        {"never answers", QJsonObject{{"stall", true}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete view;
        view = TQUVFrame::create<TViewWelcome>(&host, nullptr);
        server.setRoutes({{kSetPath, c.answer}});
        // Has to exist before the fetch to catch its boxes, and is new in each round so that the
        // count belongs to one case.
        TScopedScriptedQuvDlg boxes;
        EXPECT_FALSE(view->fetchQUVXInternetData());
        ASSERT_EQ(boxes->shown.size(), size_t(c.boxes));
        if (c.boxes) {
            EXPECT_TRUE(boxes->shown[0].message.endsWith("Error parsing JSON"));
        }
        view->updateView(viewACTIVATE);
        EXPECT_TRUE(view->pnlNotifications->isHidden());
        EXPECT_TRUE(view->getImportantMessageText().isEmpty());
    }
}

TEST_F(WelcomeViewTest, NoInternetUseNoRequestNothingShown)
{
    // The set offers both a text and a higher version, so an empty view can't be put down to an
    // empty answer.
    serveSet({{"general_en", "Hello"}, {"software_latest_version", "99.0.0"}});
    AppSettings->setUseInternet(false);
    EXPECT_FALSE(view->fetchQUVXInternetData());
    view->updateView(viewACTIVATE);
    EXPECT_TRUE(view->pnlNotifications->isHidden());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WelcomeViewTest, DownloadSavesExactlyTheServedBytes)
{
    // The bytes may start uninitialized because the loop below fills each of them. Random content
    // brings in zeros and line ends, which a text conversion on the way would change.
    QByteArray served(300 * 1024, Qt::Uninitialized);
    for (char& b : served)
        b = char(QRandomGenerator::global()->bounded(256));
    QFile file(server.filePath("setup.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(served);
    // Closing flushes the data to disk before the server reads the file.
    file.close();
    // The address carries a query with slashes and dots. The name proposed for saving must come
    // from the path alone, and the route is likewise keyed by the path without the query.
    serveSet({{"software_latest_version", "99.0.0"},
              {"software_latest_version_url", server.origin() + "/files/setup-1.4.0.zip?token=../../x"}},
             {{"/files/setup-1.4.0.zip", QJsonObject{{"file", file.fileName()}}}});
    ASSERT_TRUE(view->fetchQUVXInternetData());
    view->updateView(viewACTIVATE);

    QTemporaryDir target;
    const QString chosenPath = target.filePath("setup-1.4.0.zip");
    TScopedScriptedQuvDlg boxes;
    boxes->answerFiles({chosenPath});
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    // sendEvent delivers the release at once and the scripted dialog answers without waiting, so
    // the save request can be checked on the next line, before the transfer ends.
    QCoreApplication::sendEvent(view->lblNewApplicationAvailable, &click);
    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    const TFileDlgRequest& dialog = boxes->fileDialogs[0];
    EXPECT_EQ(dialog.kind, fdSave);
    EXPECT_EQ(dialog.title, LoadLangText(ltSaveLatestQuvora));
    EXPECT_EQ(dialog.proposedName, "setup-1.4.0.zip");
    EXPECT_EQ(dialog.defaultExt, "zip");
    EXPECT_TRUE(dialog.overwritePrompt);
    EXPECT_EQ(QDir(dialog.initialDir).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).absolutePath());
    // The transfer needs a running event loop; the limit of 30 seconds keeps a hanging download
    // from blocking the test.
    ASSERT_TRUE(quvtest::spinUntil([&] { return !view->downloadRunning(); }, 30000));

    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltDownloadCompleted));
    EXPECT_EQ(sha256Of(chosenPath), sha256Of(file.fileName()));
    // Two failed Python runs would give equal empty strings above; 64 hex digits show that a hash
    // was really computed.
    EXPECT_EQ(sha256Of(chosenPath).size(), 64);
    EXPECT_EQ(view->progSoftwareDownload->value(), 100);
    // Nothing but the chosen file may be left in the folder.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"setup-1.4.0.zip"});
}

TEST_F(WelcomeViewTest, FailedDownloadLeavesTheOldFileAndNoOther)
{
    // No route is set for this address, so the server answers it with 404.
    serveSet({{"software_latest_version", "99.0.0"},
              {"software_latest_version_url", server.origin() + "/files/missing.zip"}});
    ASSERT_TRUE(view->fetchQUVXInternetData());
    QTemporaryDir target;
    const QString chosenPath = target.filePath("missing.zip");
    QFile old(chosenPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous download");
    old.close();

    TScopedScriptedQuvDlg boxes;
    boxes->answerFiles({chosenPath});
    view->downloadLatestVersion();
    ASSERT_TRUE(quvtest::spinUntil([&] { return !view->downloadRunning(); }, 30000));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    EXPECT_TRUE(boxes->shown[0].message.contains("404"));
    // Opens the path again, so what is read is the file now standing there, after the failed
    // transfer.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the previous download");
    // Hidden files are listed too, so a leftover partial file with a leading dot would show up.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"missing.zip"});
    EXPECT_TRUE(view->progSoftwareDownload->isHidden());
}

TEST_F(WelcomeViewTest, CancelledSaveDialogFetchesNothing)
{
    serveSet({{"software_latest_version", "99.0.0"},
              {"software_latest_version_url", server.origin() + "/files/setup.zip"}});
    ASSERT_TRUE(view->fetchQUVXInternetData());
    // No file answer is scripted, which makes the save dialog return as cancelled.
    TScopedScriptedQuvDlg boxes;
    view->downloadLatestVersion();
    EXPECT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_FALSE(view->downloadRunning());
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(server.requests().size(), 1u) << "only the message set was asked for";
}

TEST_F(WelcomeViewTest, DownloadOnlyFromAnAllowedAddress)
{
    // Plain HTTP is let through for the test server's own origin, so another host with the same
    // scheme is still refused, as are other schemes.
    for (const QString& address : {QString("http://downloads.example/setup.zip"), QString("ftp://x.example/a.zip"),
                                   QString("javascript:alert(1)")}) {
        SCOPED_TRACE(address.toStdString());
        delete view;
        view = TQUVFrame::create<TViewWelcome>(&host, nullptr);
        serveSet({{"software_latest_version", "99.0.0"}, {"software_latest_version_url", address}});
        // The fetch accepts the set whatever its address; the address is judged when the download
        // is asked for, before a save dialog opens.
        ASSERT_TRUE(view->fetchQUVXInternetData());
        TScopedScriptedQuvDlg boxes;
        view->downloadLatestVersion();
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltTheDownloadAddressIsNotSecure));
        EXPECT_TRUE(boxes->fileDialogs.empty()) << "no save dialog for a refused address";
        EXPECT_FALSE(view->downloadRunning());
    }
}

TEST_F(WelcomeViewTest, SlidesOnlyOnAWideView)
{
    host.resize(1900, 900);
    host.show();
    view->show();
    // The width of the view itself counts. Slides appear at 1900 and are gone at 1849, so the
    // limit lies between the two; both waits give the event loop time to apply the change.
    view->resize(1900, 900);
    ASSERT_TRUE(quvtest::spinUntil([&] { return !view->pnlWelcomeSlide->isHidden(); }, 5000));
    // Each slide shows its picture (drawn when the slides first appear).
    for (int i = 1; i <= 5; ++i) {
        const auto* picture = view->findChild<QLabel*>(QStringLiteral("imgWelcomeSlide%1").arg(i));
        ASSERT_NE(picture, nullptr) << i;
        // The size is taken without the screen's pixel ratio, so it also holds on a high-density
        // display.
        EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(300, 180)) << i;
    }
    view->resize(1849, 900);
    ASSERT_TRUE(quvtest::spinUntil([&] { return view->pnlWelcomeSlide->isHidden(); }, 5000));
    host.hide();
}

TEST(ImportantMessageDialog, TickedBoxAnswersYesTextIsPlain)
{
    TFormImportantMessage dialog;
    EXPECT_EQ(dialog.windowTitle(), LoadLangText(ltImportantNotice));
    EXPECT_EQ(dialog.cxCheckBox1->text(), LoadLangText(ltDoNotShowTheImportant));
    // The ticked round comes first, so the second one proves that the tick is not carried over to
    // the next showing.
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        bool answered = false;
        // showMessage blocks until the dialog is closed, so the answer must be queued beforehand;
        // the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.cxLabel1->textFormat(), Qt::PlainText);
            EXPECT_EQ(dialog.cxLabel1->text(), "<b>markup</b>");
            EXPECT_FALSE(dialog.cxCheckBox1->isChecked()) << "every showing starts unticked";
            dialog.cxCheckBox1->setChecked(tick);
            dialog.cxButton1->click();
            answered = true;
        });
        EXPECT_EQ(dialog.showMessage("<b>markup</b>"), tick);
        // Without this, a dialog that returned false without ever showing would pass the unticked
        // round.
        EXPECT_TRUE(answered);
    }
}

namespace {

// The program's main window with its views, on fresh settings, and the web service it asks.
class WelcomeMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to come before the clear below, which wipes the user's stored settings and may
        // run only in the isolated test home.
        ASSERT_TRUE(quvtest::kHermetic);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora").clear();
        ResetRegistryConfig();
        ASSERT_TRUE(server.running());
        server.serveTheProgram();
    }
    // The window, once the service's answers are set.
    TMainForm& openMain()
    {
        window = std::make_unique<TMainForm>();
        // The application object is built on the window, so the window must exist first. GUIApp()
        // and the views behind it can be used from here on.
        window->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*window));
        return *window;
    }

    WebTestServer server;
    // Declared after the server so that it is destroyed first, while the server is still there.
    std::unique_ptr<TMainForm> window;
};

} // namespace

TEST_F(WelcomeMainWindow, NoticePageShowsTheImportantMessageTestButtonOpensTheLoggers)
{
    server.setRoutes({{kSetPath, WebTestServer::body(R"({"important_message_en": "<i>Service notice</i>"})")}});
    TMainForm& main = openMain();
    // The set is fetched before the window is shown, so the notice page has its text by the time
    // its entry is checked.
    ASSERT_TRUE(main.GUIApp()->WelcomeView()->fetchQUVXInternetData());
    main.show();
    EXPECT_FALSE(main.backstagePages->item(TMainForm::bsTabImportantMessage)->isHidden());
    // Had the text been read as HTML, toPlainText() would have dropped the tags; finding them
    // proves it was set as plain text.
    EXPECT_EQ(main.memImportantMessages()->toPlainText(), "<i>Service notice</i>");

    // The welcome view's "Test" button leads to the data loggers view.
    main.GUIApp()->activateView(main.GUIApp()->WelcomeView());
    main.GUIApp()->WelcomeView()->btnTest->trigger();
    EXPECT_EQ(main.GUIApp()->CurrentView(), static_cast<TQUVView*>(main.GUIApp()->DataloggersView()));
    main.hide();
}

TEST_F(WelcomeMainWindow, AFailedMessageSetRequestLeavesTheStatusBarAlone)
{
    server.setRoutes({{kSetPath, WebTestServer::body("{}", 404)}});
    TMainForm& main = openMain();
    // Clears what opening the window may have left, so a text found at the end can only have come
    // afterwards.
    main.statusBar()->clearMessage();
    EXPECT_FALSE(main.GUIApp()->WelcomeView()->fetchQUVXInternetData());
    // Shows that a request really went out, so the empty status bar is not just the result of
    // nothing having been asked.
    EXPECT_FALSE(server.requests().empty());
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty()) << main.statusBar()->currentMessage().toStdString();
}
