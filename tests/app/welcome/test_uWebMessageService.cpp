// ctest-label: welcome
// The web message service: addresses, answers, versions and the start-up message's rules as
// pure functions; the requests against a local Python http.server, whose own log says what
// reached it (the "nocache" stamp, the language suffix, nothing at all with internet use off).
#include "app/welcome/WebTestServer.h"

#include "app/welcome/uWebMessageService.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvReg.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::WebTestServer;

namespace {

// Month, day, minute, second and milliseconds all need leading zeros here, so a stamp without
// padding would come out shorter than the 17 digits of yyyyMMddHHmmsszzz.
const QDateTime kStampTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42));

using WebServiceTest = quvtest::WebServiceFixture;

} // namespace

TEST(WebAddresses, StampAndServicePaths)
{
    EXPECT_EQ(NoCacheStamp(kStampTime), "20240305140709042");
    // The language goes into the path as a suffix of the message's name, while the stamp is the
    // sole query item.
    EXPECT_EQ(ImportantMessageUrl("https://service.example", "de", kStampTime).toString(),
              "https://service.example/wp-json/quvx/v1/messages/important_message_de?nocache=20240305140709042");
    // A base with a path of its own keeps it, and its trailing slash is not doubled. The set's
    // address carries no language, because one answer holds the texts of several languages.
    EXPECT_EQ(MessageSetUrl("https://service.example/base/", kStampTime).toString(),
              "https://service.example/base/wp-json/quvx/v1/messages/?nocache=20240305140709042");
    // Each base breaks one rule: nothing given, no scheme, plain HTTP, another scheme, a query of
    // its own, user data before the host, and no host at all. The refusal is an invalid QUrl, not
    // an exception.
    for (const char* base : {"", "service.example", "http://service.example", "ftp://service.example",
                             "https://service.example/?a=b", "https://user:pw@service.example", "https://"}) {
        SCOPED_TRACE(base);
        EXPECT_FALSE(MessageSetUrl(base, kStampTime).isValid());
    }
}

TEST(WebAddresses, ServiceAddressIsReadFromTheConfigurationNeverWritten)
{
    // The lines below clear and write settings in the user scope. The assertion stops the test
    // first when kHermetic is false, since they would then wipe what is stored there.
    ASSERT_TRUE(quvtest::kHermetic);
    {
        // The block ends the object's life before the configuration is read. QSettings writes
        // pending changes when it is destroyed, so the read starts from an empty store.
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
        s.clear();
    }
    ReadRegistryConfig();
    EXPECT_TRUE(RegistryConfig.sRegWebServiceAddress.isEmpty()) << "no address built in: no request";
    EXPECT_FALSE(MessageSetUrl(RegistryConfig.sRegWebServiceAddress, kStampTime).isValid());
    // The temporary object lives for this one statement, so the value is in the store before the
    // next read.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora")
        .setValue("WebServiceAddress", "https://messages.example");
    ReadRegistryConfig();
    EXPECT_EQ(RegistryConfig.sRegWebServiceAddress, "https://messages.example");
    // This changes the field in memory alone. If WriteRegistryConfig stored the field too, the
    // check below would find the changed address instead of the one set above.
    RegistryConfig.sRegWebServiceAddress = "https://changed.example";
    WriteRegistryConfig();
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora").value("WebServiceAddress"),
              "https://messages.example");
    // Both the store and the global RegistryConfig outlive this test, so each is put back for the
    // tests that run after it.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora").clear();
    ResetRegistryConfig();
}

