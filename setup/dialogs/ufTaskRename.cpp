/*
 * Carries one task's name from a record into a modal form and back. Execute fills the form through
 * prepare, runs the modal loop and touches the caller's record only after acceptance; prepare
 * alone fills the form without showing it. The widgets are built once in the constructor, so
 * prepare overwrites whatever an earlier run left in them.
 */
#include "setup/dialogs/ufTaskRename.h"

#include "core/uLangText.h"
#include "setup/dialogs/ucSetupDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

    const TOkCancelButtons buttons = AddOkCancelButtons(*this, *layout, [this] { accept(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    LoadLanguageRes();
    setMinimumWidth(300);
}

void TfrmTaskRename::LoadLanguageRes()
{
    // These captions have no row in the language table: the same German text in every language.
    setWindowTitle(QStringLiteral("Tasknamen ändern"));
    lblTaskRename->setText(QStringLiteral("Neuer Name (max. 8 Zeichen):"));
}

void TfrmTaskRename::prepare(const TMTaskInfoData& data)
{
    // The index counts from 0, the title from 1: taskNo 2 with the name Pump ends in "3: Pump".
    cbgTaskRename->setTitle(LoadLangText(ltTask) + QStringLiteral(" ") + QString::number(data.taskNo + 1)
                            + QStringLiteral(": ") + data.sName);
    txeTaskNewName->setText(data.sName);
}

bool TfrmTaskRename::Execute(TMTaskInfoData& data)
{
    prepare(data);
    if (exec() != QDialog::Accepted)
        return false;
    // Taken as it stands, without trimming. OK calls accept() directly and does not ask the
    // validator, so an untouched name of more than 8 characters comes back whole.
    data.sName = txeTaskNewName->text();
    return true;
}

} // namespace quv
