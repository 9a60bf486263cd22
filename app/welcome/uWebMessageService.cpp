/*
 * Builds the message addresses, runs size- and time-limited GET requests, and turns the answers
 * into messages and versions. A transfer reports back through callbacks: start() connects the
 * reply's signals, the handlers pass bytes to the sink or record an error, and onFinished alone
 * composes the result. WebGetSync wraps such a transfer in a local event loop, and
 * ShowStartupMessage uses that to fetch, parse and apply the message before storing the new state.
 * The internet setting and the address check stand before each request, and the address check is
 * repeated for each redirect. The test origin is the one piece of state shared by all requests.
 */
#include "app/welcome/uWebMessageService.h"

#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvReg.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtDebug>
#include <utility>

namespace quv {

namespace {

const char* const kMessagesPath = "/wp-json/quvx/v1/messages/";
constexpr int kMaxRedirects = 10;

// The local test server's origin: set by tests only, so plain HTTP is never reachable through a
// setting. GUI thread.
QUrl& plainHttpTestOrigin()
{
    // Starts as an invalid QUrl, which isTestOrigin refuses, so plain HTTP stays off until an
    // origin is set.
    static QUrl origin;
    return origin;
}

bool isTestOrigin(const QUrl& url)
{
    const QUrl& origin = plainHttpTestOrigin();
    return origin.isValid() && url.scheme() == QLatin1String("http") && origin.scheme() == QLatin1String("http")
        && url.host() == origin.host() && url.port(80) == origin.port(80);
}

QUrl serviceUrl(const QString& base, const QString& tail, const QDateTime& localTime)
{
    QUrl url(base.trimmed(), QUrl::StrictMode);
    // The tail is appended to the path and the query is replaced below, so a base that brings its
    // own query or fragment is refused.
    if (!IsAllowedWebUrl(url) || url.hasQuery() || url.hasFragment())
        return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1String(kMessagesPath) + tail);
    url.setQuery(QStringLiteral("nocache=") + NoCacheStamp(localTime));
    return url;
}

QString httpStatusText(int status)
{
    return LoadLangText(ltTheServerAnsweredWithHTTPStatus).replace(QStringLiteral("%d"), QString::number(status));
}

bool isDigits(const QString& text)
{
    // At most nine digits, so the largest value is 999999999 and the later toInt() cannot overflow
    // an int.
    if (text.isEmpty() || text.size() > 9)
        return false;
    // Compares with ASCII digits, which refuses signs, blanks and the digits of other scripts.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// ---- addresses ----

QString NoCacheStamp(const QDateTime& localTime)
{
    return localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QUrl ImportantMessageUrl(const QString& base, const QString& suffix, const QDateTime& localTime)
{
    return serviceUrl(base, QStringLiteral("important_message_") + suffix, localTime);
}

QUrl MessageSetUrl(const QString& base, const QDateTime& localTime)
{
    return serviceUrl(base, QString(), localTime);
}

bool IsAllowedWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") || isTestOrigin(url);
}

void SetPlainHttpTestOrigin(const QUrl& origin)
{
    plainHttpTestOrigin() = origin;
}

bool InternetAllowed()
{
    return AppSettings && AppSettings->useInternet();
}

QString DownloadFileName(const QUrl& url, const QString& fallback)
{
    // Decoded before the checks, so that an escaped character is seen as what it stands for:
    // "a%5Cb.zip" becomes "a\b.zip" and gives the fallback.
    const QString name = url.fileName(QUrl::FullyDecoded);
    // The leading dot covers "." and ".." as well as hidden names.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return fallback;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return fallback;
    return name;
}

// ---- one request ----

TWebTransfer::TWebTransfer(const QUrl& url, const TWebLimits& limits, Sink sink, Done done, QObject* parent)
    : QObject(parent), FUrl(url), FLimits(limits), FSink(std::move(sink)), FDone(std::move(done))
{
}

TWebTransfer::~TWebTransfer()
{
    // Whoever frees a running transfer no longer wants its answer, nor its bytes.
    if (FReply) {
        // Disconnected first, because abort() emits finished at once and would otherwise run
        // onFinished, and with it the done callback, during destruction.
        FReply->disconnect(this);
        FReply->abort();
    }
}

bool TWebTransfer::start()
{
    if (FReply || !InternetAllowed() || !IsAllowedWebUrl(FUrl))
        return false;
    FManager = new QNetworkAccessManager(this);
    QNetworkRequest request(FUrl);
    // With this policy the reply waits at each redirect until redirectAllowed is emitted, which
    // onRedirected does after checking the target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(FLimits.transferTimeoutMs);
    FReceived = 0;
    FError.clear();
    FReply = FManager->get(request);
    connect(FReply, &QNetworkReply::metaDataChanged, this, &TWebTransfer::onMetaData);
    connect(FReply, &QNetworkReply::readyRead, this, &TWebTransfer::onReadyRead);
    connect(FReply, &QNetworkReply::redirected, this, &TWebTransfer::onRedirected);
    connect(FReply, &QNetworkReply::finished, this, &TWebTransfer::onFinished);
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (FProgress)
            FProgress(received, total);
    });
    // Runs from the start of the request and is not restarted by arriving data, so a server that
    // keeps sending a little still meets this limit.
    FDeadline = new QTimer(this);
    FDeadline->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this,
            [this] { fail(LoadLangText(ltTheServerDidNotAnswerInTime)); });
    FDeadline->start(FLimits.deadlineMs);
    return true;
}

