#pragma once
// Sets the process time zone for one test and restores it afterwards, so that tests of local time
// do not depend on the machine's zone.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace quvtest {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : old_(qgetenv("TZ")), hadOld_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray old_;
    bool hadOld_;
};

} // namespace quvtest
