#pragma once
// One file's page of the range selection: a range control over the file's time span with two
// linked date edits, and the channels with the number of values expected in the chosen range.
// The estimates come from the file's block index, read once by a loader at the first change.

#include "app/datafiles/uQuvZipFileAddToFileSelector.h"
#include "core/ucQuvDateTime.h"
#include "gui/ubFrame.h"

#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <vector>

class QDateTimeEdit;
class QLabel;
class QTableWidget;

namespace quv {

class TSelectedFileData;
class TTimeRangeSlider;

// The values of the blocks that overlap [tmin, tmax] (ns since 2000 UTC): a block only partly
// inside counts whole, so the estimate is an upper bound.
std::int64_t EstimatedValueCount(const std::vector<TQuvZipChannelDataInfo>& blocks, std::int64_t tmin, std::int64_t tmax);

// Estimate cells: "Calculating..." while unknown, else "< n", red above the range-finder limit.
constexpr std::int64_t kEstimateCalculating = -1;

class TLocalPassChoice;

class TFrameDataFileTimeSelector : public TBaseFrame {
public:
    TFrameDataFileTimeSelector(QWidget* AOwner, TSelectedFileData* aSelectedFileData);
    ~TFrameDataFileTimeSelector() override;

    TSelectedFileData* SelectedFileData() const { return FSelectedFileData; }
    bool SelectorUsed() const { return FSelectorUsed; }
    // The estimate shown for a channel record (kEstimateCalculating while unknown).
    std::int64_t Estimate(int channel) const { return FEstimates[static_cast<size_t>(channel)]; }
    bool EstimatesKnown() const { return FBlocksTaken; }

    // Moves the selection (local wall-clock times) as the range control would.
    void selectRange(TDateTime localBegin, TDateTime localEnd);

    TTimeRangeSlider* rncTimeSelection = nullptr;
    QDateTimeEdit* dtwpStartTime = nullptr;
    QDateTimeEdit* dtwpEndTime = nullptr;
    // Beside each edit while its time comes twice: which of the two is meant.
    TLocalPassChoice* cbxStartPass = nullptr;
    TLocalPassChoice* cbxEndPass = nullptr;
    QTableWidget* qgrTabelChannels = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void buildParts();
    void fillChannels();
    void rangeChanged();
    void onLoaderNotify(bool ok);
    void recomputeEstimates();
    void showEstimate(int channel);
    void showSelectionInEdits();

    TSelectedFileData* FSelectedFileData;
    bool FSelectorUsed = false;
    bool FBlocksTaken = false;
    bool FUpdating = false;
    std::vector<std::int64_t> FEstimates;
    std::int64_t FOverallStart = 0; // the file's own span, ns since 2000 UTC
    std::int64_t FOverallEnd = 0;
    std::shared_ptr<TFileSelectorBlocks> FLoader;
    QLabel* lblBeginTime = nullptr;
    QLabel* lblEndTime = nullptr;
};

class TEstimateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quv
