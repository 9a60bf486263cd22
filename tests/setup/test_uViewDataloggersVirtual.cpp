// ctest-label: setup virtual
// The data loggers view's command that makes a virtual logger from a configuration file written
// by Python: the load wizard decides whether the logger stays; a damaged file makes none. The
// text is unpacked in memory: nothing of it ever lands on the disk.
#include "setup/SetupTestSupport.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/loggers/uViewDataloggers.h"
#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "gui/uFrameDatalogger.h"
#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/wizards/uWizardLoadSettings.h"

#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace quv;
using quvtest::spinUntil;
using quvtest::whenModal;

namespace {

// Triggers the command on a real main form, answers its file dialog from a script and plays the
// user in the load wizard, then checks the controller list, the status bar and the files left in a
// temporary folder. The dialogs run inside trigger(), so the file answers and the wizard handler
// have to be in place before it. The fixture sets the port source and the registry folder before
// it builds the form, and takes the form down before the controllers.
class NoPorts : public PortSource {
public:
    QList<PortInfo> ports() const override { return {}; }
};

class VirtualLoggerCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(quvtest::kHermetic);
        ASSERT_TRUE(files.isValid());
        QuvPortList().setPortSource(std::make_shared<NoPorts>());
        RegistryConfig.sRegFileDir = files.path();
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        view = main->GUIApp()->DataloggersView();
        good = files.filePath(QStringLiteral("bench.quvcfgt2"));
        // One section is marked with 1, so the load wizard has a single box to offer.
        ASSERT_TRUE(quvtest::writeConfigFile(
            good, "[Info]\r\nSN=31337\r\nClass=26113\r\nVersion=1538\r\nVersion PC=1538\r\n"
                  "[Configuration sections]\r\nRecording configuration=1\r\n"));
    }
    void TearDown() override
    {
        // An order may still be running when the test body ends, and the form and controllers must
        // not go away under it. The result is not checked, so teardown carries on either way.
        spinUntil([] {
            for (int i = 0; i < ControllerList().Count(); ++i)
                if (ControllerList().getItem(i)->isOrderBusy())
                    return false;
            return true;
        });
        main.reset();
        ControllerList().clear();
    }
    QString status() const { return main->GUIApp()->StatusBar()->currentMessage(); }
    // entryList sorts by name, so expected lists have to be written in alphabetical order.
    QStringList userFiles() const { return QDir(files.path()).entryList(QDir::Files); }

    QTemporaryDir files;
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    // Belongs to the form and dangles once main is reset.
    TViewDataloggers* view = nullptr;
    QString good;
};

TEST_F(VirtualLoggerCommandTest, ConfirmedLoadMakesALoggerOfTheFilesFamilyAndSerial)
{
    QString decoded;
    whenModal<TWizardLoadSettings>([&](TWizardLoadSettings& w) {
        // The controller is already in the list while the wizard is open. Its file name has to be
        // picked up here, because it is empty again after the load.
        decoded = ControllerList().getItem(0)->SettingsFile();
        ASSERT_EQ(w.checkBoxes().size(), 1);
        w.checkBoxes()[0]->setChecked(true);
        w.btnFinish->click();
    });
    boxes->answerFiles({good});
    view->btnCreateVirtualDatalogger->trigger();
    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_TRUE(boxes->fileDialogs[0].filter.contains(QStringLiteral("*.quvcfgt2")));
    ASSERT_EQ(ControllerList().Count(), 1);
    TController* c = ControllerList().getItem(0);
    EXPECT_TRUE(c->IsVirtual());
    // Both conditions are needed: a controller whose order has not started yet is idle too, but
    // does not carry the file's serial number.
    ASSERT_TRUE(spinUntil([&] { return !c->isOrderBusy() && c->QUV()->SN == 31337u; }));
    // The file writes these in decimal: Class=26113 is 0x6601 and Version=1538 is 0x0602.
    EXPECT_EQ(c->QUV()->ID.MCLASS, 0x6601);
    EXPECT_EQ(c->QUV()->ID.VER, 0x0602);
    EXPECT_NE(dynamic_cast<TFrameDataloggerQUVT2*>(TViewDataloggers::TileOf(*c)), nullptr);
    // The load reads the user's file itself (unpacked in memory): no copy of its text anywhere.
    EXPECT_EQ(decoded, good);
    EXPECT_TRUE(c->SettingsFile().isEmpty());
    EXPECT_EQ(userFiles(), QStringList{QStringLiteral("bench.quvcfgt2")});
}

TEST_F(VirtualLoggerCommandTest, CancelledLoadOrDamagedFileLeavesNoLogger)
{
    // Cancelling has to take back the controller that was listed while the wizard was open, hence
    // the count of 0 below.
    whenModal<TWizardLoadSettings>([](TWizardLoadSettings& w) { w.btnCancel->click(); });
    boxes->answerFiles({good});
    view->btnCreateVirtualDatalogger->trigger();
    EXPECT_EQ(ControllerList().Count(), 0);
    EXPECT_EQ(status(), QStringLiteral("Virtual datalogger canceled!"));

    const QString damaged = files.filePath(QStringLiteral("damaged.quvcfgt2"));
    // The last argument makes the helper write a damaged file. No wizard handler is set for it,
    // since loading has to fail before a wizard opens.
    ASSERT_TRUE(quvtest::writeConfigFile(damaged, "[Info]\r\nSN=1\r\n", true));
    boxes->answerFiles({damaged});
    view->btnCreateVirtualDatalogger->trigger();
    EXPECT_EQ(ControllerList().Count(), 0);
    EXPECT_EQ(status(), QStringLiteral("Virtual datalogger creation failed due to incorrect file content!"));

    // Cancelling the file dialog does nothing at all.
    boxes->answerFiles({});
    view->btnCreateVirtualDatalogger->trigger();
    EXPECT_EQ(ControllerList().Count(), 0);
    EXPECT_EQ(userFiles(), (QStringList{QStringLiteral("bench.quvcfgt2"), QStringLiteral("damaged.quvcfgt2")}));
}

} // namespace
