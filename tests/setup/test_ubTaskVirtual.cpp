// ctest-label: setup virtual
// The virtual logger: its orders run through the same queue, worker and messages as a real
// logger's, never open a port, and its live values come from a generator the test fixes.
#include "control/ControlTestSupport.h"
#include "control/T2LoggerRig.h"

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "control/uTaskQUVT2Model.h"
#include "control/ubTaskVirtual.h"
#include "core/ubExceptions.h"
#include "core/ubQuvID.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;

namespace {

struct VirtualRig {
    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    RecordingWindow respond{'R', log, true};
    TController* controller = nullptr;

    VirtualRig()
    {
        RegisterControllerQUVT2();
        TQuvPort port;
        port.comport = QStringLiteral("virtual");
        port.id_class = MCLASS_QUVT2;
        port.id_version = MakeID(6, 2);
        port.id_ver_pc = MakeID(6, 2);
        port.id_sn = 90210;
        bool isNew = false;
        controller = ControllerList().addQuv(port, isNew, true);
        respond.controller = controller;
    }
    ~VirtualRig() { ControllerList().clear(); }

    TTaskVirtual& task() const { return dynamic_cast<TTaskVirtual&>(*controller->Task()); }
    // Runs the order to its end; the completion's kind.
    int run(TOrder order)
    {
        log.clear();
        controller->startOrder(order, respond.handle());
        quvtest::spinUntil([this] { return !controller->isOrderBusy(); });
        for (const Message& m : log)
            if (m.window == 'R' && m.message == WM_QUV_ORDER_DONE)
                return m.kind;
        return -1;
    }
};

TEST(VirtualLogger, TakesItsIdentityFromThePortRecordAndNeverOpensAPort)
{
    VirtualRig rig;
    ASSERT_NE(rig.controller, nullptr);
    ASSERT_TRUE(rig.controller->IsVirtual());
    ASSERT_NE(dynamic_cast<TTaskVirtual*>(rig.controller->Task()), nullptr);
    EXPECT_EQ(rig.run(orderReadInitialInfo), kOrderSucceeded);
    const TBaseQUV& live = *rig.controller->TBaseController::QUV();
    EXPECT_EQ(live.SN, 90210u);
    EXPECT_EQ(live.ID.MCLASS, MCLASS_QUVT2);
    EXPECT_EQ(live.ID.VER, MakeID(6, 2));
    // What needs no device succeeds at once without one ("virtual" is no port).
    for (const TOrder order : {orderStart, orderStop, orderFormat, orderReadAllSections, orderRecordsList,
                               orderUpdateLoggerState})
        EXPECT_EQ(rig.run(order), kOrderSucceeded) << OrderText(order).toStdString();
    EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());
}

// The identity settles into the copies on the GUI thread, as a real logger's does: the views
// read the live copy while the order runs (here through the copies' lock), and every copy starts
// from the identity. ThreadSanitizer tells when the worker writes the live copy itself.
TEST(VirtualLogger, ItsIdentitySettlesIntoEveryCopyOnTheGUIThread)
{
    VirtualRig rig;
    rig.log.clear();
    rig.controller->startOrder(orderReadInitialInfo, rig.respond.handle());
    quvtest::spinUntil([&rig] {
        const std::unique_ptr<TQUV> live = rig.controller->Copies().liveSnapshot();
        EXPECT_NE(live, nullptr);
        return !rig.controller->isOrderBusy();
    });
    for (const TBaseQUV* model : {rig.controller->TBaseController::QUV(), rig.controller->TBaseController::QUVStored(),
                                  rig.controller->TBaseController::QUVWork()}) {
        EXPECT_EQ(model->SN, 90210u);
        EXPECT_EQ(model->ID.VER, MakeID(6, 2));
    }
}