void TWebTransfer::onMetaData()
{
    if (!FReply || !FError.isEmpty())
        return;
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return; // a redirect: judged by onRedirected
    // Status 0 means that the reply carries no HTTP status yet; onFinished decides about that
    // case.
    if (status != 0 && status != 200) {
        fail(httpStatusText(status));
        return;
    }
    // A declared length over the cap ends the request before its body is read. The header may be
    // missing, so onReadyRead counts the bytes as well.
    const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > FLimits.maxBytes)
        fail(LoadLangText(ltTheAnswerIsTooLarge));
}

void TWebTransfer::onReadyRead()
{
    if (!FReply)
        return;
    // Read even after an error, so that the reply's buffer is emptied.
    const QByteArray chunk = FReply->readAll();
    if (!FError.isEmpty())
        return; // ending: what still arrives is dropped
    FReceived += chunk.size();
    // Checked before the sink is called, so the sink gets at most maxBytes in total. With a cap of
    // 1048576 an answer of exactly that size passes; one byte more fails and its chunk is not
    // handed on.
    if (FReceived > FLimits.maxBytes) {
        fail(LoadLangText(ltTheAnswerIsTooLarge));
        return;
    }
    if (FSink && !FSink(chunk))
        fail(LoadLangText(ltTheAnswerCouldNotBeStored));
}

void TWebTransfer::onRedirected(const QUrl& target)
{
    if (!FReply)
        return;
    if (!IsAllowedWebUrl(target)) {
        fail(LoadLangText(ltTheServerRedirectedToAnAddress));
        return;
    }
    Q_EMIT FReply->redirectAllowed();
}

void TWebTransfer::fail(const QString& error)
{
    // The first error is kept; anything that fails while the request is ending is only a
    // consequence of it.
    if (!FError.isEmpty())
        return;
    FError = error;
    // Aborted from the event loop, not from inside the reply's own signal: the reply then
    // finishes and onFinished reports.
    QMetaObject::invokeMethod(
        this, [this] {
            // The reply may have finished before this queued call runs; FReply is then already
            // null.
            if (FReply)
                FReply->abort();
        },
        Qt::QueuedConnection);
}

void TWebTransfer::onFinished()
{
    if (!FReply)
        return;
    // Takes the bytes still buffered. This can itself set FError through the size cap or the sink,
    // so it must come before the result is composed.
    if (FError.isEmpty() && FReply->bytesAvailable() > 0)
        onReadyRead();
    // Cleared before done is called, so running() is already false there and a queued abort finds
    // nothing to end.
    QNetworkReply* reply = std::exchange(FReply, nullptr);
    FDeadline->stop();
    TWebResult result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Our own error goes first, since our abort also shows up as OperationCanceledError. A cancel
    // without FError comes from the transfer timeout.
    if (!FError.isEmpty())
        result.error = FError;
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        result.error = LoadLangText(ltTheServerDidNotAnswerInTime);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.httpStatus != 200)
        result.error = httpStatusText(result.httpStatus);
    else
        result.ok = true;
    // Deleted later because this code runs inside the reply's own finished signal.
    reply->deleteLater();
    // Moved to a local and called last: done may free this transfer, so no member is touched
    // afterwards.
    if (Done done = std::exchange(FDone, nullptr))
        done(result);
}

