// ctest-label: setup wizard sim
// The second family's device wizard on a simulated logger with its WLAN module: what it shows
// of a logger read through the controller, that a Finish without edits writes the logger back
// unchanged, that edits reach the logger's bytes, the network name and key rules, and the
// refused entries.
#include "setup/quvn4/ModuleEntryChecks.h"
#include "support/Shots.h"
#include "control/ControlTestSupport.h"
#include "control/N4LoggerRig.h"
#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ubSections.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "setup/quvn4/uWizardSettingsDeviceQUVN4.h"
#include "sim/SimQUVN4.h"
#include "support/EventLoop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>

using namespace quv;
using quvtest::Message;
using quvtest::RecordingWindow;
using quvtest::floatBits;
using quvtest::padded;
using Wizard = TWizardSettingsDeviceQUVN4;

namespace {

// Three channels: a fixed one, a plug-in sensor (never offered on the display pages) and a
// second fixed one, so that an offered entry's position and its channel index differ.
void describeLogger(quvsim::SimQUVN4& n4)
{
    n4.store.quvName = padded<24>("Boiler room");
    n4.store.channels.assign(3, {});
    const char* names[] = {"Temp", "Flow", "Hum"};
    for (std::size_t ch = 0; ch < 3; ++ch)
        for (auto& level : n4.store.channels[ch].level) {
            level.name = padded<6>(names[ch]);
            level.unit = padded<6>(ch == 2 ? "%" : "C");
            level.format = 1;
        }
    n4.store.channels[1].ctrlWord = 0xA000;
    n4.flexSerials = {0, 0x00BC614E, 0};
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 3;
    task.name = padded<8>("Heating");
    n4.store.tasks = {task};
    n4.n4.tableChannels = {0, 2, 1, 255, 255, 255, 255, 255}; // the plug-in sensor is on line 3
    n4.n4.graphics[0].channel = {2, 255, 0, 255};
    n4.n4.graphics[0].color = {4, 0, 9, 0};
    n4.n4.graphics[0].yfmt = 1;
    n4.n4.graphics[0].ymin = floatBits(-5.5f);
    n4.n4.graphics[0].ystep = floatBits(2.5f);
    n4.n4.graphics[1].penwidth = 2;
    n4.wlanModule.ssid = {'H', 'o', 'm', 'e', 0};
    n4.wlanModule.key = {'k', 'e', 'y', '1', 0};
    n4.wlanModule.host = "upload.example.invalid";
    n4.wlanModule.quietMs = 60;
}

struct Rig : quvtest::N4Rig {
    explicit Rig(std::uint16_t version = MakeID(2, 24), std::uint16_t keType = 2)
        : N4Rig(version, keType, MakeID(2, 26), &describeLogger)
    {
        readAll();
    }

    // Runs the wizard on the device section; `act` drives it once it is shown.
    int runWizard(const std::function<void(Wizard&)>& act, const QStringList& networks = {})
    {
        auto wizard = TBaseWizard::create<Wizard>(nullptr, nullptr);
        wizard->wlanNetworkList = [networks] { return networks; };
        wizard->adapterAddresses = [] { return QStringList{QStringLiteral("192.168.10.7: Ethernet adapter")}; };
        Wizard* w = wizard.get();
        auto* timer = new QTimer(w);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, w, [timer, w, act] {
            if (!w->isVisible())
                return;
            timer->stop();
            act(*w);
        });
        timer->start();
        return wizard->ShowModalQuvCfg(controller, &section(orderReadCfgDevice));
    }
};

// What a device write may change in the simulated logger, apart from the clock and the
// configuration time.
auto deviceState(quvsim::SimQUVN4& n4)
{
    std::vector<std::tuple<std::array<std::uint8_t, 6>, std::array<std::uint8_t, 6>, std::uint32_t, std::uint32_t,
                           std::uint8_t, bool>>
        levels;
    for (const auto& channel : n4.store.channels)
        for (const auto& l : channel.level)
            levels.emplace_back(l.name, l.unit, l.gain, l.ofs, l.format, l.enabled);
    std::vector<std::tuple<std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t, std::array<std::uint8_t, 4>,
                           std::array<std::uint8_t, 4>>>
        graphics;
    for (const auto& g : n4.n4.graphics)
        graphics.emplace_back(g.yfmt, g.penwidth, g.ymin, g.ystep, g.channel, g.color);
    return std::make_tuple(n4.store.quvName, n4.n4.rtcRule, n4.n4.viewTimeOff, n4.n4.viewTimeLogo, n4.n4.viewCfg,
                           n4.n4.tableChannels, graphics, levels, n4.wlanModule.ssid, n4.wlanModule.key,
                           n4.wlanModule.host, n4.n4.wlanCfg, n4.n4.bleCfg, n4.store.startMode, n4.store.stopMode);
}