TEST(VirtualLogger, HoldsItsFilesConfigurationSavesItAndRefusesAWrite)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.quvcfgt2"));
    {
        quvtest::T2Rig source; // a logger read by the program, saved whole
        source.expectSuccess(orderReadInitialInfo);
        source.expectSuccess(orderReadAllSections);
        for (int i = 0; i < source.controller->Sections().Count(); ++i)
            source.controller->Sections().getItem(i)->enqSave = true;
        source.hooks.chosenFile = file;
        source.expectSuccess(orderStoreConfig);
    }
    VirtualRig rig;
    TSectionsList& sections = rig.controller->Sections();
    for (int i = 0; i < sections.Count(); ++i)
        sections.getItem(i)->enqLoad = true;
    rig.controller->setSettingsFile(file);
    EXPECT_EQ(rig.run(orderLoadConfig), kOrderSucceeded);
    for (const TBaseQUV* model : {rig.controller->TBaseController::QUV(), rig.controller->TBaseController::QUVStored()}) {
        const auto& m = dynamic_cast<const TQUVT2&>(*model);
        EXPECT_EQ(m.QUVNAME, QStringLiteral("Cellar north"));
        ASSERT_EQ(m.Channels().Count(), 2);
        EXPECT_EQ(m.Channels()[1].Info.sName, QStringLiteral("Hum"));
    }

    // A write has no device to reach: it fails and says why; saving what it holds works.
    for (const TOrder order : {orderApplyConfig, orderApplyConfigAndStart}) {
        rig.log.clear();
        rig.controller->startOrder(order, rig.respond.handle());
        quvtest::spinUntil([&rig] { return !rig.controller->isOrderBusy(); });
        const auto done = std::find_if(rig.log.begin(), rig.log.end(),
                                       [](const Message& m) { return m.message == WM_QUV_ORDER_DONE; });
        ASSERT_NE(done, rig.log.end());
        EXPECT_EQ(done->kind, kOrderFailed);
        EXPECT_EQ(done->value, tecNO_DEVICE);
    }
    const QString copy = dir.filePath(QStringLiteral("copy.quvcfgt2"));
    rig.hooks.chosenFile = copy;
    EXPECT_EQ(rig.run(orderStoreConfig), kOrderSucceeded);
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST(VirtualLogger, LiveValuesByUnitAtTheEndsOfTheirRanges)
{
    VirtualRig rig;
    auto& live = dynamic_cast<TQUVT2&>(*rig.controller->TBaseController::QUV());
    const QStringList units = {QStringLiteral("g"),   QStringLiteral("°C"),  QStringLiteral("%rH"),
                               QStringLiteral("lux"), QStringLiteral("mbar"), QStringLiteral("V"),
                               QStringLiteral("%"),   QString(),             QStringLiteral("°c")};
    for (const QString& unit : units)
        appendChannel(live).Info.sUnit = unit;

    struct Case {
        const char* name;
        bool low; // the generator answers the lower bound, else the upper one
        std::vector<float> values;
    };
    const Case cases[] = {
        {"lowest", true, {-16.0f, -20.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0, 0, 0}},
        {"highest", false, {15.9f, 49.9f, 99.9f, 999.0f, 9999.0f, 4.98f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> ranges;
        rig.task().setRandomInt([&](int low, int high) {
            ranges.emplace_back(low, high);
            return c.low ? low : high;
        });
        EXPECT_EQ(rig.run(orderUpdateSensorData), kOrderSucceeded);
        for (int i = 0; i < live.Channels().Count(); ++i)
            EXPECT_FLOAT_EQ(live.Channels()[i].fValue, c.values[static_cast<std::size_t>(i)]) << i;
        // The bounds of the six known units, both included; the others draw nothing.
        EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{-160, 159}, {-200, 499}, {0, 999}, {0, 999},
                                                             {0, 9999}, {400, 498}}));
    }
}

TEST(VirtualLogger, TheSharedGeneratorStaysInsideTheRange)
{
    VirtualRig rig;
    for (int i = 0; i < 500; ++i) {
        const double celsius = rig.task().RandomValueForUnit(QStringLiteral("°C"));
        ASSERT_GE(celsius, -20.0 - 1e-9);
        ASSERT_LE(celsius, 49.9 + 1e-9);
        ASSERT_NEAR(celsius * 10, std::round(celsius * 10), 1e-6); // one decimal
    }
}

} // namespace
