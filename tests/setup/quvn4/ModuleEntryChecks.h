#pragma once
// Checks of the radio modules' entry fields that the device wizard and the WLAN connection test
// share: the buttons inside a field are named for tooltips and screen readers, and the locked
// network key field looks like a disabled field (its drawn background is a disabled field's) and
// takes no typing.

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quvtest {

inline void expectButtonsNamed(const QLineEdit& edit)
{
    const auto buttons = edit.findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.empty()) << edit.objectName().toStdString();
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(edit.objectName().toStdString());
        EXPECT_FALSE(button->toolTip().isEmpty());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
}

// The colour a field draws a little inside its left edge, away from its text and buttons.
inline QRgb backgroundOf(QWidget& field)
{
    const QImage picture = field.grab().toImage();
    return picture.pixel(6, picture.height() / 2);
}

inline void expectKeyFieldLook(QLineEdit& key, bool unlocked)
{
    QLineEdit disabled;
    disabled.setEnabled(false);
    disabled.resize(key.size());
    QLineEdit editable;
    editable.resize(key.size());
    EXPECT_EQ(key.isReadOnly(), !unlocked);
    EXPECT_EQ(key.focusPolicy() == Qt::NoFocus, !unlocked);
    EXPECT_EQ(backgroundOf(key), backgroundOf(unlocked ? editable : disabled));
}

} // namespace quvtest