QStringList comboData(const QComboBox* combo)
{
    QStringList data;
    for (int i = 0; i < combo->count(); ++i)
        data << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
    return data;
}

// Picks the menu entry with this caption as soon as the menu opens.
void pickFromMenu(QObject* context, const QString& caption)
{
    auto* timer = new QTimer(context);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, context, [timer, caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                menu->setActiveAction(action);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    timer->start();
}

std::string bytesText(const quvsim::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class DeviceWizardN4 : public ::testing::Test {
protected:
    void TearDown() override { ControllerList().clear(); }
    TScopedScriptedQuvDlg dialogs;
};

} // namespace

TEST_F(DeviceWizardN4, ShowsTheLoggerReadAndAPassThroughFinishWritesItBackUnchanged)
{
    Rig rig;
    const auto before = rig.withLogger([](quvsim::SimQUVN4& n4) { return deviceState(n4); });
    const int result = rig.runWizard([](Wizard& w) {
        EXPECT_FALSE(w.pnlQUVName->isHidden());
        EXPECT_EQ(w.txtEdtDeviceName->text(), QStringLiteral("Boiler room"));
        EXPECT_EQ(w.cbxRtcRule->currentIndex(), 1);
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpChannelSettings));
        ASSERT_EQ(w.btvChannels->rowCount(), 2) << "the plug-in sensor of the first kind has no row";
        EXPECT_EQ(w.btvChannels->item(1, Wizard::tbcChannelID)->text(), QStringLiteral("3"));
        EXPECT_EQ(w.btvChannels->item(1, Wizard::tbcFormat)->text(), QStringLiteral("0.0"));
        // Entries carry the channel index: "Hum" is the second entry but channel 2.
        EXPECT_EQ(comboData(w.cmbLine[0]), (QStringList{"---=255", "Temp=0", "Hum=2"}));
        EXPECT_EQ(w.cmbLine[1]->currentText(), QStringLiteral("Hum"));
        EXPECT_EQ(w.cmbLine[2]->currentIndex(), 0) << "a channel not offered shows none";
        EXPECT_FALSE(w.pnlLine[7]->isHidden());
        const auto& g1 = w.graphic[0];
        EXPECT_EQ(g1.cmbCh[0]->currentText(), QStringLiteral("Hum"));
        EXPECT_EQ(g1.cmbColor[0]->currentText(), QStringLiteral("Blue 2"));
        EXPECT_EQ(g1.cmbColor[2]->currentText(), QStringLiteral("Green 3"));
        EXPECT_EQ(g1.cbxYFmt->currentIndex(), 1);
        EXPECT_EQ(g1.vedYMin->text(), QStringLiteral("-5.5"));
        EXPECT_EQ(w.graphic[1].cmbPenSize->currentText(), QStringLiteral("2"));
        EXPECT_EQ(w.medTimeOff->text(), QStringLiteral("30"));
        w.showPage(Wizard::wzpDisplaySettingsGraphicI);
        w.Timer1Timer();
        EXPECT_EQ(g1.vedYMax->text(), QStringLiteral("9.5"));
        EXPECT_EQ(w.edtWLAN_CFG_SSID->text(), QStringLiteral("Home"));
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->text().isEmpty()) << "the key is never shown";
        EXPECT_TRUE(w.edtWLAN_CFG_PWD->isReadOnly());
        EXPECT_EQ(w.lblPWDNotice->text(), QStringLiteral("(write-only, max. 27 characters)"));
        EXPECT_EQ(w.edtWLAN_CFG_HOST->text(), QStringLiteral("upload.example.invalid"));
        w.showPage(Wizard::wzpWizardFinish);
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    ASSERT_EQ(result, wrApply);
    EXPECT_TRUE(rig.section(orderReadCfgDevice).isChanged && rig.section(orderReadCfgDevice).enqWrite);
    EXPECT_FALSE(rig.controller->QUVStored()->WLAN_CFG_PWD_WRITE);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([&](quvsim::SimQUVN4& n4) { EXPECT_TRUE(deviceState(n4) == before); });
}

