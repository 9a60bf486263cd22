// ctest-label: viewer
// The time axis of the viewer's chart: on a range whose last grid line falls on the plot's right
// edge, every label lies whole inside the chart, checked on the label boxes and on the drawn
// picture itself (no ink in the chart's last columns under the plot).
#include "app/viewer/uViewerChart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Dark pixels in the columns [left, right) of the rows [top, bottom).
int inkIn(const QImage& image, int left, int right, int top, int bottom)
{
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++ink;
    return ink;
}

} // namespace

TEST(ViewerChart, TimeLabelsStayWholeInsideTheChart)
{
    // A whole day as chart time: every label step divides it, so a label falls on the range's end.
    const double end = 20'000 * 86'400'000.0;
    for (const int width : {420, 800, 1300}) {
        SCOPED_TRACE(width);
        TViewerChart chart;
        chart.resize(width, 320);
        chart.show();
        chart.setRangeX({end - 6 * 3'600'000.0, end});
        chart.Redraw();

        const auto labels = chart.TimeLabels();
        ASSERT_GE(labels.size(), 2u);
        const QFontMetricsF metrics(chart.font());
        for (const auto& label : labels) {
            SCOPED_TRACE(label.text.toStdString());
            EXPECT_GE(label.box.left(), 0);
            EXPECT_LE(label.box.right(), width);
            for (const QString& line : label.text.split('\n'))
                EXPECT_GE(label.box.width(), metrics.horizontalAdvance(line));
        }

        const QImage picture = chart.Picture(false).toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString shots = qEnvironmentVariable("QUV_SHOTS_DIR"); !shots.isEmpty())
            picture.save(QStringLiteral("%1/viewer-chart-%2.png").arg(shots).arg(width));
        const QRectF plot = chart.PlotArea();
        const int top = int(plot.bottom()) + 2;
        const int bottom = top + int(2 * metrics.height()) + 2;
        EXPECT_GT(inkIn(picture, int(plot.right()) - 40, width, top, bottom), 0) << "the last label is drawn";
        EXPECT_EQ(inkIn(picture, width - 3, width, top, bottom), 0) << "and not cut by the chart's edge";
    }
}
