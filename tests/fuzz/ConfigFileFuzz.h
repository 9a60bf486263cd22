/*
 * Builds what a configuration file can be loaded into: a model with tasks and channels, the
 * matching family description, and a section list with its three sections enabled for loading and
 * saving. The constructor picks the concrete model type, and fill adds tasks and channels of that
 * family before the model moves into the base-class pointer. The target owns the model but merely
 * points to the family description.
 */
#pragma once
// The models and sections the configuration-file target loads into, shared with its seeds:
// either family, three channels and two tasks, every section chosen.

#include "control/uConfigFileQUVN4.h"
#include "control/uConfigFileQUVT2.h"
#include "core/uLangText.h"

#include <memory>

namespace quvfuzz {

struct ConfigTarget {
    quv::TSectionsList sections;
    std::unique_ptr<quv::TQUV> model;
    const quv::TConfigFileFamily* family = nullptr;

    explicit ConfigTarget(bool secondFamily)
    {
        using namespace quv;
        sections.addNewSection(LoadLangText(ltDeviceConfiguration_668), {}, orderReadCfgDevice, {}, {});
        sections.addNewSection(LoadLangText(ltRecordingConfiguration), {}, orderReadCfgRecord, {}, {});
        sections.addNewSection(LoadLangText(ltCalibrationConfiguration), {}, orderReadCfgCalibration, {}, {});
        for (int i = 0; i < sections.Count(); ++i) {
            sections.getItem(i)->enqLoad = true;
            sections.getItem(i)->enqSave = true;
        }
        if (secondFamily) {
            auto m = std::make_unique<TQUVN4>();
            m->ID = TQuvID{0x6617, 0x0218, 0x0105};
            m->KE_TYPE = 2;
            fill<TChannelQUVN4, TMTaskQUVN4>(*m);
            model = std::move(m);
            family = &ConfigFileQUVN4();
        } else {
            auto m = std::make_unique<TQUVT2>();
            m->ID = TQuvID{0x6601, 0x0600, 0x0105};
            fill<TChannelQUVT2, TMTaskQUVT2>(*m);
            model = std::move(m);
            family = &ConfigFileQUVT2();
        }
    }

private:
    template <class Channel, class Task>
    static void fill(quv::TQUV& m)
    {
        for (int t = 0; t < 2; ++t)
            m.Tasks().addNew<Task>()->ID = static_cast<std::uint16_t>(t + 1);
        for (int c = 0; c < 3; ++c) {
            auto* channel = m.Channels().addNew<Channel>();
            // Channel IDs come out as 10, 0 and 12 and task numbers as 0, 1 and 0, so one channel
            // has ID 0 and two channels share a task number.
            channel->Info.chID = static_cast<std::uint16_t>(c == 1 ? 0 : 10 + c);
            channel->MTaskNo = c % 2;
        }
    }
};

} // namespace quvfuzz
