/*
 * Lets the user narrow the time range to be read from a data file and estimates how many values
 * each channel has in it. The slider holds the selection in local milliseconds; the edits mirror
 * it, and the shared file data receives it in UTC nanoseconds. The first change of the range
 * starts a loader for the channels' block lists, whose completion arrives as a window message.
 * From then on each change recounts the estimates from those blocks.
 */
#include "app/datafiles/uFrameDataFileTimeSelector.h"

#include "gui/ucLocalPassChoice.h"

#include "app/datafiles/uSelectedFiles.h"
#include "app/datafiles/ucTimeRangeSlider.h"
#include "app/datafiles/ufFilterByTime.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/utOrder.h"
#include "gui/ucLocalPassChoice.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quv {

namespace {

constexpr int kColumnEstimate = 3;
constexpr int kEstimateRole = Qt::UserRole + 1;

// The highest estimate still painted as acceptable; without settings 5,000,000.
std::int64_t rangeFinderLimit()
{
    return AppSettings ? AppSettings->ShowDataFileRangeSelectionForCount() : 5'000'000;
}

std::int64_t localMs(TDateTime utc)
{
    return DateTimeToMs(UtcToLocal(utc));
}

// The pass decides which UTC time is meant when the clock goes back and a local time occurs twice.
std::int64_t utcNsOfLocalMs(std::int64_t ms, TLocalPass pass)
{
    return DateTimeToNs2000(LocalToUtc(MsToDateTime(ms), pass));
}

} // namespace

// Adds up the value counts of the blocks within the range. A block counts whole or not at all,
// since its header gives no finer detail. The blocks must be in time order because the first one
// after the range ends the loop: blocks of 100, 200, 300 and 400 values found before, inside,
// inside and after give 500.
std::int64_t EstimatedValueCount(const std::vector<TQuvZipChannelDataInfo>& blocks, std::int64_t tmin, std::int64_t tmax)
{
    std::int64_t sum = 0;
    for (const TQuvZipChannelDataInfo& info : blocks) {
        const TBlockInRange where = BlockInRange(info, tmin, tmax);
        if (where == TBlockInRange::after)
            break;
        if (where == TBlockInRange::inside)
            sum += info.Values;
    }
    return sum;
}

TFrameDataFileTimeSelector::TFrameDataFileTimeSelector(QWidget* AOwner, TSelectedFileData* aSelectedFileData)
    : TBaseFrame(AOwner), FSelectedFileData(aSelectedFileData)
{
    // A unique name: the class's name and the owner's current number of children.
    setObjectName(QStringLiteral("FrameDataFileTimeSelector%1").arg(AOwner ? AOwner->children().size() : 0));
    buildParts();
    fillChannels();
    // Only now does a change of the range count as the user's.
    rncTimeSelection->OnChange = [this] {
        if (!FUpdating)
            rangeChanged();
    };
    // Only the edited end is taken from its edit; the other one comes from the slider, which holds
    // the selection. FUpdating keeps the values written by showSelectionInEdits from coming back
    // here as edits.
    const auto editChanged = [this](bool start) {
        if (FUpdating)
            return;
        const std::int64_t begin = start ? DateTimeToMs(WallClockOf(dtwpStartTime)) : rncTimeSelection->selectionBegin();
        const std::int64_t end = start ? rncTimeSelection->selectionEnd() : DateTimeToMs(WallClockOf(dtwpEndTime));
        rncTimeSelection->setSelection(begin, end);
        rangeChanged();
    };
    QObject::connect(dtwpStartTime, &QDateTimeEdit::dateTimeChanged, this, [editChanged] { editChanged(true); });
    QObject::connect(dtwpEndTime, &QDateTimeEdit::dateTimeChanged, this, [editChanged] { editChanged(false); });
    // activated is emitted for a choice by the user only, so a pass set by the program does not
    // count as a change of the range.
    for (TLocalPassChoice* choice : {cbxStartPass, cbxEndPass})
        QObject::connect(choice, &QComboBox::activated, this, [this] { rangeChanged(); });
}

