#pragma once
// The filter builder of the data files grid: conditions on the grid's columns (equals, does not
// equal, contains, begins with, less than, greater than), joined by "and" or "or".

#include "app/datafiles/uDataFilesModel.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace quv {

class TFormDataFilesFilterBuilder : public QDialog {
public:
    // columns: the grid columns a condition may test, in display order.
    TFormDataFilesFilterBuilder(QWidget* parent, std::vector<int> columns);

    void setConditions(const TFilterConditions& conditions);
    // The conditions with a value (rows left empty are dropped).
    TFilterConditions conditions() const;
    int rowCount() const { return static_cast<int>(FRows.size()); }

    // One condition row.
    struct Row {
        QWidget* frame;
        QComboBox* column;
        QComboBox* op;
        QLineEdit* value;
    };
    const std::vector<Row>& rows() const { return FRows; }
    Row& addRow();
    QComboBox* cbMatch = nullptr;

private:
    void removeRow(QWidget* frame);

    std::vector<int> FColumns;
    std::vector<Row> FRows;
    QVBoxLayout* FRowsLayout = nullptr;
};

} // namespace quv
