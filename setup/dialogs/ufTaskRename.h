#pragma once
// Asks for a new name of one measuring task, at most 8 characters. One instance for the run.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quv {

struct TMTaskInfoData {
    int taskNo = 0; // index in the model's task list
    QString sName;
};

class TfrmTaskRename : public QDialog {
public:
    explicit TfrmTaskRename(QWidget* parent = nullptr);

    // Modal; true with sName replaced by the edited text (possibly empty) on OK, else false with
    // data unchanged.
    bool Execute(TMTaskInfoData& data);
    void prepare(const TMTaskInfoData& data);

    QGroupBox* cbgTaskRename = nullptr;
    QLabel* lblTaskRename = nullptr;
    QLineEdit* txeTaskNewName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void LoadLanguageRes();
};

} // namespace quv