// Asks a running loader to stop but does not wait for it. FLoader is null as long as the range was
// never changed.
TFrameDataFileTimeSelector::~TFrameDataFileTimeSelector()
{
    if (FLoader)
        FLoader->stop = true;
}

void TFrameDataFileTimeSelector::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    qgrTabelChannels = new QTableWidget(0, 4, this);
    qgrTabelChannels->setObjectName(QStringLiteral("qgrTabelChannels"));
    qgrTabelChannels->setHorizontalHeaderLabels(
        {QString(), LoadLangText(ltChannelName_583), LoadLangText(ltChannelUnit), LoadLangText(ltEstimatedValuesInSelectedPeriod)});
    qgrTabelChannels->setColumnHidden(0, true);
    qgrTabelChannels->verticalHeader()->hide();
    qgrTabelChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    qgrTabelChannels->setSelectionMode(QAbstractItemView::NoSelection);
    qgrTabelChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call for all sections, which would otherwise set this column back to
    // stretching.
    qgrTabelChannels->horizontalHeader()->setSectionResizeMode(kColumnEstimate, QHeaderView::ResizeToContents);
    qgrTabelChannels->horizontalHeader()->setSectionsClickable(false);
    qgrTabelChannels->horizontalHeaderItem(kColumnEstimate)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qgrTabelChannels->setItemDelegateForColumn(kColumnEstimate, new TEstimateDelegate(qgrTabelChannels));
    layout->addWidget(qgrTabelChannels, 1);

    rncTimeSelection = new TTimeRangeSlider(this);
    rncTimeSelection->setObjectName(QStringLiteral("rncTimeSelection"));
    rncTimeSelection->setToolTip(LoadLangText(ltSelectedRangeSatisfactory));
    layout->addWidget(rncTimeSelection);

    auto* edits = new QGridLayout;
    lblBeginTime = new QLabel(LoadLangText(ltFrom_586), this);
    lblEndTime = new QLabel(LoadLangText(ltTo_587), this);
    dtwpStartTime = CreateWallClockEdit(this);
    dtwpStartTime->setObjectName(QStringLiteral("dtwpStartTime"));
    dtwpEndTime = CreateWallClockEdit(this);
    dtwpEndTime->setObjectName(QStringLiteral("dtwpEndTime"));
    // The start begins with the first pass and the end with the second, so a repeated hour is
    // covered in full by default.
    cbxStartPass = new TLocalPassChoice(dtwpStartTime, this, TLocalPass::lpFirst);
    cbxStartPass->setObjectName(QStringLiteral("cbxStartPass"));
    cbxEndPass = new TLocalPassChoice(dtwpEndTime, this, TLocalPass::lpSecond);
    cbxEndPass->setObjectName(QStringLiteral("cbxEndPass"));
    edits->addWidget(lblBeginTime, 0, 0);
    edits->addWidget(dtwpStartTime, 0, 1);
    edits->addWidget(cbxStartPass, 0, 2);
    edits->setColumnStretch(3, 1);
    edits->addWidget(lblEndTime, 0, 4);
    edits->addWidget(dtwpEndTime, 0, 5);
    edits->addWidget(cbxEndPass, 0, 6);
    layout->addLayout(edits);
}

