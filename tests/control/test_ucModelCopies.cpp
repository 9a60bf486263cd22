// ctest-label: control sim setup
// Every road of the setup, against the simulated logger of each family over a pseudo-terminal:
// the logger's configuration is dumped before and after and compared field by field. What a
// road may change is what the user changed; everything else stays as the logger held it.
#include "LoggerDump.h"
#include "N4LoggerRig.h"
#include "T2LoggerRig.h"
#include "control/ucModelCopies.h"
#include "core/ubExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

using namespace quv;
using namespace quvtest;

namespace {

const std::set<std::string> kNothing;

// A logger as the program's writes leave it: the values every write sets (each value of an
// active channel recorded, calibration off) already in place, so that any change shows.
template <class Rig>
std::unique_ptr<Rig> writtenBefore(std::unique_ptr<Rig> rig)
{
    // The first family records each value (rate 1 of 1), the second leaves the rate word 0.
    const std::uint16_t rate = std::is_same_v<Rig, T2Rig> ? 1 : 0;
    rig->withLogger([rate](quvsim::SimQUVT2& logger) {
        for (quvsim::T2Channel& channel : logger.store.channels) {
            channel.rateL = channel.rateH = rate;
            channel.calFlag = 0x80;
        }
    });
    return rig;
}

template <class Rig>
void readEverything(Rig& rig)
{
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadAllSections);
}

// A wizard on a section: it opens on what was read, the change is made in its copy, Finish
// keeps it and queues the section for writing. during runs while it is open.
template <class Rig, class Model>
void finishWizard(Rig& rig, TOrder section, const std::function<void(Model&)>& change,
                  const std::function<void()>& during = {})
{
    TModelCopies& copies = rig.controller->Copies();
    const TEditScope open(&copies);
    copies.edit(true);
    if (change)
        change(*rig.controller->QUVWork());
    if (during)
        during();
    copies.store();
    TSection& s = rig.section(section);
    s.isChanged = true;
    s.enqWrite = true;
}

// Every section ticked for a write.
template <class Rig>
void tickAll(Rig& rig, bool TSection::*flag)
{
    for (const TOrder o : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration})
        rig.section(o).*flag = true;
}

template <class Rig, class Model>
struct Road {
    const char* name;
    std::function<void(Rig&)> run;
    std::set<std::string> changes; // the fields the road may change, and must
};

template <class Rig, class Model>
void runRoads(const std::vector<Road<Rig, Model>>& roads, const std::function<std::unique_ptr<Rig>()>& makeRig)
{
    for (const Road<Rig, Model>& road : roads) {
        SCOPED_TRACE(road.name);
        const std::unique_ptr<Rig> rig = makeRig();
        const LoggerDump before = rig->withLogger([](const auto& logger) { return dumpLogger(logger); });
        road.run(*rig);
        const LoggerDump after = rig->withLogger([](const auto& logger) { return dumpLogger(logger); });
        EXPECT_EQ(changedFields(before, after), road.changes);
    }
}

// A configuration file of the chosen sections, saved from what was read.
template <class Rig>
QString saveSections(Rig& rig, const QString& path, std::initializer_list<TOrder> sections)
{
    for (const TOrder o : sections)
        rig.section(o).enqSave = true;
    rig.hooks.chosenFile = path; // what the save dialog answers
    rig.expectSuccess(orderStoreConfig);
    for (const TOrder o : sections)
        rig.section(o).enqSave = false;
    return path.left(path.lastIndexOf(QLatin1Char('.'))) + rig.controller->getConfigFileExtension();
}

// The file comes from another controller of a logger like this one; this controller knows
// only the logger's initial information when it loads the file and applies it.
template <class Rig>
void loadSectionsAndApply(Rig& rig, TOrder section)
{
    const QTemporaryDir dir;
    QString file;
    {
        Rig source;
        readEverything(source);
        file = saveSections(source, dir.filePath(QStringLiteral("one.cfg")), {section});
    }
    rig.expectSuccess(orderReadInitialInfo);
    rig.section(section).enqLoad = true;
    rig.controller->setSettingsFile(file);
    rig.expectSuccess(orderLoadConfig);
    rig.section(section).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);
}

// Another logger answers on the port: the configuration read from the first is refused.
template <class Rig>
void swapLoggerThenApply(Rig& rig, const std::function<void()>& apply)
{
    quvsim::Persona other = rig.sim->persona();
    other.serial += 1;
    rig.sim->setPersona(other);
    apply();
}