TEST(WebAddresses, PlainHttpOnlyToTheTestOrigin)
{
    struct Case {
        const char* url;
        bool withoutSwitch;
        bool withSwitch;
    };
    const Case cases[] = {
        {"https://downloads.example/a.zip", true, true},
        {"http://127.0.0.1:8123/a.zip", false, true},
        {"http://127.0.0.1:8124/a.zip", false, false},
        {"http://127.0.0.2:8123/a.zip", false, false},
        {"ftp://downloads.example/a.zip", false, false},
        {"file:///etc/passwd", false, false},
        {"https://user@downloads.example/a.zip", false, false},
    };
    for (const bool on : {false, true}) {
        // An empty QUrl takes the exception away, so the first round runs without it whatever was
        // set before.
        SetPlainHttpTestOrigin(on ? QUrl("http://127.0.0.1:8123") : QUrl());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.url) + (on ? " with the switch" : ""));
            EXPECT_EQ(IsAllowedWebUrl(QUrl(c.url)), on ? c.withSwitch : c.withoutSwitch);
        }
    }
    // The origin stays set between calls, so it is cleared here or later tests would inherit it.
    SetPlainHttpTestOrigin({});
}

TEST(WebAddresses, DownloadNameIsThePathsLastSegmentAlone)
{
    // The name is cut from the decoded path, and query and fragment play no part.
    // "..%2F..%2Fevil.zip" decodes to "../../evil.zip", whose last segment is "evil.zip". An empty
    // segment, a leading dot, a backslash (%5C), a colon (%3A) or a line break (%0A) gives the
    // fallback name instead.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://d.example/files/setup-1.4.0.zip", "setup-1.4.0.zip"},
        {"https://d.example/files/setup.zip?name=../../.bashrc#x", "setup.zip"},
        {"https://d.example/files/", "fallback.zip"},
        {"https://d.example", "fallback.zip"},
        {"https://d.example/files/..", "fallback.zip"},
        {"https://d.example/files/%2E%2E", "fallback.zip"},
        {"https://d.example/files/.profile", "fallback.zip"},
        {"https://d.example/files/a%5C..%5Cb.zip", "fallback.zip"},
        {"https://d.example/files/..%2F..%2Fevil.zip", "evil.zip"},
        {"https://d.example/files/C%3Aevil.zip", "fallback.zip"},
        {"https://d.example/files/a%0Ab.zip", "fallback.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DownloadFileName(QUrl(c.url), "fallback.zip"), c.name);
    }
}