// Takes the span from the earliest start to the latest end of the channels as range and selection:
// channels of 10:00 to 12:00 and 11:00 to 15:00 give 10:00 to 15:00. The estimates begin as the
// full value counts, for which no block list is needed.
void TFrameDataFileTimeSelector::fillChannels()
{
    FUpdating = true;
    const auto& channels = FSelectedFileData->FChannelInfoList;
    TDateTime begin = 0, end = 0;
    for (size_t i = 0; i < channels.size(); ++i) {
        begin = i == 0 ? channels[i]->StartTime : std::min(begin, channels[i]->StartTime);
        end = i == 0 ? channels[i]->EndTime : std::max(end, channels[i]->EndTime);
    }
    FOverallStart = DateTimeToNs2000(begin);
    FOverallEnd = DateTimeToNs2000(end);
    FSelectedFileData->SelStartTime = FOverallStart;
    FSelectedFileData->SelEndTime = FOverallEnd;
    const std::int64_t lo = localMs(begin), hi = localMs(end);
    rncTimeSelection->setRange(lo, hi);
    rncTimeSelection->setSelection(lo, hi);
    // Local wall clock time labelled as UTC, so that Qt shows it unchanged and applies no time
    // zone of its own. These two outer limits stay fixed; the inner ones follow the selection.
    dtwpStartTime->setMinimumDateTime(QDateTime(DateOf(MsToDateTime(lo)), TimeOf(MsToDateTime(lo)), Qt::UTC));
    dtwpEndTime->setMaximumDateTime(QDateTime(DateOf(MsToDateTime(hi)), TimeOf(MsToDateTime(hi)), Qt::UTC));
    showSelectionInEdits();

    qgrTabelChannels->setRowCount(static_cast<int>(channels.size()));
    FEstimates.assign(channels.size(), 0);
    for (int i = 0; i < static_cast<int>(channels.size()); ++i) {
        const auto& c = *channels[static_cast<size_t>(i)];
        qgrTabelChannels->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        qgrTabelChannels->setItem(i, 1, new QTableWidgetItem(c.Name));
        qgrTabelChannels->setItem(i, 2, new QTableWidgetItem(c.ValueUnit));
        qgrTabelChannels->setItem(i, kColumnEstimate, new QTableWidgetItem);
        FEstimates[static_cast<size_t>(i)] = c.ValueCount;
        showEstimate(i);
    }
    FUpdating = false;
}

void TFrameDataFileTimeSelector::showSelectionInEdits()
{
    // Restores the earlier state instead of clearing it, because fillChannels calls this while its
    // own update is still going on.
    const bool was = FUpdating;
    FUpdating = true;
    const auto qdt = [](std::int64_t ms) {
        const TDateTime dt = MsToDateTime(ms);
        return QDateTime(DateOf(dt), TimeOf(dt), Qt::UTC);
    };
    const std::int64_t b = rncTimeSelection->selectionBegin(), e = rncTimeSelection->selectionEnd();
    // The start may not pass the end, nor the end go before the start.
    dtwpStartTime->setMaximumDateTime(qdt(e));
    // Both limits have to move before the values, as an edit clamps its value to its limits. When
    // 08:00 to 10:00 becomes 11:00 to 12:00, the start's old maximum of 10:00 would cut 11:00 down
    // to 10:00.
    dtwpEndTime->setMinimumDateTime(qdt(b));
    dtwpStartTime->setDateTime(qdt(b));
    dtwpEndTime->setDateTime(qdt(e));
    FUpdating = was;
}

// Counts as a change by the user: the first call starts the loader just as moving the slider does.
void TFrameDataFileTimeSelector::selectRange(TDateTime localBegin, TDateTime localEnd)
{
    rncTimeSelection->setSelection(DateTimeToMs(localBegin), DateTimeToMs(localEnd));
    rangeChanged();
}

// Passes the slider's selection on to the file data and the edits, then brings the estimates up to
// date. A change made while the loader runs needs no recount, since its completion uses the
// selection valid by then.
void TFrameDataFileTimeSelector::rangeChanged()
{
    const std::int64_t b = rncTimeSelection->selectionBegin(), e = rncTimeSelection->selectionEnd();
    // The range's ends stay exact where they meet the file's own span, so that an untouched end
    // still holds the file's last value.
    FSelectedFileData->SelStartTime = b == rncTimeSelection->minimum() ? FOverallStart : utcNsOfLocalMs(b, cbxStartPass->pass());
    // The slider knows whole milliseconds only: a file end at 123.4 ms, held as 123 ms, would come
    // back as 123.0 ms and leave out the values after it.
    FSelectedFileData->SelEndTime = e == rncTimeSelection->maximum() ? FOverallEnd : utcNsOfLocalMs(e, cbxEndPass->pass());
    showSelectionInEdits();
    // Set once and not reset, so the loader is started a single time, even if it fails.
    if (!FSelectorUsed) {
        FSelectorUsed = true;
        std::fill(FEstimates.begin(), FEstimates.end(), kEstimateCalculating);
        for (int i = 0; i < static_cast<int>(FEstimates.size()); ++i)
            showEstimate(i);
        // The order of the names matters: the loaded blocks are assigned to the channels by
        // position.
        QStringList names;
        for (const auto& c : FSelectedFileData->FChannelInfoList)
            names << c->Name;
        FLoader = std::make_shared<TFileSelectorBlocks>();
        TQuvZipFileAddToFileSelector::start(Handle(), FSelectedFileData->FileName, names, FLoader);
        return;
    }
    if (FBlocksTaken)
        recomputeEstimates();
}