TWebAnswer WebGetSync(const QUrl& url, const TWebLimits& limits)
{
    TWebAnswer answer;
    bool finished = false;
    QEventLoop loop;
    TWebTransfer transfer(
        url, limits, [&answer](const QByteArray& chunk) {
            answer.body += chunk;
            return true;
        },
        [&](const TWebResult& result) {
            answer.result = result;
            finished = true;
            loop.quit();
        });
    if (!transfer.start()) {
        answer.result.error = LoadLangText(ltTheRequestIsNotAllowed);
        return answer;
    }
    // A quit() before exec() would be lost and the loop would wait forever, hence the flag. User
    // input is held back while network and timer events still run.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The sink may have collected part of an answer that failed later; callers get a whole body or
    // none.
    if (!answer.result.ok)
        answer.body.clear();
    return answer;
}

// ---- answers ----

std::optional<QString> ParseImportantMessage(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue value = doc.object().value(QLatin1String("value"));
    // An empty string is a valid message and is returned as such, distinct from no message.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

TMessageSetParse ParseMessageSet(const QByteArray& body)
{
    const auto box = [](const QString& what) {
        return QStringLiteral("Error\n") + what + QStringLiteral("\nError parsing JSON");
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, box(error.errorString())};
    if (!doc.isObject())
        return {std::nullopt, box(LoadLangText(ltTheAnswerIsNotAJSONObject))};
    return {doc.object(), QString()};
}

std::optional<QString> GetWebText(const QJsonObject& set, const QString& key, const QString& suffix)
{
    const QString name = key + QLatin1Char('_') + suffix;
    if (const QJsonValue value = set.value(name); value.isString())
        return value.toString();
    const QString english = key + QStringLiteral("_en");
    // For the suffix "en" the fallback is the name just tried, so there is nothing more to look
    // up.
    if (english.compare(name, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (const QJsonValue value = set.value(english); value.isString())
        return value.toString();
    return std::nullopt;
}

// ---- versions ----

std::optional<TWebVersion> ParseWebVersion(const QString& text)
{
    // Empty parts are kept by split, so "1..0" has three parts and is refused by isDigits, while
    // "1.10" has only two.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    for (const QString& part : parts)
        if (!isDigits(part))
            return std::nullopt;
    return TWebVersion{parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
}

TWebVersion RunningVersion()
{
    // An unreadable own version counts as 0.0.0, below every other version.
    return ParseWebVersion(QStringLiteral(QUVORA_VERSION)).value_or(TWebVersion{});
}

bool IsNewerVersion(const QString& published, const TWebVersion& running)
{
    const std::optional<TWebVersion> version = ParseWebVersion(published);
    // Compares major, minor and release as numbers in that order, so 1.10.0 is newer than 1.9.5.
    return version && *version > running;
}

// ---- the start-up message ----

TImportantMessageState ApplyImportantMessage(TImportantMessageState state, const QString& message,
                                             const std::function<bool(const QString&)>& showDialog)
{
    // A text that differs only in case counts as the same one and keeps its suppression.
    if (message.compare(state.sign, Qt::CaseInsensitive) != 0) {
        state.sign = message;
        state.suppressed = false;
    }
    if (state.suppressed)
        return state;
    // No dialog for an empty text. Its sign is now empty too, so the next real text differs and is
    // shown again.
    if (message.isEmpty()) {
        state.suppressed = true;
        return state;
    }
    state.suppressed = showDialog(message);
    return state;
}

void ShowStartupMessage(const std::function<bool(const QString&)>& showDialog)
{
    if (!InternetAllowed())
        return;
    try {
        const QUrl url = ImportantMessageUrl(RegistryConfig.sRegWebServiceAddress,
                                             GetInternetSuffix(RegistryConfig.iRegLanguage), QDateTime::currentDateTime());
        if (!url.isValid())
            return;
        const TWebAnswer answer = WebGetSync(url, kMessageLimits);
        const std::optional<QString> message = answer.result.ok ? ParseImportantMessage(answer.body) : std::nullopt;
        // A failed fetch or unusable answer leaves the stored sign and suppression as they were.
        if (!message)
            return;
        const TImportantMessageState state = ApplyImportantMessage(
            {AppSettings->latestImportantMessageSign(), AppSettings->suppressImportantMessage()}, *message, showDialog);
        // Sign and suppression are stored together, since the suppression holds only for the text
        // in the sign.
        AppSettings->setLatestImportantMessageSign(state.sign);
        AppSettings->setSuppressImportantMessage(state.suppressed);
    } catch (const std::exception& error) {
        qWarning().noquote() << "The start-up message failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "The start-up message failed";
    }
}

} // namespace quv
