#pragma once
// Shared by the configuration-file tests: Python's reading of a configuration file
// (tests/tools/configfile_check.py: base64, zlib.crc32, configparser, json) and small helpers.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quvtest {

// What a program run to its end gave; exitCode -1 when it did not end by itself in time.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end with posix_spawn. Not QProcess: its start of a child runs Qt's code
// in this process's memory before the exec, which leaves ThreadSanitizer's picture of the
// simulators' threads (and their locks) wrong for the rest of the test.
inline ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs)
{
    ProgramRun run;
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& a : args)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
    std::array<QByteArray*, 2> sinks{&run.out, &run.err};
    QElapsedTimer clock;
    clock.start();
    int open = spawned == 0 ? 2 : 0;
    while (open > 0 && clock.elapsed() < timeoutMs) {
        if (::poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<int>(n));
                continue;
            }
            ::close(fds[i].fd);
            fds[i].fd = -1;
            --open;
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    if (spawned != 0)
        return run;
    if (open > 0)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (open == 0 && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

inline QString configChecker()
{
    return qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + QStringLiteral("/tests/tools/configfile_check.py");
}

inline QByteArray runConfigChecker(const QStringList& args)
{
    const ProgramRun p = runProgram(QStringLiteral("/usr/bin/python3"), QStringList{configChecker()} + args, 60000);
    EXPECT_EQ(p.exitCode, 0) << p.err.toStdString();
    return p.out;
}

// What Python reads of a configuration file.
struct PyConfig {
    QJsonObject report;

    bool crcOk() const { return report.value("crc_ok").toBool(); }
    QString mode() const { return report.value("mode").toString(); }
    QStringList sections() const
    {
        QStringList names;
        for (const auto& s : report.value("sections").toArray())
            names << s.toArray().at(0).toString();
        return names;
    }
    // The keys of a section in file order.
    QStringList keys(const QString& section) const
    {
        QStringList out;
        for (const auto& s : report.value("sections").toArray())
            if (s.toArray().at(0).toString() == section)
                for (const auto& kv : s.toArray().at(1).toArray())
                    out << kv.toArray().at(0).toString();
        return out;
    }
    QString value(const QString& section, const QString& key) const
    {
        for (const auto& s : report.value("sections").toArray())
            if (s.toArray().at(0).toString() == section)
                for (const auto& kv : s.toArray().at(1).toArray())
                    if (kv.toArray().at(0).toString() == key)
                        return kv.toArray().at(1).toString();
        return QStringLiteral("<missing>");
    }
    // The items of a list value, each parsed by json.loads.
    QJsonArray list(const QString& section, const QString& key) const
    {
        return report.value("lists").toObject().value(section + QLatin1Char('/') + key).toArray();
    }
};

inline PyConfig readConfigWithPython(const QString& file)
{
    return PyConfig{QJsonDocument::fromJson(runConfigChecker({QStringLiteral("dump"), file})).object()};
}

// Packs an INI text into a container with Python.
inline void makeConfigWithPython(const QString& file, const QByteArray& ini, bool badCrc = false)
{
    const QString iniFile = file + QStringLiteral(".source");
    QFile f(iniFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    runConfigChecker({badCrc ? QStringLiteral("make-bad") : QStringLiteral("make"), file, iniFile});
    QFile::remove(iniFile);
}

} // namespace quvtest
