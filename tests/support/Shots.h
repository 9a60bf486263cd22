#pragma once
// The switch of the Screenshots tests, which scripts/shots runs and CI never does: QUV_SHOTS_DIR
// names the folder the pictures go to, QUV_SHOTS_LANG the languages ("en", "de" or "both"; both
// when unset). Pictures are named after window and page: <window>-<page>-<en|de>.png.

#include "core/uLangText.h"

#include <QDir>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace quvtest {

inline QString shotFolder() { return qEnvironmentVariable("QUV_SHOTS_DIR"); }

// Skips the test when no folder is named.
#define QUV_SHOTS_OR_SKIP()                                                                                  \
    do {                                                                                                     \
        if (quvtest::shotFolder().isEmpty())                                                                 \
            GTEST_SKIP() << "screenshots only when QUV_SHOTS_DIR is set";                                   \
    } while (0)

inline std::vector<int> shotLanguages()
{
    const QString lang = qEnvironmentVariable("QUV_SHOTS_LANG");
    if (lang == QLatin1String("en"))
        return {quv::langEnglish};
    if (lang == QLatin1String("de"))
        return {quv::langGerman};
    return {quv::langEnglish, quv::langGerman};
}

// The one language of a fixture that sets it once (the first of shotLanguages).
inline int shotLanguage() { return shotLanguages().front(); }

inline QString shotPath(const QString& window, const QString& page, int language)
{
    const QString lang = language == quv::langGerman ? QStringLiteral("de") : QStringLiteral("en");
    const QString name = page.isEmpty() ? window : window + QLatin1Char('-') + page;
    return QDir(shotFolder()).filePath(name + QLatin1Char('-') + lang + QStringLiteral(".png"));
}

// Saves what the widget shows now.
inline void saveShot(QWidget& widget, const QString& window, const QString& page, int language)
{
    QDir().mkpath(shotFolder());
    EXPECT_TRUE(widget.grab().save(shotPath(window, page, language))) << shotPath(window, page, language).toStdString();
}

} // namespace quvtest
