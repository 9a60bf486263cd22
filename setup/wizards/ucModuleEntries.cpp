/*
 * Builds and checks the entry fields for a module's WLAN and BLE settings, and reads the PC's
 * networks and adapter addresses. WlanEntriesProblem and LoggerTextProblem return a message to
 * show, or an empty string when the text fits; they never shorten or alter the entry. The key
 * field starts locked, and SetWlanKeyUnlocked switches its read-only state, colours, buttons and
 * content together. No state is kept between calls; LoadNetworkListAside alone moves work to
 * another thread and brings the answer back through a signal.
 */
#include "setup/wizards/ucModuleEntries.h"

#include "comm/uWLAN.h"
#include "comm/ucNetwork.h"
#include "core/uLangText.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/ubGUIApplication.h"

#include <QAction>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace quv {

QString TextWithLimit(const TLangRes& text, int limit)
{
    return LoadLangText(text).replace(QStringLiteral("%d"), QString::number(limit));
}

// The validator matches the whole text and counts characters, not bytes: 27 times "ä" passes a
// limit of 27 here but makes 54 bytes, which WlanEntriesProblem rejects.
QValidator* MaxCharsValidator(int chars, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,%1}").arg(chars)), parent);
}

// The short key limit is the network name's constant, so changing that one moves both.
int WlanKeyLimit(bool longKeys)
{
    return longKeys ? kWlanLongKeyChars : kWlanSsidMaxChars;
}

QString WlanEntriesProblem(const QString& ssid, const QString& key, int keyLimit, const QString& host)
{
    // The module takes them as UTF-8: a letter beyond ASCII counts two bytes or more.
    if (ssid.toUtf8().size() > kWlanSsidMaxBytes)
        return TextWithLimit(ltTheNetworkNameSSIDMay_60401, kWlanSsidMaxBytes);
    if (key.toUtf8().size() > keyLimit)
        return TextWithLimit(ltTheNetworkKeyMayHave_60402, keyLimit);
    if (host.toUtf8().size() > kWlanHostMaxChars)
        return TextWithLimit(ltTheServerNameMayHave_60403, kWlanHostMaxChars);
    return {};
}

// The buttons only report their number; changing the lock is left to buttonClick, which must hold
// a callable, as an empty std::function throws when called.
TWlanKeyField MakeWlanKeyField(QWidget* parent, const std::function<void(int button)>& buttonClick)
{
    TWlanKeyField field;
    field.edit = new QLineEdit(parent);
    field.edit->setObjectName(QStringLiteral("edtWLAN_CFG_PWD"));
    field.edit->setEchoMode(QLineEdit::Password); // typed, never shown
    QStyle* style = parent->style();
    field.writeKey = field.edit->addAction(style->standardIcon(QStyle::SP_DialogSaveButton), QLineEdit::TrailingPosition);
    field.lockKey = field.edit->addAction(style->standardIcon(QStyle::SP_DialogCloseButton), QLineEdit::TrailingPosition);
    // The buttons show only their pictures: their names are for the tooltip and screen readers.
    const std::pair<QAction*, const TLangRes*> names[] = {{field.writeKey, &ltWriteKey},
                                                          {field.lockKey, &ltDoNotWriteKey_60448}};
    for (const auto& [action, text] : names) {
        action->setText(LoadLangText(*text));
        action->setToolTip(LoadLangText(*text));
    }
    QObject::connect(field.writeKey, &QAction::triggered, field.edit, [buttonClick] { buttonClick(0); });
    QObject::connect(field.lockKey, &QAction::triggered, field.edit, [buttonClick] { buttonClick(1); });
    SetWlanKeyUnlocked(*field.edit, *field.writeKey, *field.lockKey, false);
    return field;
}

void SetWlanKeyUnlocked(QLineEdit& key, QAction& writeKey, QAction& lockKey, bool unlock)
{
    key.setReadOnly(!unlock);
    // Locked, the field looks disabled and takes no focus, so that typing does not vanish into
    // it; it cannot be disabled itself, as its write key button must stay clickable.
    key.setFocusPolicy(unlock ? Qt::StrongFocus : Qt::NoFocus);
    // Starting from the parent's palette, not the field's own, drops the disabled colours of an
    // earlier lock.
    QPalette look = key.parentWidget() ? key.parentWidget()->palette() : QPalette();
    if (!unlock)
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            for (const auto role : {QPalette::Base, QPalette::Text})
                look.setColor(group, role, look.color(QPalette::Disabled, role));
    key.setPalette(look);
    // The new focus policy does not take away focus the field already has.
    if (!unlock && key.hasFocus())
        key.clearFocus();
    writeKey.setVisible(!unlock);
    lockKey.setVisible(unlock);
    // Locking discards the typed key, so a caller must read it first.
    if (!unlock)
        key.clear();
}

QStringList VisibleWlanNetworks()
{
    QStringList names;
    GetWlanNetworkList(true, names);
    return names;
}

// Without list, done runs before this returns; otherwise it runs later from the event loop, so
// callers must cope with both.
void LoadNetworkListAside(QWidget* window, std::function<QStringList()> list, std::function<void(const QStringList&)> done)
{
    if (!list) {
        done({});
        return;
    }
    TBaseGUIApplication* app = GUIApplication();
    TFrameLoadingOverlay* overlay = app ? app->SpawnLoadingOverlay(window) : new TFrameLoadingOverlay(window);
    overlay->SetMarquee(true);
    overlay->SetText(LoadLangText(ltSearchingForNetworks_60449));
    overlay->setGeometry(window->rect());
    overlay->show();
    overlay->raise();
    // Shared by the worker and the finished handler, so the worker can still write its answer
    // after the window is gone.
    const auto answer = std::make_shared<QStringList>();
    // list runs off the GUI thread and must not touch widgets.
    QThread* worker = QThread::create([list = std::move(list), answer] { *answer = list(); });
    // The overlay is the window's child: with the window gone, the connection is gone too.
    QObject::connect(worker, &QThread::finished, overlay, [overlay, answer, done = std::move(done)] {
        // deleteLater takes effect only back in the event loop, so hiding first uncovers the
        // window before done runs.
        overlay->hide();
        overlay->deleteLater();
        done(*answer);
    });
    // The thread has no parent, so closing the window cannot destroy it while it runs.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

QStringList PcAdapterAddresses()
{
    QStringList texts;
    ListAdapterAddresses(texts);
    return texts;
}

QString AddressOfMenuEntry(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon + 1 > 4 ? text.left(colon) : text;
}

QString LoggerTextProblem(const QString& text, const QString& caption)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() <= 0xFF)
            continue;
        // A character beyond the basic plane is named whole, not by half of its pair.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // The two-argument arg fills both places in one pass, so a "%2" inside the caption is not
        // replaced.
        return LoadLangText(ltCannotHoldTheCharacter).arg(caption.trimmed(), text.mid(i, length));
    }
    return {};
}

// An empty password passes, and so do control characters, which BlePasswordValidator keeps from
// being typed.
bool IsValidBlePassword(const QString& password)
{
    if (password.size() > kBlePasswordChars)
        return false;
    return std::all_of(password.begin(), password.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QValidator* BlePasswordValidator(QObject* parent)
{
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{20}-\\x{7E}\\x{A0}-\\x{FF}]{0,%1}").arg(kBlePasswordChars)), parent);
}

// Checks nothing itself; the caller decides with IsValidBlePassword when to show it.
QString BlePasswordProblem()
{
    return TextWithLimit(ltTheBLEPasswordMayHave_2080, kBlePasswordChars);
}

} // namespace quv
