#pragma once
// Loggers for the selection wizards: first-family controllers in the global list with a serial
// number, channels and recordings, and a way to act on a wizard once its modal loop runs.

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "control/ubRecordInfo.h"
#include "core/ubQUVChannel.h"
#include "gui/ubWizard.h"
#include "support/WizardShown.h"

#include <QTimer>
#include <functional>
#include <initializer_list>

namespace quvtest {

// Adds a logger; records are given by their start times (ns since 2000).
inline quv::TController* addLogger(std::uint32_t serial, std::initializer_list<std::int64_t> recordStarts,
                                   std::initializer_list<bool> enabledChannels = {})
{
    auto owner = quv::TBaseController::create<quv::TControllerQUVT2>(false);
    quv::TController* c = owner.get();
    c->QUV()->SN = serial;
    c->QuvPort().id_sn = serial;
    auto* model = dynamic_cast<quv::TQUV*>(c->QUV());
    int j = 0;
    for (const bool enabled : enabledChannels) {
        auto* channel = model->Channels().addNew<quv::TChannelQUVT2>();
        channel->Enabled = enabled;
        channel->Info.sName = QStringLiteral("Ch%1").arg(++j);
        channel->Info.sUnit = QStringLiteral("°C");
    }
    std::uint32_t page = 0;
    for (const std::int64_t start : recordStarts) {
        auto record = std::make_unique<quv::TRecordInfoQUV>();
        record->setInfo(page, page + 9, page, start, start + 1000);
        page += 10;
        c->RecordInfoList()->add(std::move(record));
    }
    quv::ControllerList().add(std::move(owner));
    return c;
}

} // namespace quvtest