// The reading stops answering once the logger was asked (code, sub), and is cancelled there.
template <class Rig>
void cancelHalfway(Rig& rig, TOrder order, int code, int sub)
{
    rig.sim->clearLog();
    rig.controller->startOrder(order, rig.respond.handle());
    const auto asked = [code, sub](const std::vector<quvsim::LogEntry>& log) {
        return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.code() == code && e.sub() == sub; });
    };
    EXPECT_TRUE(rig.sim->waitFor(asked, 20000));
    rig.sim->injectFault(quvsim::Fault::Silent, 1000000);
    rig.controller->cancelOrder();
    spinUntil([&rig] { return !rig.controller->isOrderBusy(); }, 20000);
    rig.sim->clearFaults();
    EXPECT_FALSE(rig.section(order).isRead);
}

// The module orders wait for the WLAN warning to pass (it would ask first).
inline void afterModuleWarning(N4Rig& rig)
{
    spinUntil([&rig] { return !rig.controller->WLANWarningTime(); }, 10000);
}

// The WLAN test's edit of the network name, held in the work copy while write runs.
void withNetworkNameEdited(N4Rig& rig, const std::function<void()>& write)
{
    TModelCopies& copies = rig.controller->Copies();
    const TEditScope test(&copies);
    copies.edit(true);
    rig.controller->QUVWork()->WLAN_CFG_SSID = QStringLiteral("Office");
    afterModuleWarning(rig);
    write();
}

template <class Rig>
void expectRefusedAsAnotherLogger(Rig& rig, TOrder order)
{
    const Message done = rig.run(order);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecANOTHER_LOGGER);
}

// Edits kept in two sections, of which only one is ticked for the Apply: the other's edit
// must reach neither the logger nor, through it, the copy that shows what the logger holds.
template <class Model>
struct SectionEdit {
    TOrder section;
    std::function<void(Model&)> change;
};

template <class Rig, class Model>
void editTwoApplyOne(Rig& rig, const SectionEdit<Model>& applied, const SectionEdit<Model>& kept)
{
    readEverything(rig);
    finishWizard<Rig, Model>(rig, applied.section, applied.change);
    finishWizard<Rig, Model>(rig, kept.section, kept.change);
    rig.section(kept.section).enqWrite = false; // left unticked in the apply wizard
    rig.expectSuccess(orderApplyConfig);
}

template <class Model>
void setFirstTaskRate(Model& m)
{
    auto& task = dynamic_cast<TMTaskQUVRates&>(m.Tasks()[0]);
    task.MeasRate *= 2;
}

template <class Model>
void setFirstCalibration(Model& m)
{
    m.Channels()[0].Cal.P1S = 12.5f;
}

template <class Model>
void setName(Model& m)
{
    m.QUVNAME = QStringLiteral("Attic");
}

// Each pair of sections both ways round: only the ticked one's edit reaches the logger.
template <class Rig, class Model>
std::vector<Road<Rig, Model>> partialApplyRoads()
{
    using Edit = SectionEdit<Model>;
    const Edit recording{orderReadCfgRecord, &setFirstTaskRate<Model>};
    const Edit calibration{orderReadCfgCalibration, &setFirstCalibration<Model>};
    const Edit device{orderReadCfgDevice, &setName<Model>};
    const auto road = [](Edit applied, Edit kept) {
        return [applied, kept](Rig& rig) { editTwoApplyOne<Rig, Model>(rig, applied, kept); };
    };
    return {{"recording and calibration edited, the recording applied", road(recording, calibration), {"tasks[0].rate"}},
            {"recording and calibration edited, the calibration applied", road(calibration, recording),
             {"channels[0].calP1S"}},
            {"name and calibration edited, the device applied", road(device, calibration), {"quvName"}},
            {"name and recording edited, the recording applied", road(recording, device), {"tasks[0].rate"}}};
}

// A Finish of each section's wizard that changes nothing, then Apply.
template <class Rig, class Model>
std::vector<Road<Rig, Model>> passThroughRoads()
{
    const auto passThrough = [](TOrder section) {
        return [section](Rig& rig) {
            readEverything(rig);
            finishWizard<Rig, Model>(rig, section, {});
            rig.expectSuccess(orderApplyConfig);
        };
    };
    return {{"device wizard passes through", passThrough(orderReadCfgDevice), kNothing},
            {"recording wizard passes through", passThrough(orderReadCfgRecord), kNothing},
            {"calibration wizard passes through", passThrough(orderReadCfgCalibration), kNothing}};
}

