/*
 * Turns the settings marked for the menu into a form with a control for each, grouped by caption.
 * generateSettingsGUI walks the list, gets the group from FindOrCreateLayoutGroup and its form
 * from formOf, then connects each control straight to its setting. The controls hold plain
 * pointers, so the settings must outlive the page.
 */
#include "app/ucLayoutControl.h"

#include "core/ubApplicationSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quv {

namespace {

// Returns the first match in child order, or null. The root itself is not compared, and children
// that are not widgets, such as layouts, are skipped.
QGroupBox* findGroup(QWidget* root, const QString& caption)
{
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* group = qobject_cast<QGroupBox*>(widget); group && group->title() == caption)
            return group;
        if (QGroupBox* found = findGroup(widget, caption))
            return found;
    }
    return nullptr;
}

QFormLayout* formOf(QGroupBox* group)
{
    if (auto* form = qobject_cast<QFormLayout*>(group->layout()))
        return form;
    auto* form = new QFormLayout(group);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

} // namespace

QGroupBox* FindOrCreateLayoutGroup(QWidget* root, const QString& caption, QWidget* parent, bool showBorder)
{
    // An existing group is returned as it is; parent and showBorder matter only for a new one.
    if (QGroupBox* found = findGroup(root, caption))
        return found;
    QWidget* owner = parent ? parent : root;
    auto* group = new QGroupBox(caption, owner);
    group->setFlat(!showBorder);
    // Without a layout the new group is just a child of its owner and gets no position.
    if (QLayout* layout = owner->layout())
        layout->addWidget(group);
    return group;
}

void generateSettingsGUI(TBaseApplicationSettings& settings, QWidget* aParent)
{
    const auto& list = settings.Settings();
    const bool anyMarked = std::any_of(list.begin(), list.end(), [](const auto& s) { return s->isMainMenuItem(); });
    if (!anyMarked)
        return;

    auto* root = new QWidget(aParent);
    root->setObjectName(QStringLiteral("settingsPage"));
    root->setFixedWidth(520);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (QLayout* parentLayout = aParent->layout())
        parentLayout->addWidget(root);

    for (std::size_t i = 0; i < list.size(); ++i) {
        TApplicationSetting* setting = list[i].get();
        if (!setting->isMainMenuItem())
            continue;
        // Settings with the same group name share one box even when they are apart in the list.
        QGroupBox* group = FindOrCreateLayoutGroup(root, setting->GroupName(), nullptr, true);
        QFormLayout* form = formOf(group);
        QWidget* control = nullptr;
        if (setting->kind() == TSettingKind::Boolean) {
            auto* box = new QCheckBox(setting->ControlCaption(), group);
            box->setChecked(setting->toBool());
            // The box as context ends the connection when the box is destroyed.
            QObject::connect(box, &QCheckBox::toggled, box, [setting](bool on) { setting->setValue(on); });
            form->addRow(box);
            control = box;
        } else {
            auto* edit = new QLineEdit(setting->valueText(), group);
            // textEdited fires only on typing, so the setText below does not store the value
            // again.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [setting](const QString& text) {
                setting->setFromText(text);
            });
            // Text that did not convert is replaced by the value that stays in force.
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [setting, edit] {
                if (edit->text() != setting->valueText())
                    edit->setText(setting->valueText());
            });
            auto* label = new QLabel(setting->ControlCaption(), group);
            label->setWordWrap(true);
            form->addRow(label, edit);
            control = edit;
        }
        // The index counts in the full settings list, unmarked settings included.
        control->setProperty("settingIndex", static_cast<int>(i));
        control->setObjectName(setting->Name());
        // This folder is shown but cannot be changed here.
        if (setting->Name() == QLatin1String("user_data_folder"))
            control->setEnabled(false);
    }
    // Takes the spare height, so the groups stay at the top.
    column->addStretch(1);
}

} // namespace quv
