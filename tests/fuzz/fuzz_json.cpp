// JSON texts of the device models: the object and list readers, and the channel, task and
// limit items of both families, which must change nothing when a text does not fit.
#include "FuzzInput.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/ubExceptions.h"
#include "core/ucJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t target = in.byte();
    const QString text = in.restUtf8();
    try {
        switch (target % 6) {
        case 0: quv::ParseJsonObjectText(text); break;
        case 1: quv::ParseJsonArrayText(text); break;
        case 2: quv::TChannelQUVT2().DeserializeItem(text); break;
        case 3: quv::TChannelQUVN4().DeserializeItem(text); break;
        case 4: quv::TMTaskQUVT2().DeserializeItem(text); break;
        default: {
            quv::TQUVT2 model;
            model.Channels().addNew<quv::TChannelQUVT2>();
            model.Channels().addNew<quv::TChannelQUVT2>();
            model.Channels().DeserializeList(text);
            const QString back = model.Channels().SerializeList();
            model.Channels().DeserializeList(back);
        }
        }
    } catch (const quv::EQuv&) {
    }
    return 0;
}
