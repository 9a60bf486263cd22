#pragma once
// The export's messages in the interface language, and the placeholder filling they need.

#include "core/uLangText.h"

#include <QString>
#include <initializer_list>

namespace quv {

inline QString LangTextWith(const TLangRes& res, std::initializer_list<QString> args)
{
    return FillPlaceholders(LoadLangText(res), args);
}

} // namespace quv
