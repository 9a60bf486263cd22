#pragma once
// The export's messages in the interface language, and the placeholder filling they need.

#include "core/uLangText.h"

#include <QString>
#include <initializer_list>

namespace quv {

// Replaces each "%s" or "%d" of text, in order, by the next argument.
QString FillPlaceholders(const QString& text, std::initializer_list<QString> args);
inline QString LangTextWith(const TLangRes& res, std::initializer_list<QString> args)
{
    return FillPlaceholders(LoadLangText(res), args);
}

} // namespace quv
