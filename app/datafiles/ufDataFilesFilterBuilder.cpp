/*
 * Shows a list of condition rows and converts between them and a TFilterConditions value. The
 * widgets themselves hold the values: setConditions fills them, conditions() reads them back, and
 * FRows keeps the pointers in display order. Rows come from addRow, whether by button or from
 * setConditions, so both kinds are wired alike.
 */
#include "app/datafiles/ufDataFilesFilterBuilder.h"

#include "core/uLangText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quv {

namespace {

// The position in this list is the operator's value: setConditions and conditions() cast between
// combo index and TFilterOperator, so the order must match that enum.
const TLangRes kOperators[] = {ltFilterEquals, ltFilterNotEquals, ltFilterContains,
                               ltFilterBeginsWith, ltFilterLess, ltFilterGreater};

} // namespace

TFormDataFilesFilterBuilder::TFormDataFilesFilterBuilder(QWidget* parent, std::vector<int> columns)
    : QDialog(parent), FColumns(std::move(columns))
{
    setObjectName(QStringLiteral("FormDataFilesFilterBuilder"));
    setWindowTitle(LoadLangText(ltFilterBuilder));
    resize(640, 320);
    auto* layout = new QVBoxLayout(this);
    cbMatch = new QComboBox(this);
    cbMatch->addItems({LoadLangText(ltFilterMatchAll), LoadLangText(ltFilterMatchAny)});
    layout->addWidget(cbMatch, 0, Qt::AlignLeft);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(list);
    // The stretch stays the last item of the layout and holds the rows at the top; addRow relies
    // on it being there.
    FRowsLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto* tools = new QHBoxLayout;
    auto* add = new QPushButton(LoadLangText(ltFilterAddCondition), this);
    add->setObjectName(QStringLiteral("btnAddCondition"));
    auto* clear = new QPushButton(LoadLangText(ltFilterClear), this);
    tools->addWidget(add);
    tools->addWidget(clear);
    tools->addStretch(1);
    layout->addLayout(tools);
    QObject::connect(add, &QPushButton::clicked, this, [this] { addRow().value->setFocus(); });
    QObject::connect(clear, &QPushButton::clicked, this, [this] { setConditions({}); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LoadLangText(ltOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadLangText(ltCancel_594));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The returned reference points into FRows and is valid only until a row is added or removed.
TFormDataFilesFilterBuilder::Row& TFormDataFilesFilterBuilder::addRow()
{
    auto* frame = new QWidget;
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(0, 0, 0, 0);
    Row row{frame, new QComboBox(frame), new QComboBox(frame), new QLineEdit(frame)};
    // The column number travels as item data, since the combo index is merely the position in
    // FColumns.
    for (const int column : FColumns)
        row.column->addItem(DataFilesColumnCaption(column), column);
    for (const TLangRes& op : kOperators)
        row.op->addItem(LoadLangText(op));
    auto* remove = new QPushButton(QStringLiteral("\u2715"), frame);
    remove->setFixedWidth(28);
    line->addWidget(row.column);
    line->addWidget(row.op);
    line->addWidget(row.value, 1);
    line->addWidget(remove);
    // Captures the frame, not an index, because indices shift when earlier rows are removed.
    QObject::connect(remove, &QPushButton::clicked, this, [this, frame] { removeRow(frame); });
    // Inserts before the trailing stretch: with two rows the count is 3 and the new frame goes to
    // index 2.
    FRowsLayout->insertWidget(FRowsLayout->count() - 1, frame);
    FRows.push_back(row);
    return FRows.back();
}

void TFormDataFilesFilterBuilder::removeRow(QWidget* frame)
{
    const auto it = std::find_if(FRows.begin(), FRows.end(), [frame](const Row& r) { return r.frame == frame; });
    if (it == FRows.end())
        return;
    FRows.erase(it);
    // The call comes from the clicked signal of a button inside this frame, so deletion has to
    // wait until the event loop runs again.
    frame->deleteLater();
}

void TFormDataFilesFilterBuilder::setConditions(const TFilterConditions& conditions)
{
    for (const Row& r : FRows)
        r.frame->deleteLater();
    // The old frames may live a little longer, but their pointers are dropped at once, so
    // conditions() no longer reads them.
    FRows.clear();
    cbMatch->setCurrentIndex(conditions.matchAll ? 0 : 1);
    for (const TFilterCondition& c : conditions.items) {
        Row& row = addRow();
        // findData returns -1 for a column that isn't offered here; the row then shows the first
        // column.
        row.column->setCurrentIndex(std::max(0, row.column->findData(c.column)));
        row.op->setCurrentIndex(static_cast<int>(c.op));
        row.value->setText(c.value);
    }
}

TFilterConditions TFormDataFilesFilterBuilder::conditions() const
{
    TFilterConditions out;
    out.matchAll = cbMatch->currentIndex() == 0;
    for (const Row& r : FRows) {
        // Only a wholly empty text is dropped; a value of blanks counts as a condition.
        if (r.value->text().isEmpty())
            continue;
        out.items.push_back({r.column->currentData().toInt(), static_cast<TFilterOperator>(r.op->currentIndex()),
                             r.value->text()});
    }
    return out;
}

} // namespace quv
