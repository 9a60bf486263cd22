#pragma once
// One strip above the viewer's chart per sensor list: its title and one label per channel with
// the channel's value at the cursor, in the channel's series colour.

#include "gui/ubFrame.h"

#include <memory>
#include <vector>

class QLabel;

namespace quv {

class TViewerSensorList;

class TFrameViewerLoggerValues : public TBaseFrame {
public:
    // The container becomes the parent; the list is not owned (it owns the strip).
    TFrameViewerLoggerValues(QWidget* aOwner, TViewerSensorList* aChannelList);

    // Label of that position: shown only while its series is, in the series colour; laid out anew.
    void UpdateChannel(int aChannel);
    // Shown labels side by side, each at least 70 px plus a 5 px gap.
    void UpdateFrameSize();
    // The label shows the value of point aIndex of that sensor; other calls are ignored.
    void UpdateChannelValue(int aChannel, std::int64_t aIndex);
    // The label shows the channel's name without a value (none of its points is on screen).
    void ClearChannelValue(int aChannel);

    QLabel* Title() const { return lblTitle; }
    QLabel* ChannelLabel(int i) const { return FChannelLabels[static_cast<size_t>(i)]; }
    int LabelCount() const { return static_cast<int>(FChannelLabels.size()); }

private:
    QString labelText(int aChannel, double value) const;
    void colourLabel(int aChannel);

    TViewerSensorList* FChannelList;
    QLabel* lblTitle;
    QWidget* pnlValues;
    std::vector<QLabel*> FChannelLabels;  // children of pnlValues
};

} // namespace quv
