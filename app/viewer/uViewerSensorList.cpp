/*
 * Holds the lists of sensors and converts between recorded time and chart position. Both add()
 * methods take ownership and return a plain pointer, which stays valid while the list keeps the
 * object, since a growing vector moves just the owning pointers.
 */
#include "app/viewer/uViewerSensorList.h"

#include "app/viewer/uFrameChannelMonitor.h"
#include "app/viewer/uFrameViewerLoggerValues.h"

#include <QLineSeries>
#include <algorithm>

namespace quv {

TQuvViewerSensor::~TQuvViewerSensor()
{
    // The QPointer is null if the widget's parent has freed it already, and deleting null does
    // nothing.
    delete MonitorFrame.data();
    delete LineSeries.data();  // a series in a chart leaves it as it goes
}

TViewerSensorList::~TViewerSensorList()
{
    delete CursorValues.data();
}

namespace {
constexpr std::int64_t kMs1970To2000 = 946'684'800'000;
}

double TViewerSensorList::ChartX(std::int64_t ns) const
{
    // 1e6 ns make a millisecond: 1,500,000 ns gives 946684800001.5.
    return double(ns) / 1e6 + double(kMs1970To2000);
}

std::int64_t TViewerSensorList::TimeOfChartX(double x) const
{
    const double ns = (x - double(kMs1970To2000)) * 1e6;
    // Far outside any recording: clamp rather than overflow.
    return static_cast<std::int64_t>(std::clamp(ns, -9.2e18, 9.2e18));
}

TQuvViewerSensor* TViewerSensorList::add(std::unique_ptr<TQuvViewerSensor> sensor)
{
    Sensors.push_back(std::move(sensor));
    return Sensors.back().get();
}

TViewerSensorList* TViewerLoggerList::add(std::unique_ptr<TViewerSensorList> list)
{
    FLists.push_back(std::move(list));
    return FLists.back().get();
}

TViewerSensorList* TViewerLoggerList::findLoggerByFileName(const QString& SearchName) const
{
    for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
        if ((*it)->Name == SearchName)
            return it->get();
    return nullptr;
}

std::unique_ptr<TViewerSensorList> TViewerLoggerList::takeFirst()
{
    if (FLists.empty())
        return nullptr;
    // Moved out first, so that erase removes an empty pointer and not the list itself.
    auto first = std::move(FLists.front());
    FLists.erase(FLists.begin());
    return first;
}

TViewerLoggerList& ViewerLoggerList()
{
    static TViewerLoggerList lists;
    return lists;
}

} // namespace quv
