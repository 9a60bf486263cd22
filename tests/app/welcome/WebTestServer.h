#pragma once
// The local stand-in for the maker's web service (tests/tools/web_test_server.py) for one test:
// Python's http.server on 127.0.0.1, started here and ended with the object. The test sets its
// answers and reads what the server saw, so the requests are checked outside our own code.

#include "support/HermeticHome.h"

#include "app/welcome/uWebMessageService.h"
#include "core/uApplicationSettings.h"
#include "core/ucQuvReg.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quvtest {

struct SeenRequest {
    QString path;
    QString query;
};

class WebTestServer {
public:
    // With a certificate and key the server speaks HTTPS.
    explicit WebTestServer(const QStringList& certAndKey = {}) : scheme_(certAndKey.isEmpty() ? "http" : "https")
    {
        // Nothing of the machine's proxy settings may send the requests elsewhere.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        setRoutes({});
        const QString script = qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + "/tests/tools/web_test_server.py";
        process_.start("/usr/bin/python3", QStringList{script, routesPath(), logPath()} + certAndKey);
        if (!process_.waitForStarted(10000))
            return;
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~WebTestServer()
    {
        quv::SetPlainHttpTestOrigin({});
        process_.kill();
        process_.waitForFinished(5000);
    }
    WebTestServer(const WebTestServer&) = delete;
    WebTestServer& operator=(const WebTestServer&) = delete;

    bool running() const { return port_ > 0; }
    QString origin() const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(port_); }
    // Points the program's service address at this server and lets plain HTTP reach it.
    void serveTheProgram()
    {
        quv::RegistryConfig.sRegWebServiceAddress = origin();
        quv::SetPlainHttpTestOrigin(QUrl(origin()));
    }

    void setRoutes(const QJsonObject& routes)
    {
        QFile f(routesPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(routes).toJson());
    }
    static QJsonObject body(const QString& text, int status = 200)
    {
        return QJsonObject{{"status", status}, {"body", text}};
    }

    std::vector<SeenRequest> requests() const
    {
        std::vector<SeenRequest> seen;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return seen;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.isEmpty())
                seen.push_back({o.value("path").toString(), o.value("query").toString()});
        }
        return seen;
    }
    QString routesPath() const { return dir_.filePath("routes.json"); }
    QString logPath() const { return dir_.filePath("requests.log"); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QString scheme_;
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

// A test with its own settings (internet use allowed), a clean registry configuration and a
// server the program's service address points at.
class WebServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kHermetic);
        quv::ResetRegistryConfig();
        quv::AppSettings = quv::TBaseApplicationSettings::create<quv::TApplicationSettings>(dir.filePath("settings.ini"));
        ASSERT_TRUE(server.running());
        server.serveTheProgram();
    }
    void TearDown() override
    {
        quv::AppSettings.reset();
        quv::ResetRegistryConfig();
    }

    QTemporaryDir dir;
    WebTestServer server;
};

} // namespace quvtest