TEST(WebVersions, PublishedAgainstRunning)
{
    // The parts compare as numbers from left to right: 1.10.0 is newer than 1.2.3 because 10 > 2,
    // although it sorts before it as text, and 0.99.99 is older because 0 < 1. Anything but three
    // plain numbers counts as not newer, as does a part too large for 32 bits. Blanks around the
    // version are ignored.
    const TWebVersion running{1, 2, 3};
    const struct {
        const char* published;
        bool newer;
    } cases[] = {
        {"1.10.0", true}, {"1.2.4", true},  {"2.0.0", true},     {"1.2.3", false},   {"1.2.2", false},
        {"0.99.99", false}, {"1.2", false}, {"1.2.3.4", false},  {"1.x.0", false},   {"", false},
        {"-1.0.0", false},  {"1..3", false}, {"9999999999.0.0", false}, {" 1.3.0 ", true}, {"1.3.0-beta", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        EXPECT_EQ(IsNewerVersion(c.published, running), c.newer);
    }
    // Dereferencing the parse result needs a successful parse, so QUVORA_VERSION itself has to
    // keep the three-number form.
    EXPECT_EQ(RunningVersion(), *ParseWebVersion(QUVORA_VERSION));
}

TEST(WebAnswers, ImportantMessageAndMessageSet)
{
    // The text comes back as it was sent: tags stay and "&amp;" is not decoded.
    EXPECT_EQ(ParseImportantMessage(R"({"value": "<b>Hi</b> &amp;"})"), "<b>Hi</b> &amp;");
    // An empty text is a valid answer and differs from a failed parse. The suppression rules below
    // treat it as a case of its own.
    EXPECT_EQ(ParseImportantMessage(R"({"value": ""})"), "");
    // Valid JSON is not enough: the answer must be an object whose "value" is a string, so an
    // array, a bare string, a number and null fail as well.
    for (const char* bad : {"", "{", "[\"value\"]", "\"value\"", "{\"value\": 3}", "{\"other\": \"x\"}", "{\"value\": null}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseImportantMessage(bad));
    }

    const TMessageSetParse good = ParseMessageSet(R"({"general_en": "Hello"})");
    ASSERT_TRUE(good.set);
    EXPECT_TRUE(good.error.isEmpty());
    // The last two inputs are valid JSON but no object, and they get the same error as broken
    // text. The first and last lines of the error are fixed; what stands between them is left open
    // here.
    for (const char* bad : {"{\"general_en\": ", "not json", "[1, 2]", "42"}) {
        SCOPED_TRACE(bad);
        const TMessageSetParse parsed = ParseMessageSet(bad);
        EXPECT_FALSE(parsed.set);
        EXPECT_TRUE(parsed.error.startsWith("Error\n"));
        EXPECT_TRUE(parsed.error.endsWith("\nError parsing JSON"));
    }
}

TEST(WebAnswers, LanguageSuffixFallsBackToEnglish)
{
    // "general_de" holds a number, which forces the way back to "general_en". "only_de" has no
    // English partner, to show that the fallback goes to English and not to whichever language
    // exists.
    const QJsonObject set{{"general_en", "Hello"}, {"general_de", 5}, {"important_message_de", "Achtung"},
                          {"important_message_en", "Attention"}, {"only_de", "Nur"}};
    EXPECT_EQ(GetWebText(set, "general", "de"), "Hello") << "a member that is no string counts as missing";
    EXPECT_EQ(GetWebText(set, "important_message", "de"), "Achtung");
    EXPECT_EQ(GetWebText(set, "important_message", "en"), "Attention");
    EXPECT_FALSE(GetWebText(set, "only", "en"));
    EXPECT_FALSE(GetWebText(set, "missing", "de"));
    EXPECT_FALSE(GetWebText({}, "general", "en"));
}

TEST(ImportantMessage, SuppressionRules)
{
    struct Case {
        const char* name;
        QString sign;
        bool suppressed;
        QString message;
        bool tick;
        bool shown;
        bool suppressedAfter;
    };
    // A text is shown when it is not empty and either differs from the stored sign, ignoring case,
    // or was not suppressed. After a dialog the tick alone decides the new suppression: "seen, not
    // ticked" has the same text with suppressed false, so it shows, and the tick then makes it
    // true. Without a dialog the state ends suppressed.
    const Case cases[] = {
        {"new text shows, not ticked", "", false, "Update soon", false, true, false},
        {"new text shows, ticked", "", false, "Update soon", true, true, true},
        {"seen and ticked: not shown", "Update soon", true, "Update soon", false, false, true},
        {"same text in other case counts as seen", "update SOON", true, "Update soon", false, false, true},
        {"changed text shows again", "Update soon", true, "Maintenance tonight", false, true, false},
        {"seen, not ticked: shows again", "Update soon", false, "Update soon", true, true, true},
        {"empty text suppresses without a dialog", "Old", false, "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        const TImportantMessageState after =
            ApplyImportantMessage({c.sign, c.suppressed}, c.message, [&](const QString& m) {
                // The callback stands in for the dialog: it records the text and returns whether
                // the box was ticked.
                shown << m;
                return c.tick;
            });
        EXPECT_EQ(shown.size(), c.shown ? 1 : 0);
        EXPECT_EQ(after.suppressed, c.suppressedAfter);
        // For a text that differs in case alone, the test leaves open which spelling is kept as
        // the sign.
        if (c.message.compare(c.sign, Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(after.sign, c.message);
        }
    }
}

TEST_F(WebServiceTest, StartupMessageInTheRegistryLanguageWithAFreshStamp)
{
    // Only the German address has a route, so a request with another suffix would bring no text to
    // show.
    server.setRoutes({{"/wp-json/quvx/v1/messages/important_message_de",
                       WebTestServer::body(R"({"value": "<a href='x'>Wartung</a> heute"})")}});
    RegistryConfig.iRegLanguage = langGerman;
    QStringList shown;
    ShowStartupMessage([&](const QString& m) {
        shown << m;
        // Returning true means the user ticked the box, which the two setting checks below rely
        // on.
        return true;
    });
    ASSERT_EQ(shown, QStringList{"<a href='x'>Wartung</a> heute"});
    EXPECT_EQ(AppSettings->latestImportantMessageSign(), shown[0]);
    EXPECT_TRUE(AppSettings->suppressImportantMessage());

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/wp-json/quvx/v1/messages/important_message_de");
    EXPECT_TRUE(QRegularExpression("^nocache=\\d{17}$").match(seen[0].query).hasMatch()) << seen[0].query.toStdString();

    // Ticked: the next start shows nothing; a changed text shows again.
    ShowStartupMessage([&](const QString& m) {
        shown << m;
        return false;
    });
    // Still one entry: the callback was not run, so its false could not undo the earlier tick.
    EXPECT_EQ(shown.size(), 1);
    server.setRoutes({{"/wp-json/quvx/v1/messages/important_message_de", WebTestServer::body(R"({"value": "Neu"})")}});
    ShowStartupMessage([&](const QString& m) {
        shown << m;
        return false;
    });
    EXPECT_EQ(shown.last(), "Neu");
    // The changed text opened the dialog again, and its unticked answer replaced the stored
    // suppression.
    EXPECT_FALSE(AppSettings->suppressImportantMessage());
}

TEST_F(WebServiceTest, FailuresAreSilentAndBounded)
{
    const QString path = "/wp-json/quvx/v1/messages/important_message_en";
    // Each answer fails for a single reason. The 404 carries a body that would be shown with
    // status 200, and the large one is well-formed JSON of 1,100,000 characters, just over the
    // 1,048,576 bytes of 1 MiB.
    const struct {
        const char* name;
        QJsonObject answer;
    } cases[] = {
        {"never answers", QJsonObject{{"stall", true}}},
        {"drips a byte a second", QJsonObject{{"drip", QString(200, 'x')}, {"interval", 1.0}}},
        {"not found", WebTestServer::body("{\"value\": \"x\"}", 404)},
        {"no JSON", WebTestServer::body("<html>hello</html>")},
        {"missing value", WebTestServer::body("{\"text\": \"x\"}")},
        {"larger than 1 MiB", WebTestServer::body("{\"value\": \"" + QString(1100000, 'a') + "\"}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setRoutes({{path, c.answer}});
        QElapsedTimer timer;
        timer.start();
        int shown = 0;
        // The comma expression counts the call and returns false, an unticked box.
        ShowStartupMessage([&](const QString&) { return ++shown, false; });
        EXPECT_EQ(shown, 0);
        // The deadline is 6 s; unbounded, the drip alone would take 200 s. Room for a loaded machine.
        EXPECT_LT(timer.elapsed(), 20000);
        // A failure must leave no sign behind, or the real message could later be taken for one
        // already seen.
        EXPECT_TRUE(AppSettings->latestImportantMessageSign().isEmpty());
    }
}

TEST_F(WebServiceTest, LimitsEndTheRequestWithAReason)
{
    // 2 << 20 is 2 MiB, twice the size limit. The drip needs 100 times 0.5 s, that is 50 s, to
    // finish.
    server.setRoutes({{"/big", WebTestServer::body(QString(2 << 20, 'a'))},
                      {"/drip", QJsonObject{{"drip", QString(100, 'x')}, {"interval", 0.5}}},
                      {"/ok", WebTestServer::body("fine")}});
    const TWebAnswer big = WebGetSync(QUrl(server.origin() + "/big"));
    EXPECT_FALSE(big.result.ok);
    // An answer over the limit is dropped whole; the caller gets no truncated body.
    EXPECT_TRUE(big.body.isEmpty());
    EXPECT_FALSE(big.result.error.isEmpty());

    QElapsedTimer timer;
    timer.start();
    // A byte every 500 ms keeps each pause shorter than both times given here, so a limit on
    // silence alone would not end this request. The 100 bytes stay far below the size limit too.
    const TWebAnswer drip = WebGetSync(QUrl(server.origin() + "/drip"), TWebLimits{3000, 1500, 1 << 20});
    EXPECT_FALSE(drip.result.ok);
    EXPECT_LT(timer.elapsed(), 20000) << "unbounded, the drip would take 50 s";

    // A normal request after the two aborted ones shows that they left nothing behind that
    // disturbs the next.
    const TWebAnswer ok = WebGetSync(QUrl(server.origin() + "/ok"));
    EXPECT_TRUE(ok.result.ok);
    EXPECT_EQ(ok.result.httpStatus, 200);
    EXPECT_EQ(ok.body, "fine");
}

TEST_F(WebServiceTest, RedirectOnlyToAnAllowedAddress)
{
    // A second server has a port of its own and so another origin than the one the fixture allows.
    // Its route would answer, so a failure can't come from a missing page.
    WebTestServer elsewhere;
    ASSERT_TRUE(elsewhere.running());
    elsewhere.setRoutes({{"/target", WebTestServer::body("moved")}});
    server.setRoutes({{"/away", QJsonObject{{"status", 302}, {"location", elsewhere.origin() + "/target"}}},
                      {"/here", QJsonObject{{"status", 302}, {"location", server.origin() + "/ok"}}},
                      {"/ok", WebTestServer::body("fine")}});
    // The test switch lets plain HTTP reach the first server only: elsewhere stands for any
    // address that is not https.
    const TWebAnswer away = WebGetSync(QUrl(server.origin() + "/away"));
    EXPECT_FALSE(away.result.ok);
    EXPECT_TRUE(elsewhere.requests().empty()) << "the refused address is never contacted";

    // A redirect within the allowed origin is followed, so the refusal above concerns the target
    // and not redirects as such.
    const TWebAnswer here = WebGetSync(QUrl(server.origin() + "/here"));
    EXPECT_TRUE(here.result.ok);
    EXPECT_EQ(here.body, "fine");
}

TEST_F(WebServiceTest, NoInternetUseMeansNoRequest)
{
    // Both addresses have working routes, so a request that slipped through would succeed and be
    // noticed.
    server.setRoutes({{"/wp-json/quvx/v1/messages/important_message_en", WebTestServer::body(R"({"value": "x"})")},
                      {"/ok", WebTestServer::body("fine")}});
    AppSettings->setUseInternet(false);
    int shown = 0;
    ShowStartupMessage([&](const QString&) { return ++shown, false; });
    // The direct call is tried as well as the start-up message, since the setting has to hold for
    // each of them.
    const TWebAnswer answer = WebGetSync(QUrl(server.origin() + "/ok"));
    EXPECT_FALSE(answer.result.ok);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebServiceTest, PlainHttpNeedsTheTestSwitch)
{
    server.setRoutes({{"/ok", WebTestServer::body("fine")}});
    // This takes back the exception for the local server's plain HTTP origin while the service
    // address setting stays as it is.
    SetPlainHttpTestOrigin({});
    EXPECT_FALSE(WebGetSync(QUrl(server.origin() + "/ok")).result.ok);
    int shown = 0;
    ShowStartupMessage([&](const QString&) { return ++shown, false; });
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(server.requests().empty()) << "the address setting alone never allows plain HTTP";
}

TEST_F(WebServiceTest, CertificatesAreChecked)
{
    // A server whose certificate nobody vouches for: the request fails before any HTTP is spoken.
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                              dir.filePath("cert.pem")});
    // Only a missing openssl skips the test. Once it has started, a hang or an error code counts
    // as a failure.
    if (!openssl.waitForStarted(5000))
        GTEST_SKIP() << "no openssl to make a certificate";
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    WebTestServer tls({dir.filePath("cert.pem"), dir.filePath("key.pem")});
    ASSERT_TRUE(tls.running());
    tls.setRoutes({{"/ok", WebTestServer::body("fine")}});
    // Without TLS the request would be refused for its plain HTTP address, and the test would pass
    // without looking at a certificate.
    ASSERT_TRUE(tls.origin().startsWith("https://"));
    const TWebAnswer answer = WebGetSync(QUrl(tls.origin() + "/ok"));
    EXPECT_FALSE(answer.result.ok);
    EXPECT_NE(answer.result.error, LoadLangText(ltTheServerDidNotAnswerInTime)) << "refused, not timed out";
    EXPECT_TRUE(answer.body.isEmpty());
    EXPECT_TRUE(tls.requests().empty());
}
