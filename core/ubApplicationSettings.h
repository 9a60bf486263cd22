#pragma once
// Typed per-user settings kept in one list, read from and written to the settings INI. Each
// setting lives in the section named by its group caption in the interface language, so every
// language keeps its own values; the main window's placement lives in a section named by the
// monitor layout. The program's own settings are uApplicationSettings.

#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quv {

class IniFile;

// The kind of a setting follows its default: it decides how the value is read, written and
// converted from typed text.
enum class TSettingKind { Boolean, String, Float, Integer };

class TApplicationSetting {
public:
    TApplicationSetting(const QString& aName, const QString& aGroup, const QVariant& aValue, bool AddToMainMenu,
                        const QString& aCaption);

    bool isMainMenuItem() const { return FMainMenu; }
    const QString& Name() const { return FName; }
    const QString& GroupName() const { return FGroupName; }
    const QString& ControlCaption() const { return FControlCaption; }
    TSettingKind kind() const { return FKind; }

    const QVariant& Value() const { return FValue; }
    // Stores the value converted to the setting's kind; a value that does not convert leaves
    // the previous value and gives false.
    bool setValue(const QVariant& value);
    // The same for text typed on the settings page.
    bool setFromText(const QString& text);
    QString valueText() const;

    bool toBool() const { return FValue.toBool(); }
    int toInt() const { return FValue.toInt(); }
    double toDouble() const { return FValue.toDouble(); }
    QString toString() const { return FValue.toString(); }

private:
    bool FMainMenu;
    QString FName;
    QString FGroupName;
    QString FControlCaption;
    TSettingKind FKind;
    QVariant FValue;
};

// The main window's placement, as the settings file keeps it: the normal-position rectangle
// (right and bottom exclusive) and the show command (1 normal, 2 minimised, 3 maximised).
struct TWindowPlacement {
    int length = 0;
    int flags = 0;
    int showCmd = 1;
    int normalLeft = -1;
    int normalTop = -1;
    // Width and height -1 by default, as the settings file has them when nothing is stored.
    int normalRight = -2;
    int normalBottom = -2;

    int width() const { return normalRight - normalLeft; }
    int height() const { return normalBottom - normalTop; }
    // True when no placement is stored for this monitor layout, or the stored one is no window.
    bool isUnset() const
    {
        return normalTop == -1 || normalLeft == -1 || width() <= 0 || height() <= 0;
    }
};

constexpr int kWindowPlacementLength = 44;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

struct TMonitorInfo {
    int dpi = 96;
    bool primary = false;
    QRect geometry;
};

// "%d=%dDPI(%s,%d,%d,%d,%d)" per monitor, joined by ":" — e.g. 0=96DPI(True,0,0,1920,1080).
QString MonitorSignature(const std::vector<TMonitorInfo>& monitors);

// What the settings need from the window system, given by the application (core has no
// windows): the monitor layout's signature and the main window's current placement.
struct TSettingsHost {
    std::function<QString()> monitorSignature;
    std::function<std::optional<TWindowPlacement>()> currentPlacement;
};

class TBaseApplicationSettings {
public:
    virtual ~TBaseApplicationSettings();
    TBaseApplicationSettings(const TBaseApplicationSettings&) = delete;
    TBaseApplicationSettings& operator=(const TBaseApplicationSettings&) = delete;

    // Constructs the settings, creates them (initializeSettings), sets the placement defaults
    // and reads the settings file. An empty path means IniFileLocation's default.
    template <class T>
    static std::unique_ptr<T> create(const QString& iniFileLocation, TSettingsHost host = {})
    {
        std::unique_ptr<T> settings(new T());
        settings->initialize(iniFileLocation, std::move(host));
        return settings;
    }

    // Writes the settings file. Called by the destructor too (once); a failure is reported to
    // the debug output and never raises. False when the file could not be written.
    bool shutdown();

    TApplicationSetting* addSetting(const QString& aName, const QVariant& aValue, const QString& aGroup,
                                    bool AddToMainMenu, const QString& aCaption);

    const QString& Name() const { return FApplicationName; }
    const QString& IniFileLocation() const { return FIniFileLocation; }
    TWindowPlacement& Window() { return FWindowPlacement; }
    const TWindowPlacement& Window() const { return FWindowPlacement; }
    const std::vector<std::unique_ptr<TApplicationSetting>>& Settings() const { return FSettingsList; }
    TApplicationSetting* find(const QString& name) const;

    // Name + " (beta) v" + the executable's version text.
    QString generateApplicationTitle() const;

    void loadSettingsFromIniFile();
    // False (and the reason in *error) when the file could not be written.
    bool saveSettingsToIniFile(QString* error = nullptr);

    // The default settings file: the application-data folder + the executable's name without
    // extension + "-settings.ini" (the bare name when the folder cannot be created).
    static QString DefaultIniFileLocation();

protected:
    TBaseApplicationSettings();
    virtual void initializeSettings() = 0;

private:
    void initialize(const QString& iniFileLocation, TSettingsHost host);
    QString windowSection() const;

    std::vector<std::unique_ptr<TApplicationSetting>> FSettingsList;
    QString FApplicationName = QStringLiteral("Quvora");
    QString FIniFileLocation;
    TWindowPlacement FWindowPlacement;
    TSettingsHost FHost;
    bool FSaved = false;
};

// The executable's file name without extension.
QString GetAppNameNoExt();

} // namespace quv