TEST_F(DeviceWizardN4, ChannelQuantitiesThroughTheFormatDialog)
{
    Rig rig;
    dynamic_cast<TChannelQUVN4&>(rig.controller->QUVStored()->Channels()[0]).Cal.bEnabled = true;
    dynamic_cast<TChannelQUVN4&>(rig.controller->QUVStored()->Channels()[2]).DispInfo.bEnabled = false;
    std::vector<std::pair<int, QString>> asked; // (mode, base name)
    const int result = rig.runWizard([&](Wizard& w) {
        w.channelFormatDialog = [&](TQuantityEdit& edit) {
            asked.emplace_back(edit.mode, edit.base.sName);
            EXPECT_EQ(edit.channel, edit.mode == 1 ? 0 : 2);
            edit.user = {true, QStringLiteral("Out"), QStringLiteral("F"), 1.8F, 32, 0x0B};
            return true;
        };
        QTableWidget& grid = *w.btvChannels;
        EXPECT_EQ(grid.item(0, Wizard::tbcCalibration)->text(), QStringLiteral("yes"));
        w.rEdtParameterButtonClick(0, false); // calibrated: only the warning
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_TRUE(dialogs->shown[0].message.startsWith(QStringLiteral("This channel has been adjusted")));
        w.rEdtParameterButtonClick(0, true);
        EXPECT_EQ(grid.item(0, Wizard::tbcChannelName)->text(), QStringLiteral("Out"));
        EXPECT_EQ(grid.item(0, Wizard::tbcDisplayParameter)->text(), QStringLiteral("yes"));
        w.rEdtParameterButtonClick(1, false); // channel 3, not calibrated
        EXPECT_EQ(grid.item(1, Wizard::tbcUnit)->text(), QStringLiteral("F"));
        EXPECT_EQ(grid.item(1, Wizard::tbcFormat)->text(), QStringLiteral("0.000")) << "the low 3 bits of 11";
        w.rEdtParameterButtonClick(7, false); // no such row
        w.btnFinish->click();
    });
    EXPECT_EQ(result, wrKeptInMemory);
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked[0], std::make_pair(1, QStringLiteral("Temp")));
    const auto& stored = dynamic_cast<TChannelQUVN4&>(rig.controller->QUVStored()->Channels()[2]);
    EXPECT_TRUE(stored.BaseInfo.bEnabled);
    EXPECT_EQ(stored.BaseInfo.nDispFmt, 3);
    EXPECT_EQ(stored.BaseInfo.dGain, 1.8F);
}

TEST_F(DeviceWizardN4, NoChannelGridCaptionIsCutInEitherLanguage)
{
    Rig rig;
    for (const int language : {langEnglish, langGerman}) {
        SetLanguage(language);
        rig.runWizard([&](Wizard& w) {
            w.showPage(Wizard::wzpChannelSettings);
            QCoreApplication::processEvents();
            const QHeaderView& header = *w.btvChannels->horizontalHeader();
            for (int column = 0; column < Wizard::ColumnCount; ++column)
                EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column))
                    << "column " << column << ", language " << language;
            w.btnCancel->click();
        });
    }
    SetLanguage(langEnglish);
}

TEST_F(DeviceWizardN4, TheLockedKeyLooksDisabledAndEveryFieldButtonIsNamed)
{
    Rig rig;
    for (const int language : {langEnglish, langGerman}) {
        SetLanguage(language);
        rig.runWizard([&](Wizard& w) {
            SCOPED_TRACE(language);
            w.showPage(Wizard::wzpWiFiSettings);
            QCoreApplication::processEvents();
            quvtest::expectKeyFieldLook(*w.edtWLAN_CFG_PWD, false);
            for (const QLineEdit* field : {w.edtWLAN_CFG_SSID, w.edtWLAN_CFG_PWD, w.edtWLAN_CFG_HOST})
                quvtest::expectButtonsNamed(*field);
            w.btnCancel->click();
        });
    }
    SetLanguage(langEnglish);
}

