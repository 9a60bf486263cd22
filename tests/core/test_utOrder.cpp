// ctest-label: orders
#include "core/ubExceptions.h"
#include "core/utOrder.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace quv;

namespace {

// Checks the order messages that are passed between parts of the program: how they are packed into
// one number, their texts and error codes, and their delivery. Recorder stands in for a window:
// PostOrderMessage finds it by its handle and queues a WindowMessageEvent, which reaches event()
// once the test runs processEvents. Until then nothing is received, so the tests can change things
// between post and delivery.
class Recorder : public QObject {
public:
    // Message number and packed order in order of arrival; the remaining argument, such as the 7
    // in the tests, is not kept.
    std::vector<std::pair<int, std::uint64_t>> received;
    bool event(QEvent* e) override
    {
        if (const auto* m = dynamic_cast<WindowMessageEvent*>(e)) {
            received.emplace_back(m->message(), m->lParam());
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(OrderMessages, PackAndUnpack)
{
    struct Case { const char* name; TOrder order; std::uint8_t kind; std::uint32_t value; std::uint32_t packed; };
    // The order takes the top 8 bits, the kind the next 8 and the value the low 16. So 0x1F, 6 and
    // 0xFFFF give 0x1F06FFFF, and 0x12345 is cut to 0x2345, which is also what unpacking returns.
    const Case cases[] = {
        {"max values", orderApplyConfigAndSaveAndStartP2, 6, 0xFFFF, 0x1F06FFFF},
        {"zero", orderReadInitialInfo, 0, 0, 0},
        {"wider than 16 bits", orderStart, 1, 0x12345, 0x02012345},
        {"failure code", orderFormat, 1, tecRECORD_RUNNING, 0x1101000D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackOrderMessage(c.order, c.kind, c.value), c.packed);
        const auto u = UnpackOrderMessage(0xABCD'0000'0000ull | c.packed); // upper half ignored
        EXPECT_EQ(u.order, c.order);
        EXPECT_EQ(u.kind, c.kind);
        EXPECT_EQ(u.value, c.value & 0xFFFF);
    }
}

TEST(OrderMessages, OrderTexts)
{
    // Orders may share a text, and those without a text of their own give their enumerator name.
    EXPECT_EQ(OrderText(orderFormatMultiple), "Format");
    EXPECT_EQ(OrderText(orderReadCfgKE), "orderReadCfgKE");
    EXPECT_EQ(OrderText(orderReadInitialInfo), "Initialization");
    EXPECT_EQ(OrderText(orderApplyConfig), "Apply Configuration");
    EXPECT_EQ(OrderText(orderStartRealTime), "orderStartRealTime");
    EXPECT_EQ(OrderText(orderApplyConfigAndSaveAndStartP2), "orderApplyConfigAndSaveAndStartP2");
}

TEST(OrderMessages, PairHashAndEquality)
{
    EXPECT_EQ((TOrderHandlePair{orderStart, 5}.GetHashCode()), 67u);
    // The upper half of the handle does not enter the hash, so this pair collides with the one
    // above. The extra parentheses keep the macro from splitting at the comma in the braces.
    EXPECT_EQ((TOrderHandlePair{orderStart, 0x1'0000'0005ull}.GetHashCode()), 67u);
    EXPECT_EQ((TOrderHandlePair{orderStart, 5}), (TOrderHandlePair{orderStart, 5}));
    EXPECT_NE((TOrderHandlePair{orderStart, 5}), (TOrderHandlePair{orderStart, 6}));
}

TEST(OrderMessages, ExceptionTextAndNormalisation)
{
    EXPECT_STREQ(EQuv(tecPORT_OPEN).what(), "QUV Exception: 3");
    // An exception made from text carries the "no exception" code, which normalising turns into
    // the invalid code; a real code passes unchanged.
    EXPECT_EQ(EQuv(QStringLiteral("plain")).ExceptionCode(), tecNO_QUV_EXCEPTION);
    EXPECT_EQ(NormalizeExceptionCode(tecNO_QUV_EXCEPTION), tecINVALID_QUV_EXCEPTION_CODE);
    EXPECT_EQ(NormalizeExceptionCode(tecRECORD_RUNNING), tecRECORD_RUNNING);
}

TEST(OrderMessages, PostingReachesOnlyLiveWindows)
{
    Recorder live;
    const WindowHandle handle = windowHandle(&live);
    EXPECT_EQ(windowHandle(&live), handle);

    auto gone = std::make_unique<Recorder>();
    const WindowHandle goneHandle = windowHandle(gone.get());
    // Still alive at this point, so the event is queued; Qt drops the queued events of an object
    // when it is destroyed.
    PostOrderMessage(goneHandle, WM_QUV_ORDER_DONE, 7, orderStart, 0, 0);
    gone.reset(); // destroyed between post and delivery
    PostOrderMessage(goneHandle, WM_QUV_ORDER_DONE, 7, orderStart, 0, 0);
    PostOrderMessage(0, WM_QUV_ORDER_DONE, 7, orderStart, 0, 0);
    EXPECT_FALSE(isWindow(goneHandle));

    PostOrderMessage(handle, WM_QUV_ORDER_PROGRESS, 7, orderFormat, pkPosition, 42);
    QCoreApplication::processEvents();
    ASSERT_EQ(live.received.size(), 1u);
    EXPECT_EQ(live.received[0].first, WM_QUV_ORDER_PROGRESS);
    EXPECT_EQ(live.received[0].second, PackOrderMessage(orderFormat, pkPosition, 42));
}

TEST(OrderMessages, NothingPostedWhileClosing)
{
    Recorder live;
    ApplicationClosing = true;
    PostOrderMessage(windowHandle(&live), WM_QUV_ORDER_DONE, 1, orderStop, 0, 0);
    // Cleared before the events are processed, so an empty list shows that the message was dropped
    // when posted, not held back at delivery.
    ApplicationClosing = false;
    QCoreApplication::processEvents();
    EXPECT_TRUE(live.received.empty());
}

TEST(OrderMessages, RegisteredMessageIsStable)
{
    EXPECT_EQ(QuvoraMessage(), registerWindowMessage(QStringLiteral("QUV.QUVORA.MSG.V1")));
    EXPECT_NE(QuvoraMessage(), registerWindowMessage(QStringLiteral("other")));
}