// After an Apply of the recording alone, what shows the logger (tile, preview, report) holds the
// applied recording and the calibration as read; the calibration edit stays kept and marked
// changed, and a later Apply of it puts exactly it on the logger.
template <class Rig, class Model>
void expectPartialApplyKeepsTheRest(Rig& rig)
{
    readEverything(rig);
    const float readCalibration = rig.live().Channels()[0].Cal.P1S;
    ASSERT_NE(readCalibration, 12.5f);
    const std::uint32_t readRate = dynamic_cast<const TMTaskQUVRates&>(rig.live().Tasks()[0]).MeasRate;
    editTwoApplyOne<Rig, Model>(rig, {orderReadCfgRecord, &setFirstTaskRate<Model>},
                                {orderReadCfgCalibration, &setFirstCalibration<Model>});

    const std::unique_ptr<TQUV> live = rig.controller->Copies().liveSnapshot();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->Channels()[0].Cal.P1S, readCalibration);
    EXPECT_EQ(dynamic_cast<const TMTaskQUVRates&>(live->Tasks()[0]).MeasRate, 2 * readRate);
    EXPECT_EQ(rig.stored().Channels()[0].Cal.P1S, 12.5f);
    EXPECT_EQ(dynamic_cast<const TMTaskQUVRates&>(rig.stored().Tasks()[0]).MeasRate, 2 * readRate);
    EXPECT_TRUE(rig.section(orderReadCfgCalibration).isChanged);
    EXPECT_FALSE(rig.section(orderReadCfgRecord).isChanged);

    const LoggerDump before = rig.withLogger([](const auto& logger) { return dumpLogger(logger); });
    rig.section(orderReadCfgCalibration).enqWrite = true;
    rig.expectSuccess(orderApplyConfig);
    const LoggerDump after = rig.withLogger([](const auto& logger) { return dumpLogger(logger); });
    EXPECT_EQ(changedFields(before, after), std::set<std::string>{"channels[0].calP1S"});
    EXPECT_EQ(rig.controller->Copies().liveSnapshot()->Channels()[0].Cal.P1S, 12.5f);
    EXPECT_FALSE(rig.section(orderReadCfgCalibration).isChanged);
}

} // namespace

TEST(ModelCopies, PartialApplyShowsOnlyTheAppliedSectionAsTheLoggers)
{
    {
        SCOPED_TRACE("first family");
        const auto rig = writtenBefore(std::make_unique<T2Rig>());
        expectPartialApplyKeepsTheRest<T2Rig, TQUVT2>(*rig);
    }
    {
        SCOPED_TRACE("second family");
        const auto rig = writtenBefore(std::make_unique<N4Rig>());
        rig->controller->setWLANWarningIntervals(1, 1);
        expectPartialApplyKeepsTheRest<N4Rig, TQUVN4>(*rig);
    }
}

// A section read while another one's edit is kept: what shows the logger takes what was read,
// and not the edit.
TEST(ModelCopies, ASectionReadBesideAKeptEditShowsWhatWasRead)
{
    T2Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadCfgDevice);
    const QString readName = rig.live().QUVNAME;
    finishWizard<T2Rig, TQUVT2>(rig, orderReadCfgDevice, &setName<TQUVT2>);
    rig.expectSuccess(orderReadCfgRecord); // the limits come with the recording only

    const std::unique_ptr<TQUV> live = rig.controller->Copies().liveSnapshot();
    const auto& limits = dynamic_cast<const TQUVT2&>(*live).Limits();
    ASSERT_EQ(limits.Count(), 2);
    EXPECT_EQ(limits[1].limit_L1, 5.5);
    EXPECT_EQ(limits[1].limit_L2, -1.25);
    EXPECT_EQ(live->QUVNAME, readName);
    EXPECT_EQ(rig.stored().QUVNAME, QStringLiteral("Attic"));
    EXPECT_EQ(rig.stored().Limits().Count(), 2);
}

TEST(ModelCopiesT2, EveryRoadChangesOnlyWhatTheUserChanged)
{
    std::vector<Road<T2Rig, TQUVT2>> roads = passThroughRoads<T2Rig, TQUVT2>();
    const std::vector<Road<T2Rig, TQUVT2>> partial = partialApplyRoads<T2Rig, TQUVT2>();
    roads.insert(roads.end(), partial.begin(), partial.end());
    roads.insert(roads.end(), {
        {"the name edited",
         [](T2Rig& rig) {
             readEverything(rig);
             finishWizard<T2Rig, TQUVT2>(rig, orderReadCfgDevice, [](TQUVT2& m) { m.QUVNAME = QStringLiteral("Attic"); });
             rig.expectSuccess(orderApplyConfig);
         },
         {"quvName"}},
        {"a live refresh while the calibration is edited",
         [](T2Rig& rig) {
             readEverything(rig);
             finishWizard<T2Rig, TQUVT2>(
                 rig, orderReadCfgCalibration, [](TQUVT2& m) { m.Channels()[0].Cal.P1S = 12.5f; },
                 [&rig] {
                     rig.expectSuccess(orderUpdateSensorData);
                     rig.expectSuccess(orderUpdateLoggerState);
                 });
             rig.expectSuccess(orderApplyConfig);
         },
         {"channels[0].calP1S"}},
        {"a file of the recording only, loaded and applied",
         [](T2Rig& rig) { loadSectionsAndApply(rig, orderReadCfgRecord); }, kNothing},
        {"a file of the calibration only, loaded and applied",
         [](T2Rig& rig) { loadSectionsAndApply(rig, orderReadCfgCalibration); }, kNothing},
        {"another logger on the port",
         [](T2Rig& rig) {
             readEverything(rig);
             finishWizard<T2Rig, TQUVT2>(rig, orderReadCfgCalibration, [](TQUVT2& m) { m.QUVNAME = QStringLiteral("Old"); });
             swapLoggerThenApply(rig, [&rig] { expectRefusedAsAnotherLogger(rig, orderApplyConfig); });
         },
         kNothing},
    });
    runRoads<T2Rig, TQUVT2>(roads, [] { return writtenBefore(std::make_unique<T2Rig>()); });
}

