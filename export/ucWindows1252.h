#pragma once
// Text in the Windows-1252 code page ("ANSI" on Western Windows systems), from our own table: Qt
// guarantees no such codec. A character the code page lacks becomes "?".

#include <QByteArray>
#include <QString>

namespace quv {

QByteArray EncodeWindows1252(const QString& text);

} // namespace quv