// A wParam of 0 means that the blocks were loaded; any other value is treated as a failure.
bool TFrameDataFileTimeSelector::event(QEvent* event)
{
    if (windowMessageOf(event) != WM_QUV_LOADER_NOTIFY)
        return TBaseFrame::event(event);
    onLoaderNotify(static_cast<const WindowMessageEvent*>(event)->wParam() == 0);
    return true;
}

void TFrameDataFileTimeSelector::onLoaderNotify(bool ok)
{
    // Once taken, the loader's lists have been moved from; a second message would replace the
    // channels' blocks with what is left there.
    if (!FLoader || FBlocksTaken)
        return;
    auto& channels = FSelectedFileData->FChannelInfoList;
    if (!ok) {
        // Without the index nothing is known about the range: the channels keep their counts
        // (an upper bound) and stay in the selection.
        for (size_t i = 0; i < channels.size(); ++i) {
            FEstimates[i] = channels[i]->ValueCount;
            showEstimate(static_cast<int>(i));
        }
        return;
    }
    for (size_t i = 0; i < channels.size() && i < FLoader->blocks.size(); ++i)
        channels[i]->FBlockInfoList = std::move(FLoader->blocks[i]);
    FBlocksTaken = true;
    recomputeEstimates();
}

// Also overwrites the channels' ValueCount, which from here on stands for the selection and no
// longer for the file. Each run counts from the blocks anew, so widening the range brings the
// values back. A channel with no block in the range gets 0.
void TFrameDataFileTimeSelector::recomputeEstimates()
{
    auto& channels = FSelectedFileData->FChannelInfoList;
    for (size_t i = 0; i < channels.size(); ++i) {
        const std::int64_t n = EstimatedValueCount(channels[i]->FBlockInfoList, FSelectedFileData->SelStartTime,
                                                   FSelectedFileData->SelEndTime);
        channels[i]->ValueCount = n;
        FEstimates[i] = n;
        showEstimate(static_cast<int>(i));
    }
}

void TFrameDataFileTimeSelector::showEstimate(int channel)
{
    QTableWidgetItem* item = qgrTabelChannels->item(channel, kColumnEstimate);
    if (!item)
        return;
    const std::int64_t v = FEstimates[static_cast<size_t>(channel)];
    // The delegate needs the number itself to choose the colour; the text is only for display, for
    // example "< 500" for 500. The sign marks the estimate as an upper bound.
    item->setData(kEstimateRole, QVariant::fromValue<qlonglong>(v));
    item->setText(v == kEstimateCalculating ? LoadLangText(ltCalculating) : QStringLiteral("< %1").arg(v));
}

// Paints the whole cell itself, without the base class. The marker for a running calculation is
// tested first so that it is not compared with the limit as if it were a count. With a limit of
// 5,000,000, exactly 5,000,000 is still green and 5,000,001 is red.
void TEstimateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qlonglong v = index.data(kEstimateRole).toLongLong();
    QColor back;
    if (v == kEstimateCalculating)
        back = QColor(244, 231, 124);
    else if (v > rangeFinderLimit())
        back = QColor(250, 118, 118);
    else
        back = QColor(144, 238, 144);
    // The text area narrowed by 2 pixels on the left and 5 on the right.
    const QRect inner = option.rect.adjusted(2, 0, -5, 0);
    // The view uses the same painter for other cells, so the pen must not stay changed.
    painter->save();
    painter->fillRect(inner, back);
    painter->setPen(QColor(Qt::black));
    painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace quv