TEST_F(DeviceWizardN4, EditsReachTheLoggersBytes)
{
    Rig rig;
    const int result = rig.runWizard([](Wizard& w) {
        w.txtEdtDeviceName->setText(QStringLiteral("Cellar"));
        w.cbxRtcRule->setCurrentIndex(0);
        w.medTimeOff->setText(QStringLiteral("255"));
        w.medTimeLogo->setText(QStringLiteral("7"));
        w.cmbLine[0]->setCurrentIndex(2);  // "Hum"
        w.cmbLine[2]->setCurrentIndex(0);
        w.cmbLine[2]->activated(0);        // the user chose none for the plug-in sensor's line
        auto& g1 = w.graphic[0];
        g1.cmbCh[1]->setCurrentIndex(1);   // "Temp"
        g1.cmbColor[1]->setCurrentIndex(15);
        g1.cmbPenSize->setCurrentIndex(2);
        g1.cbxYFmt->setCurrentIndex(2);
        g1.vedYMin->setText(QStringLiteral("10"));
        g1.vedYStep->setText(QStringLiteral("0.25"));
        w.edtWLAN_CFG_PWDPropertiesButtonClick(0);
        w.edtWLAN_CFG_PWD->setText(QStringLiteral("secret key"));
        pickFromMenu(&w, QStringLiteral("192.168.10.7: Ethernet adapter"));
        w.edtWLAN_CFG_HOSTPropertiesButtonClick(1);
        EXPECT_EQ(w.edtWLAN_CFG_HOST->text(), QStringLiteral("192.168.10.7")) << "the address alone";
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    ASSERT_EQ(result, wrApply);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(std::string(n4.store.quvName.begin(), n4.store.quvName.begin() + 6), "Cellar");
        EXPECT_EQ(n4.n4.rtcRule, 0);
        EXPECT_EQ(n4.n4.viewTimeOff, 255);
        EXPECT_EQ(n4.n4.viewTimeLogo, 7);
        EXPECT_EQ(n4.n4.tableChannels, (std::array<std::uint8_t, 8>{2, 2, 255, 255, 255, 255, 255, 255}));
        EXPECT_EQ(n4.n4.graphics[0].channel, (std::array<std::uint8_t, 4>{2, 0, 0, 255}));
        EXPECT_EQ(n4.n4.graphics[0].color[1], 15);
        EXPECT_EQ(n4.n4.graphics[0].penwidth, 3);
        EXPECT_EQ(n4.n4.graphics[0].yfmt, 2);
        EXPECT_EQ(n4.n4.graphics[0].ymin, floatBits(10.0f));
        EXPECT_EQ(n4.n4.graphics[0].ystep, floatBits(0.25f));
        EXPECT_EQ(bytesText(n4.wlanModule.key), std::string("secret key", 11)) << "unlocked: written";
        EXPECT_EQ(n4.wlanModule.host, "192.168.10.7");
    });
}

TEST_F(DeviceWizardN4, TheUrlMenuOffersTheCloudHostSetting)
{
    Rig rig;
    const QString placeholder = RegistryConfig.sRegCloudHost;
    RegistryConfig.sRegCloudHost = QStringLiteral("data.cloud.example:8443");
    const int result = rig.runWizard([](Wizard& w) {
        pickFromMenu(&w, QStringLiteral("data.cloud.example:8443"));
        w.edtWLAN_CFG_HOSTPropertiesButtonClick(0);
        EXPECT_EQ(w.edtWLAN_CFG_HOST->text(), QStringLiteral("data.cloud.example:8443")) << "the whole host";
        w.chkApplySettings->setChecked(true);
        w.btnFinish->click();
    });
    RegistryConfig.sRegCloudHost = placeholder;
    ASSERT_EQ(result, wrApply);
    rig.expectSuccess(orderApplyConfig);
    rig.withLogger([](quvsim::SimQUVN4& n4) { EXPECT_EQ(n4.wlanModule.host, "data.cloud.example:8443"); });
}

