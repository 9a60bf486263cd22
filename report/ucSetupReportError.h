#pragma once
// The errors of the setup report (argument checks, missing builder, template and file errors):
// fixed English texts, reported by the caller in a warning box or the preview's state text.

#include <QString>
#include <stdexcept>

namespace quv {

class ESetupReport : public std::runtime_error {
public:
    explicit ESetupReport(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace quv
