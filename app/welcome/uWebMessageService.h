#pragma once
// The maker's web message service: an important message for the start, and a message set (a
// general message, the Notice text and the latest published version with its download address),
// each text in English and German.
//
// Its answers are outside input. Every request is refused without internet use allowed, goes
// only to an https address (a test server may speak plain HTTP through a switch of the tests),
// follows redirects only to such addresses, and ends within its limits: no data for a while, a
// total deadline and a size cap, so that a stalled or dripping server never holds the start.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace quv {

// ---- addresses ----

// "yyyymmddhhnnsszzz" of the local time: 17 digits, so that no cache answers.
QString NoCacheStamp(const QDateTime& localTime);
// The start-up message and the message set below the service's base address; an invalid URL
// when the base is no allowed address.
QUrl ImportantMessageUrl(const QString& base, const QString& suffix, const QDateTime& localTime);
QUrl MessageSetUrl(const QString& base, const QDateTime& localTime);
// https with a host; plain http only to the test origin.
bool IsAllowedWebUrl(const QUrl& url);
// Tests only: the local test server's origin ("http://127.0.0.1:PORT"), which may then be
// reached over plain HTTP. An empty URL switches it off.
void SetPlainHttpTestOrigin(const QUrl& origin);
// Internet use allowed by the setting "use_internet".
bool InternetAllowed();
// The file name a download proposes: the last segment of the address's path alone, or
// fallback when that is empty or could name anything but a plain file.
QString DownloadFileName(const QUrl& url, const QString& fallback);

// ---- one request ----

struct TWebLimits {
    int transferTimeoutMs; // no data for this long ends the request
    int deadlineMs;        // the request ends at the latest after this long
    qint64 maxBytes;       // a longer answer ends the request
};
// Start-up message and message set: 3 s without data, 6 s in all, 1 MiB.
inline constexpr TWebLimits kMessageLimits{3000, 6000, 1 << 20};
// A new version: 60 s without data, one hour in all, 1 GiB.
inline constexpr TWebLimits kDownloadLimits{60000, 3600000, qint64(1) << 30};

struct TWebResult {
    bool ok = false;     // no network error and HTTP status 200
    int httpStatus = 0;
    QString error;       // why it failed, for the user or the status bar
};

// One GET within its limits. The answer's bytes go to the sink as they arrive (a sink that
// returns false ends the request); done is called once, on this thread, when the request ends.
class TWebTransfer : public QObject {
public:
    using Sink = std::function<bool(const QByteArray& chunk)>;
    using Progress = std::function<void(qint64 received, qint64 total)>;
    using Done = std::function<void(const TWebResult& result)>;

    TWebTransfer(const QUrl& url, const TWebLimits& limits, Sink sink, Done done, QObject* parent = nullptr);
    ~TWebTransfer() override;

    void setProgress(Progress progress) { FProgress = std::move(progress); }
    // Sends the request; false (and done is never called) when the request is not allowed.
    bool start();
    bool running() const { return FReply != nullptr; }

private:
    void onMetaData();
    void onReadyRead();
    void onRedirected(const QUrl& target);
    void onFinished();
    void fail(const QString& error);

    QUrl FUrl;
    TWebLimits FLimits;
    Sink FSink;
    Done FDone;
    Progress FProgress;
    QNetworkAccessManager* FManager = nullptr;
    QNetworkReply* FReply = nullptr;
    QTimer* FDeadline = nullptr;
    qint64 FReceived = 0;
    QString FError; // set when we ended the request ourselves
};

// A GET that waits for its answer (the start-up's requests); a refused request fails at once.
struct TWebAnswer {
    TWebResult result;
    QByteArray body;
};
TWebAnswer WebGetSync(const QUrl& url, const TWebLimits& limits = kMessageLimits);

// ---- answers ----

// The start-up message: the string member "value" of a JSON object; nothing for anything else.
std::optional<QString> ParseImportantMessage(const QByteArray& body);

struct TMessageSetParse {
    std::optional<QJsonObject> set;
    QString error; // the error box's text when the answer is no JSON object
};
TMessageSetParse ParseMessageSet(const QByteArray& body);

// key + "_" + suffix, else key + "_en"; only string members count.
std::optional<QString> GetWebText(const QJsonObject& set, const QString& key, const QString& suffix);

// ---- versions ----

struct TWebVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    auto operator<=>(const TWebVersion&) const = default;
};
// Three dot-separated whole numbers ("1.10.0"); anything else is no version.
std::optional<TWebVersion> ParseWebVersion(const QString& text);
// The running program's version.
TWebVersion RunningVersion();
// A published version counts as newer only when it is a version and higher than the running one.
bool IsNewerVersion(const QString& published, const TWebVersion& running);

// ---- the start-up message ----

struct TImportantMessageState {
    QString sign;       // "latest_imp_msg_sig": the text seen last
    bool suppressed;    // "supress_imp_msg"
};
// A changed text clears the suppression; an unsuppressed text is shown (showDialog returns
// whether the user ticked "do not show again"); an empty text suppresses.
TImportantMessageState ApplyImportantMessage(TImportantMessageState state, const QString& message,
                                             const std::function<bool(const QString&)>& showDialog);
// The start-up step: fetches the message in the registry language and applies it to the
// settings. Every failure is silent.
void ShowStartupMessage(const std::function<bool(const QString&)>& showDialog);

} // namespace quv