TEST_F(DeviceWizardN4, NetworkNamesFromTheListRoundTripWhole)
{
    Rig rig;
    for (const QString& ssid : {QStringLiteral("Net:5G"), QStringLiteral("Cafe&Bar")}) {
        SCOPED_TRACE(ssid.toStdString());
        const QStringList networks{QStringLiteral("Other"), ssid};
        const int result = rig.runWizard(
            [&](Wizard& w) {
                pickFromMenu(&w, QString(ssid).replace(QLatin1Char('&'), QStringLiteral("&&")));
                w.edtWLAN_CFG_SSIDPropertiesButtonClick();
                EXPECT_TRUE(quvtest::spinUntil([&] { return w.edtWLAN_CFG_SSID->text() == ssid; }));
                w.chkApplySettings->setChecked(true);
                w.btnFinish->click();
            },
            networks);
        ASSERT_EQ(result, wrApply);
        rig.expectSuccess(orderApplyConfig);
        rig.withLogger([&](quvsim::SimQUVN4& n4) {
            EXPECT_EQ(bytesText(n4.wlanModule.ssid), ssid.toStdString() + '\0');
            EXPECT_EQ(bytesText(n4.wlanModule.key), std::string("key1", 5)) << "a locked key is not written";
        });
        rig.expectSuccess(orderReadCfgDevice);
        EXPECT_EQ(rig.controller->QUVStored()->WLAN_CFG_SSID, ssid);
    }
}

