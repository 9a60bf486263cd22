#pragma once
// Small layout helpers: captioned groups found or created by caption, and the settings page
// built from the settings marked for it.

#include <QString>

class QGroupBox;
class QWidget;

namespace quv {

class TBaseApplicationSettings;

// Searches the widgets under root, depth first, for a group with exactly that caption; creates
// one under parent (under root when parent is none) when there is none.
QGroupBox* FindOrCreateLayoutGroup(QWidget* root, const QString& caption, QWidget* parent, bool showBorder);

// Builds the settings page on aParent: a check box per Boolean setting, a text edit for the
// others, in groups named by the settings' group captions. Nothing when no setting is marked.
// A check box stores its state at once; an edit stores its text converted to the setting's
// type, and text that does not convert leaves the value as it was.
void generateSettingsGUI(TBaseApplicationSettings& settings, QWidget* aParent);

} // namespace quv