TEST(ModelCopiesN4, EveryRoadChangesOnlyWhatTheUserChanged)
{
    std::vector<Road<N4Rig, TQUVN4>> roads = passThroughRoads<N4Rig, TQUVN4>();
    const std::vector<Road<N4Rig, TQUVN4>> partial = partialApplyRoads<N4Rig, TQUVN4>();
    roads.insert(roads.end(), partial.begin(), partial.end());
    roads.insert(roads.end(), {
        {"a refresh while the display is edited",
         [](N4Rig& rig) {
             readEverything(rig);
             finishWizard<N4Rig, TQUVN4>(rig, orderReadCfgDevice, [](TQUVN4& m) { m.ViewTimeOff = 45; },
                                         [&rig] { rig.expectSuccess(orderUpdateLoggerState); });
             rig.expectSuccess(orderApplyConfig);
         },
         {"n4.viewTimeOff"}},
        {"recording read, WLAN test, then the device wizard",
         [](N4Rig& rig) {
             rig.expectSuccess(orderReadInitialInfo);
             rig.expectSuccess(orderReadCfgRecord);
             rig.expectSuccess(orderReadCfgKE);
             rig.expectSuccess(orderReadCfgDevice);
             finishWizard<N4Rig, TQUVN4>(rig, orderReadCfgDevice, {});
             rig.expectSuccess(orderApplyConfig);
         },
         kNothing},
        {"a network name written in the WLAN test, then the device wizard",
         [](N4Rig& rig) {
             readEverything(rig);
             rig.expectSuccess(orderReadCfgKE);
             withNetworkNameEdited(rig, [&rig] { rig.expectSuccess(orderWriteSettingsKE); });
             finishWizard<N4Rig, TQUVN4>(rig, orderReadCfgDevice, {});
             rig.expectSuccess(orderApplyConfig);
         },
         {"n4.module.ssid"}},
        {"the name and the WLAN times edited, the device applied",
         [](N4Rig& rig) {
             // The device write also sends the module's settings, times included.
             editTwoApplyOne<N4Rig, TQUVN4>(rig, {orderReadCfgDevice, &setName<TQUVN4>},
                                            {orderReadCfgRecord, [](TQUVN4& m) { m.WLAN_TIME_FROM = 540; }});
         },
         {"quvName"}},
        {"a file of the recording only, loaded and applied",
         [](N4Rig& rig) { loadSectionsAndApply(rig, orderReadCfgRecord); }, kNothing},
        {"another logger on the port",
         [](N4Rig& rig) {
             readEverything(rig);
             finishWizard<N4Rig, TQUVN4>(rig, orderReadCfgDevice, [](TQUVN4& m) { m.ViewTimeOff = 45; });
             swapLoggerThenApply(rig, [&rig] { expectRefusedAsAnotherLogger(rig, orderApplyConfig); });
         },
         kNothing},
        {"another logger on the port for the WLAN test's write",
         [](N4Rig& rig) {
             readEverything(rig);
             rig.expectSuccess(orderReadCfgKE);
             withNetworkNameEdited(rig, [&rig] {
                 swapLoggerThenApply(rig, [&rig] { expectRefusedAsAnotherLogger(rig, orderWriteSettingsKE); });
             });
         },
         kNothing},
        {"a device reading cancelled after the display, then read again",
         [](N4Rig& rig) {
             rig.expectSuccess(orderReadInitialInfo);
             cancelHalfway(rig, orderReadCfgDevice, 3, 37); // the display's last request
             ASSERT_EQ(rig.run(orderReadAllSections).kind, kOrderSucceeded); // nothing to apply else
             tickAll(rig, &TSection::enqWrite);
             rig.expectSuccess(orderApplyConfig);
         },
         kNothing},
    });
    runRoads<N4Rig, TQUVN4>(roads, [] {
        auto rig = writtenBefore(std::make_unique<N4Rig>());
        rig->controller->setWLANWarningIntervals(1, 1);
        return rig;
    });
}
