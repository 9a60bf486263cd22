#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <string>
#include <type_traits>

namespace quvfuzz {

// The Qt application object of a fuzz target, made on its first input: libFuzzer owns main(), and
// the program's readers need an application for settings paths, events and fonts. Widget and GUI
// applications run on the offscreen platform, set before the object is made.
template <class App = QCoreApplication>
App& fuzzApp(const char* name)
{
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    static const bool platformSet =
        std::is_same_v<App, QCoreApplication> || qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)platformSet;
    static App app(argc, argv);
    return app;
}

} // namespace quvfuzz
