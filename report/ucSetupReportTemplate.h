#pragma once
// The report template files: one JSON file per device family in the application-data folder,
// holding the page (paper, margins) and its header and footer bands with their named memos. A
// missing file is written with the built-in defaults; an existing file is used as it stands. The
// file carries data only: nothing in it is ever run, and only the two page tokens of a memo with
// expressions are filled in.

#include "report/ucSetupReportEngine.h"

#include <QJsonObject>
#include <QString>
#include <memory>

namespace quv {

// The default template's contents.
QJsonObject DefaultTemplateJson();
// Writes the default template to the path (its folder created); raises ESetupReport on failure.
void WriteDefaultTemplate(const QString& path);
// Reads a template file into a page; raises ESetupReport naming the file when it cannot be read,
// has no report page, gives a named memo's name to another kind of object, or leaves no room
// between header and footer.
std::unique_ptr<TReportPage> LoadTemplateFile(const QString& path);
// The same from JSON text; fileName names the file in the errors.
std::unique_ptr<TReportPage> ParseTemplate(const QByteArray& json, const QString& fileName);

} // namespace quv
