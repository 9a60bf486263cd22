/*
 * A modal dialog that edits the name of one logger task. Execute is the whole round trip: it fills
 * the dialog from the caller's data, waits for the user, and writes the name back only after OK.
 * The fixed captions are set once by the constructor, after the widgets exist; the group title
 * depends on the task and is set before each run.
 */
#include "setup/ufTaskRename.h"

#include "core/uLangText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quv {

TfrmTaskRename::TfrmTaskRename(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTaskRename"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    cbgTaskRename = new QGroupBox(this);
    cbgTaskRename->setObjectName(QStringLiteral("cbgTaskRename"));
    auto* group = new QVBoxLayout(cbgTaskRename);
    lblTaskRename = new QLabel(cbgTaskRename);
    lblTaskRename->setObjectName(QStringLiteral("lblTaskRename"));
    txeTaskNewName = new QLineEdit(cbgTaskRename);
    txeTaskNewName->setObjectName(QStringLiteral("txeTaskNewName"));
    // Limits typing only: a longer name from the logger is shown whole, as it is.
    txeTaskNewName->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,8}")),
                                                                 txeTaskNewName));
    group->addWidget(lblTaskRename);
    group->addWidget(txeTaskNewName);
    layout->addWidget(cbgTaskRename);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter confirms the dialog through this button.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    QObject::connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadLanguageRes();
    setMinimumWidth(300);
}

void TfrmTaskRename::LoadLanguageRes()
{
    // These captions have no row in the language table: the same German text in every language.
    setWindowTitle(QStringLiteral("Tasknamen ändern"));
    lblTaskRename->setText(QStringLiteral("Neuer Name (max. 8 Zeichen):"));
    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("Cancel"));
}

// Tasks count from 0 in the data and from 1 on the screen: taskNo 2 named Pump gives a title
// ending in "3: Pump". The title keeps the old name in view while the field is edited.
void TfrmTaskRename::prepare(const TMTaskInfoData& data)
{
    cbgTaskRename->setTitle(LoadLangText(ltTask) + QStringLiteral(" ") + QString::number(data.taskNo + 1)
                            + QStringLiteral(": ") + data.sName);
    txeTaskNewName->setText(data.sName);
}

// On Cancel or Esc the data stays untouched. True means confirmed, not changed: the new text is
// not compared with the old one, and an empty field is accepted too, since the pattern allows zero
// characters.
bool TfrmTaskRename::Execute(TMTaskInfoData& data)
{
    prepare(data);
    if (exec() != QDialog::Accepted)
        return false;
    data.sName = txeTaskNewName->text();
    return true;
}

} // namespace quv
