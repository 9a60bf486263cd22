#pragma once
// The viewer's data model: one sensor list per data file or per logger, one sensor per channel
// with its points and its chart series, and the global list of what the chart shows.

#include "app/viewer/uViewerPointBuffer.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QLineSeries;

namespace quv {

class TBaseController;
class TFrameChannelMonitor;
class TFrameViewerLoggerValues;

// One channel in the viewer.
class TQuvViewerSensor {
public:
    TQuvViewerSensor() = default;
    ~TQuvViewerSensor();  // frees the monitor and the series
    TQuvViewerSensor(const TQuvViewerSensor&) = delete;
    TQuvViewerSensor& operator=(const TQuvViewerSensor&) = delete;

    // File mode: the channel name in the data file (how file channels are matched); real-time:
    // the device channel's name.
    QString Name;
    QString ValueUnit;
    QString NumberFormat = QStringLiteral("0.##");
    QPointer<QLineSeries> LineSeries;  // owned; none until the viewer creates it
    // File mode: position among the channels selected for its file; real-time: index in the
    // device model's channel list.
    std::int32_t ChannelID = 0;
    std::int32_t GridIndex = -1;  // row in the channel grid
    QPointer<TFrameChannelMonitor> MonitorFrame;  // owned; real-time only
    std::uint32_t BlockCount = 0;  // file mode with a range: data blocks inside it
    // Every loaded point; the loader of its run fills it, the chart draws from it.
    TViewerPointBuffer Points;
    bool Shown = true;  // the series is drawn (grid visibility switch)
};

// One data file or one logger in the viewer.
class TViewerSensorList {
public:
    explicit TViewerSensorList(TBaseController* controller) : Controller(controller) {}
    ~TViewerSensorList();  // frees the cursor-value strip and the sensors
    TViewerSensorList(const TViewerSensorList&) = delete;
    TViewerSensorList& operator=(const TViewerSensorList&) = delete;

    TQuvViewerSensor* add(std::unique_ptr<TQuvViewerSensor> sensor);

    // The chart's X of a recorded time: its instant as milliseconds since 1970 (the axis shows
    // each instant in the local time in force then); and back.
    double ChartX(std::int64_t ns) const;
    std::int64_t TimeOfChartX(double x) const;
    int Count() const { return static_cast<int>(Sensors.size()); }
    TQuvViewerSensor* Sensor(int i) const { return Sensors[static_cast<size_t>(i)].get(); }

    std::int32_t ID = 0;  // lists in the owning logger list when this one was created
    TBaseController* Controller;  // file mode and real-time: none (real-time keeps the ID)
    // Real-time: the logger's controller ID, looked up at every use (the controller may be freed
    // while the chart still shows it); -1 in file mode. Gone: the lookup failed once.
    std::int32_t ControllerID = -1;
    bool ControllerGone = false;
    // Real-time: when the refresh that has not ended yet was started (ns since 2000, -1: none
    // outstanding), and what the row says of the logger besides its name: busy with an order of
    // the user's, not answering (its refresh failed or ran too long) or its port gone. The next
    // refresh that succeeds clears both.
    enum class TLiveMark { None, Busy, NotAnswering, Disconnected };
    std::int64_t RefreshSince = -1;
    TLiveMark Mark = TLiveMark::None;
    bool NotAnswering() const { return Mark == TLiveMark::NotAnswering; }
    // No point is coming: the chart marks where its line stops.
    bool LineEnded() const
    {
        return ControllerGone || Mark == TLiveMark::NotAnswering || Mark == TLiveMark::Disconnected;
    }
    bool IsRealTime() const { return ControllerID >= 0; }
    // Real-time: the logger's name, model and serial number as the recording export writes them,
    // kept for a logger whose controller has gone.
    QString QuvName;
    QString QuvModel;
    std::uint32_t QuvSN = 0;
    QString SeriesGroup;          // name of the chart's series group of this list
    QPointer<TFrameViewerLoggerValues> CursorValues;  // owned
    // File mode: the selected range in ns since 2000-01-01 UTC, both -1 for the whole file.
    std::int64_t t1 = -1;
    std::int64_t t2 = -1;
    // File mode: the data file's full path; real-time: "SN: " and the serial number.
    QString Name;
    std::vector<std::unique_ptr<TQuvViewerSensor>> Sensors;

    // Set by the file's loader: why the file could not be read, if it could not.
    bool LoadFailed = false;
    QString LoadError;
};

class TViewerLoggerList {
public:
    TViewerSensorList* add(std::unique_ptr<TViewerSensorList> list);
    // The last list whose Name equals SearchName exactly; none when there is none.
    TViewerSensorList* findLoggerByFileName(const QString& SearchName) const;
    std::unique_ptr<TViewerSensorList> takeFirst();
    void clear() { FLists.clear(); }
    int Count() const { return static_cast<int>(FLists.size()); }
    bool empty() const { return FLists.empty(); }
    TViewerSensorList* List(int i) const { return FLists[static_cast<size_t>(i)].get(); }

    auto begin() const { return FLists.begin(); }
    auto end() const { return FLists.end(); }

private:
    std::vector<std::unique_ptr<TViewerSensorList>> FLists;
};

// What the chart shows; lives for the whole run of the program.
TViewerLoggerList& ViewerLoggerList();

} // namespace quv