// A scan that answers after the wizard has closed changes nothing and touches no freed window.
TEST_F(DeviceWizardN4, NetworkListArrivingAfterTheWizardClosedIsDropped)
{
    Rig rig;
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    const int result = rig.runWizard([&](Wizard& w) {
        w.wlanNetworkList = [release, answered] {
            for (int waited = 0; !*release && waited < 10000; waited += 5)
                QThread::msleep(5);
            *answered = true;
            return QStringList{QStringLiteral("Late")};
        };
        w.edtWLAN_CFG_SSIDPropertiesButtonClick();
        w.btnCancel->click();
    });
    EXPECT_EQ(result, wrCancelled);
    *release = true;
    ASSERT_TRUE(quvtest::spinUntil([&] { return answered->load(); }));
    quvtest::spinFor(100);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(DeviceWizardN4, RefusedEntriesKeepTheWizardOpenAndStoreNothing)
{
    Rig rig;
    const TSection& section = rig.section(orderReadCfgDevice);
    const QString storedName = rig.controller->QUVStored()->QUVNAME;
    struct Case {
        std::function<void(Wizard&)> spoil;
        QString message;
    };
    const Case cases[] = {
        {[](Wizard& w) { w.edtWLAN_CFG_SSID->setText(QString(33, QLatin1Char('n'))); },
         QStringLiteral("The network name (SSID) may have at most 27 bytes; a letter beyond ASCII takes two or more.")},
        {[](Wizard& w) { w.edtWLAN_CFG_SSID->setText(QString(11, QChar(0x00FC)) + QStringLiteral("abcdefghijk")); },
         QStringLiteral("The network name (SSID) may have at most 27 bytes; a letter beyond ASCII takes two or more.")},
        {[](Wizard& w) {
             // A pasted key longer than the module takes is refused, not cut.
             w.edtWLAN_CFG_PWDPropertiesButtonClick(0);
             w.edtWLAN_CFG_PWD->setText(QString(28, QLatin1Char('k')));
         },
         QStringLiteral("The network key may have at most 27 bytes; a letter beyond ASCII takes two or more.")},
        {[](Wizard& w) {
             w.edtWLAN_CFG_PWDPropertiesButtonClick(0);
             w.edtWLAN_CFG_PWD->setText(QString(26, QLatin1Char('k')) + QStringLiteral("\u20AC"));
         },
         QStringLiteral("The network key may have at most 27 bytes; a letter beyond ASCII takes two or more.")},
        {[](Wizard& w) { w.txtEdtDeviceName->setText(QStringLiteral("Keller \u20AC1")); },
         QStringLiteral("\"Logger name\" cannot hold the character \"\u20AC\".")},
        {[](Wizard& w) { w.txtEdtDeviceName->setText(QStringLiteral("Cellar \U0001F600")); },
         QStringLiteral("\"Logger name\" cannot hold the character \"\U0001F600\".")},
        {[](Wizard& w) { w.edtWLAN_CFG_HOST->setText(QString(56, QLatin1Char('h'))); },
         QStringLiteral("The server name may have at most 55 bytes; a letter beyond ASCII takes two or more.")},
        {[](Wizard& w) { w.graphic[1].vedYStep->clear(); },
         QStringLiteral("Please enter a number for \"step size\".")},
        {[](Wizard& w) { w.medTimeLogo->setText(QStringLiteral("-")); },
         QStringLiteral("Please enter a number for \"Restart with logo (s)\".")},
        {[](Wizard& w) { w.medTimeOff->setText(QStringLiteral("300")); },
         QStringLiteral("Please enter a number from 0 to 255 for \"Display off (s)\".")},
        {[](Wizard& w) { w.medTimeOff->clear(); }, QStringLiteral("Please enter a number for \"Display off (s)\".")},
        {[](Wizard& w) { w.graphic[0].vedYStep->setText(QStringLiteral("0")); },
         QStringLiteral("\"step size\" must be greater than 0.")},
        {[](Wizard& w) { w.graphic[0].vedYMin->setText(QStringLiteral("1e39")); },
         QStringLiteral("Please enter a number for \"minimum\".")},
        {[](Wizard& w) { w.graphic[0].vedYMin->setText(QStringLiteral("400000000000000000000000000000000000000")); },
         QStringLiteral("Please enter a number for \"minimum\".")},
        {[](Wizard& w) { w.graphic[0].vedYStep->setText(QStringLiteral("-1")); },
         QStringLiteral("Please enter a number for \"step size\".")},
        {[](Wizard& w) { w.graphic[0].vedYStep->setText(QStringLiteral("0,25")); },
         QStringLiteral("Please enter a number for \"step size\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        dialogs->shown.clear();
        const int result = rig.runWizard([&](Wizard& w) {
            w.txtEdtDeviceName->setText(QStringLiteral("Changed"));
            c.spoil(w);
            w.btnFinish->click();
            EXPECT_TRUE(w.isVisible()) << "the wizard stays open";
            w.btnCancel->click();
        });
        EXPECT_EQ(result, wrCancelled);
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].message, c.message);
        EXPECT_FALSE(section.isChanged);
        EXPECT_EQ(rig.controller->QUVStored()->QUVNAME, storedName);
        EXPECT_EQ(rig.controller->QUVWork()->QUVNAME, storedName) << "nothing reached the work model either";
    }
}

TEST_F(DeviceWizardN4, DisplayNumbersTakeBothSeparatorsInBothLanguages)
{
    Rig rig;
    struct Setting {
        int language;
        int separator;
    };
    for (const Setting s : {Setting{langEnglish, 0}, Setting{langEnglish, 1}, Setting{langGerman, 0},
                            Setting{langGerman, 1}}) {
        SCOPED_TRACE(testing::Message() << "language " << s.language << ", separator " << s.separator);
        RegistryConfig.iRegLocDecimalSeparator = s.separator;
        SetLanguage(s.language);
        const int result = rig.runWizard([](Wizard& w) {
            w.medTimeOff->setText(QStringLiteral("45"));
            w.medTimeLogo->setText(QStringLiteral(" 0 "));
            w.graphic[0].vedYMin->setText(QStringLiteral("-3,5"));
            w.graphic[0].vedYStep->setText(QStringLiteral("0.5"));
            w.graphic[1].cbxYFmt->setCurrentIndex(2);
            w.graphic[1].vedYMin->setText(QStringLiteral("-0.25"));
            w.graphic[1].vedYStep->setText(QStringLiteral("1,75"));
            w.showPage(Wizard::wzpDisplaySettingsGraphicII);
            w.Timer1Timer();
            EXPECT_EQ(w.graphic[1].vedYMax->text(), QStringLiteral("10") + FormatSettings().DecimalSeparator
                                                        + QStringLiteral("25"));
            w.chkApplySettings->setChecked(true);
            w.btnFinish->click();
        });
        ASSERT_EQ(result, wrApply);
        rig.expectSuccess(orderApplyConfig);
        rig.withLogger([](quvsim::SimQUVN4& n4) {
            EXPECT_EQ(n4.n4.viewTimeOff, 45);
            EXPECT_EQ(n4.n4.viewTimeLogo, 0);
            EXPECT_EQ(n4.n4.graphics[0].ymin, floatBits(-3.5f));
            EXPECT_EQ(n4.n4.graphics[0].ystep, floatBits(0.5f));
            EXPECT_EQ(n4.n4.graphics[1].ymin, floatBits(-0.25f));
            EXPECT_EQ(n4.n4.graphics[1].ystep, floatBits(1.75f));
        });
        // Every field names itself when it refuses a text.
        const std::pair<std::function<QLineEdit*(Wizard&)>, const TLangRes*> fields[] = {
            {[](Wizard& w) { return w.medTimeOff; }, &ltDisplayOffS},
            {[](Wizard& w) { return w.medTimeLogo; }, &ltRestartWithLogoS},
            {[](Wizard& w) { return w.graphic[0].vedYMin; }, &ltMinimum},
            {[](Wizard& w) { return w.graphic[0].vedYStep; }, &ltStepSize},
            {[](Wizard& w) { return w.graphic[1].vedYMin; }, &ltMinimum},
            {[](Wizard& w) { return w.graphic[1].vedYStep; }, &ltStepSize},
        };
        for (const auto& [field, caption] : fields) {
            dialogs->shown.clear();
            rig.runWizard([&field = field](Wizard& w) {
                field(w)->setText(QStringLiteral("1.2,5"));
                w.btnFinish->click();
                EXPECT_TRUE(w.isVisible());
                w.btnCancel->click();
            });
            ASSERT_EQ(dialogs->shown.size(), 1U);
            const QString quoted = QLatin1Char('"') + LoadLangText(*caption) + QLatin1Char('"');
            EXPECT_TRUE(dialogs->shown[0].message.contains(quoted)) << dialogs->shown[0].message.toStdString();
        }
    }
    RegistryConfig.iRegLocDecimalSeparator = 0;
    SetLanguage(langEnglish);
}

TEST_F(DeviceWizardN4, PagesFollowTheLoggersAbilities)
{
    // Firmware 1.1: neither the name panel nor the channel page; a BLE logger: no WLAN page.
    struct Case {
        std::uint16_t firmware, keType;
        bool name, channels, wlan;
    };
    for (const Case& c : {Case{MakeID(1, 1), 2, false, false, false}, Case{MakeID(2, 24), 1, true, true, false}}) {
        SCOPED_TRACE(c.firmware);
        Rig rig(MakeID(2, 24), c.keType);
        TQUVN4& stored = *rig.controller->QUVStored();
        stored.ID.VER = c.firmware;
        const QString loadedName = stored.QUVNAME;
        const QString ssid = stored.WLAN_CFG_SSID;
        const int result = rig.runWizard([&](Wizard& w) {
            EXPECT_EQ(!w.pnlQUVName->isHidden(), c.name);
            EXPECT_EQ(w.isPageVisible(Wizard::wzpChannelSettings), c.channels);
            EXPECT_EQ(w.isPageVisible(Wizard::wzpWiFiSettings), c.wlan);
            w.edtWLAN_CFG_SSID->setText(QStringLiteral("ignored"));
            w.btnFinish->click();
        });
        EXPECT_EQ(result, wrKeptInMemory);
        EXPECT_EQ(stored.QUVNAME, loadedName) << "a hidden name is written back unchanged";
        EXPECT_EQ(stored.WLAN_CFG_SSID, ssid) << "no WLAN page, no WLAN fields";
    }
}

TEST_F(DeviceWizardN4, AnUnsupportedGraphFormatIsReportedAndTheWizardNotShown)
{
    Rig rig;
    rig.controller->QUVStored()->ViewGraphicList2().yfmt = 3;
    bool shown = false;
    EXPECT_EQ(rig.runWizard([&](Wizard& w) { shown = true; w.btnCancel->click(); }), wrCancelled);
    EXPECT_FALSE(shown);
    ASSERT_EQ(dialogs->shown.size(), 1U);
    EXPECT_EQ(dialogs->shown[0].message, QStringLiteral("Only 0, 1, or 2 decimal places are supported."));
}

TEST(DeviceWizardN4Helpers, MenuEntries)
{
    EXPECT_EQ(AddressOfMenuEntry(QStringLiteral("10.0.0.2: Wi-Fi")), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(AddressOfMenuEntry(QStringLiteral("ab:cd")), QStringLiteral("ab:cd")) << "a colon at 3 is kept";
    EXPECT_EQ(AddressOfMenuEntry(QStringLiteral("noport")), QStringLiteral("noport"));
}

// With QUV_SHOTS_DIR set, saves pictures of every page (support/Shots.h).
TEST_F(DeviceWizardN4, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    Rig rig;
    for (const int language : quvtest::shotLanguages()) {
        SetLanguage(language);
        rig.runWizard([&](Wizard& w) {
            for (int page = 0; page < w.pageCount(); ++page) {
                w.showPage(page);
                w.Timer1Timer();
                QCoreApplication::processEvents();
                quvtest::saveShot(w, QStringLiteral("n4-device-wizard"), QString::number(page), language);
            }
            w.btnCancel->click();
        });
    }
    SetLanguage(langEnglish);
}
