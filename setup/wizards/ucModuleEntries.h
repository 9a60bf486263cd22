#pragma once
// What the second family's device and record wizards and its connection tests share about the
// radio modules' entries: the limits of network name, key and host and their check, the key
// field's lock, the cut of an adapter line to its address, and the BLE password rule.

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLineEdit;
class QObject;
class QValidator;
class QWidget;

namespace quv {

struct TLangRes;

// Limits of the module's settings, in bytes of their UTF-8 form (the typed characters of an ASCII
// text).
inline constexpr int kWlanSsidMaxChars = 27;
inline constexpr int kWlanSsidMaxBytes = kWlanSsidMaxChars;
inline constexpr int kWlanHostMaxChars = 55;
inline constexpr int kWlanLongKeyChars = 63;
inline constexpr int kBlePasswordChars = 4;

// The text with its "%d" replaced by the limit.
QString TextWithLimit(const TLangRes& text, int limit);
// Stops typing at `chars` characters; a text set from elsewhere stays whole.
QValidator* MaxCharsValidator(int chars, QObject* parent);

// The longest key the module takes: 63 characters where it takes long keys, else 27.
int WlanKeyLimit(bool longKeys);
// The message of the first WLAN entry the module cannot take, else empty; the limits count
// UTF-8 bytes.
QString WlanEntriesProblem(const QString& ssid, const QString& key, int keyLimit, const QString& host);
// The write-only key field ("edtWLAN_CFG_PWD"), locked, with its two buttons: `buttonClick` gets
// 0 for the write key button (which unlocks), 1 for the lock button.
struct TWlanKeyField {
    QLineEdit* edit = nullptr;
    QAction* writeKey = nullptr;
    QAction* lockKey = nullptr;
};
TWlanKeyField MakeWlanKeyField(QWidget* parent, const std::function<void(int button)>& buttonClick);
// Unlocks the write-only key field for typing, or locks and clears it; the action to press next
// is the one shown.
void SetWlanKeyUnlocked(QLineEdit& key, QAction& writeKey, QAction& lockKey, bool unlock);
// The names of the networks the PC sees, each whole; none without a WLAN service.
QStringList VisibleWlanNetworks();
// Runs list (the PC's network scan, which takes seconds) on a thread of its own while the loading
// overlay covers window, and hands the answer to done on the GUI thread; without list, done gets
// an empty one at once. An answer that comes after window is gone is dropped.
void LoadNetworkListAside(QWidget* window, std::function<QStringList()> list, std::function<void(const QStringList&)> done);
// The PC's adapters as "address: description".
QStringList PcAdapterAddresses();
// The value a pop-up menu entry stands for: for an "address: description" entry the part before
// its first ":" when that stands past the fourth character, else the whole text.
QString AddressOfMenuEntry(const QString& text);

// The problem of a text the logger itself keeps (its name), which goes out one byte per character
// in the program's single-byte code page: the first character it cannot carry is named, never
// replaced. Empty when every character fits.
QString LoggerTextProblem(const QString& text, const QString& caption);

// What a BLE password write can carry: at most four characters of one byte each.
bool IsValidBlePassword(const QString& password);
// Stops typing at four printable characters of one byte each.
QValidator* BlePasswordValidator(QObject* parent);
// The message for a password the module cannot take.
QString BlePasswordProblem();

} // namespace quv
