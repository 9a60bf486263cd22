// ctest-label: setup wizard
// The section choice wizards (apply, save, load) on a first-family controller: which sections
// they offer, when Finish may be pressed, which flags Finish sets, and how they close. The
// load wizard reads configuration files written by Python.
#include "setup/SetupTestSupport.h"

#include "control/uControllerQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ubSections.h"
#include "setup/uSetupClasses.h"
#include "setup/wizards/uWizardApplySettings.h"
#include "setup/wizards/uWizardLoadSettings.h"
#include "setup/wizards/uWizardSaveSettings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

using namespace quv;

namespace {

// Puts one first-family logger in the global controller list and gives each test its three
// sections by position. The tests set flags on those sections, run a wizard over them and read the
// flags again after it has closed.
class SectionWizardTest : public ::testing::Test {
protected:
    // A failed assertion here also keeps the test body from running, which matters because the
    // accessors below use the controller pointer and the positions 0 to 2 without checking either.
    void SetUp() override
    {
        SetLanguage(langEnglish);
        RegisterControllerQUVT2();
        RegisterSetupClasses();
        TQuvPort port;
        port.comport = QStringLiteral("/dev/null-wizard");
        port.id_class = MCLASS_QUVT2;
        port.id_ver_pc = MakeID(6, 0);
        port.id_sn = 4711;
        bool isNew = false;
        controller = ControllerList().addQuv(port, isNew, false);
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(sections().Count(), 3);
    }
    // The controller list and the language are global and outlast the fixture, so a logger or a
    // language left behind would reach the next test.
    void TearDown() override
    {
        ControllerList().clear();
        SetLanguage(langEnglish);
    }

    TSectionsList& sections() { return controller->Sections(); }
    TSection& device() { return *sections().getItem(0); }
    TSection& record() { return *sections().getItem(1); }
    TSection& calibration() { return *sections().getItem(2); }

    // Runs the wizard as the setup view does, with fn driving it while it is shown.
    template <class W>
    int run(std::function<void(W&)> fn)
    {
        // The driver is set up first because ShowModalGeneric returns only once the wizard has
        // closed, and it is the driver that closes it. The wizard is destroyed on return, so a
        // test copies out whatever it wants to compare afterwards.
        quvtest::whenModal<W>(std::move(fn));
        const auto wizard = TBaseWizard::create<W>(nullptr, controller);
        return wizard->ShowModalGeneric();
    }

    QString loadFile(const QByteArray& ini)
    {
        // Each call writes the same file name. WriteOnly truncates it, so nothing of an earlier
        // case survives, and the file is closed before the caller gets to use the path.
        const QString path = dir.filePath(QStringLiteral("decoded.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        return path;
    }

    TController* controller = nullptr;
    QTemporaryDir dir;
};

TEST_F(SectionWizardTest, ApplyOffersTheChangedSectionsAndWritesOnlyTheTickedOnes)
{
    device().isChanged = true;
    calibration().isChanged = true;
    record().enqWrite = true; // left from an earlier choice: must not write the unchanged section
    const int result = run<TWizardApplySettings>([](TWizardApplySettings& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Select configuration"));
        EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Select sections to be applied"));
        const QList<QCheckBox*> boxes = w.checkBoxes();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0]->text(), QStringLiteral("Device configuration "));
        EXPECT_EQ(boxes[0]->objectName(), QStringLiteral("chkCfgSectionsGroup0"));
        // The name carries the section's index, not the position of the box: the unchanged section
        // 1 gets no box, so the second box ends in 2.
        EXPECT_EQ(boxes[1]->objectName(), QStringLiteral("chkCfgSectionsGroup2"));
        EXPECT_FALSE(w.btnFinish->isEnabled());
        EXPECT_FALSE(w.btnBack->isVisible()); // one page
        boxes[1]->setChecked(true);
        EXPECT_TRUE(w.btnFinish->isEnabled());
        boxes[0]->setChecked(true);
        boxes[1]->setChecked(false);
        EXPECT_TRUE(w.btnFinish->isEnabled());
        boxes[0]->setChecked(false);
        // Finish follows the number of ticked boxes rather than the last click: above it stayed
        // enabled when box 1 was cleared while box 0 was still ticked.
        EXPECT_FALSE(w.btnFinish->isEnabled()); // the last ticked box went
        boxes[0]->setChecked(true);
        w.btnFinish->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(device().enqWrite);
    EXPECT_FALSE(record().enqWrite);
    EXPECT_FALSE(calibration().enqWrite);
    EXPECT_TRUE(calibration().isChanged); // not written, so still changed
}

TEST_F(SectionWizardTest, CancelEscAndTheCloseButtonGiveTwoAndSetNothing)
{
    device().isChanged = true;
    // Two closers tick a box first, which shows that the tick alone writes nothing into the
    // section and that only Finish does.
    const std::function<void(TWizardApplySettings&)> closers[] = {
        [](TWizardApplySettings& w) {
            w.checkBoxes()[0]->setChecked(true);
            w.btnCancel->click();
        },
        [](TWizardApplySettings& w) {
            w.checkBoxes()[0]->setChecked(true);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
        },
        [](TWizardApplySettings& w) { w.close(); },
    };
    for (const auto& closer : closers) {
        // run makes a new wizard on each pass, so a tick from the closer before cannot carry over.
        EXPECT_EQ(run<TWizardApplySettings>(closer), 2);
        EXPECT_FALSE(device().enqWrite);
    }
}

TEST_F(SectionWizardTest, SaveGreysOutTheSectionsNotReadYet)
{
    // The only section marked as read, so box 1 is the only one that can be ticked.
    record().isRead = true;
    device().enqSave = true; // cleared: only what is ticked now is saved
    const int result = run<TWizardSaveSettings>([](TWizardSaveSettings& w) {
        EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Select sections to be saved"));
        const QList<QCheckBox*> boxes = w.checkBoxes();
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_FALSE(boxes[0]->isEnabled());
        EXPECT_TRUE(boxes[1]->isEnabled());
        EXPECT_FALSE(boxes[2]->isEnabled());
        const auto* note = w.findChild<QLabel*>(QStringLiteral("lblNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QStringLiteral("* Greyed out items need to be read out first."));
        EXPECT_FALSE(w.btnFinish->isEnabled());
        boxes[1]->setChecked(true);
        w.btnFinish->click();
    });
    EXPECT_EQ(result, 1);
    // Finish clears the old flag although the box of this section was greyed out and could not be
    // touched.
    EXPECT_FALSE(device().enqSave);
    EXPECT_TRUE(record().enqSave);
    EXPECT_FALSE(calibration().enqSave);
}

TEST_F(SectionWizardTest, LoadOffersTheSectionsTheFileHoldsInEitherLanguage)
{
    // The boxes field holds the texts expected on the wizard. They are section captions with their
    // trailing space, not the keys of the file: the key "Recording configuration" gives the box
    // "Recording ".
    struct Case {
        const char* name;
        QByteArray ini;
        QStringList boxes;
    };
    // The cases also differ in line ends, and the last one shows that a key without a value does
    // not count as a stored section.
    const Case cases[] = {
        {"recording only", "[Info]\r\nSN=4711\r\n[Configuration sections]\r\nRecording configuration=1\r\n",
         {"Recording "}},
        // Stored under the German interface, loaded under the English one.
        {"German names",
         QStringLiteral("[Configuration sections]\nGerätekonfiguration=1\nJustierungskonfiguration=1\n").toUtf8(),
         {"Device configuration ", "Calibration "}},
        {"empty value", "[Configuration sections]\nDevice configuration=\n", {}},
    };
    // Ties the German keys typed above to the program's own text table. If a translation changes,
    // this fails first and says why, instead of the German case merely offering no boxes.
    ASSERT_EQ(LoadLangTextIn(ltDeviceConfiguration_668, langGerman), QStringLiteral("Gerätekonfiguration"));
    ASSERT_EQ(LoadLangTextIn(ltCalibrationConfiguration, langGerman), QStringLiteral("Justierungskonfiguration"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setSettingsFile(loadFile(c.ini));
        // An old flag that the wizard has to clear in the second and third case. In the first case
        // this very section is ticked, so the flag ends up set again.
        record().enqLoad = true;
        QStringList shown;
        bool noteShown = false;
        const int result = run<TWizardLoadSettings>([&](TWizardLoadSettings& w) {
            for (const QCheckBox* box : w.checkBoxes())
                shown << box->text();
            noteShown = w.findChild<QLabel*>(QStringLiteral("lblNote")) != nullptr;
            if (!w.checkBoxes().isEmpty()) {
                // Here the number is the position among the offered boxes, unlike in the apply
                // wizard: in the first case the box belongs to section 1 and still ends in 0.
                EXPECT_EQ(w.checkBoxes()[0]->objectName(), QStringLiteral("chkCfgGroup0"));
                w.checkBoxes()[0]->setChecked(true);
            }
            // With a box offered, it has just been ticked, so Finish must be enabled; without one
            // there is nothing to tick and Cancel is the way out.
            EXPECT_EQ(w.btnFinish->isEnabled(), !w.checkBoxes().isEmpty());
            if (w.btnFinish->isEnabled())
                w.btnFinish->click();
            else
                w.btnCancel->click();
        });
        EXPECT_EQ(shown, c.boxes);
        // In this wizard the note stands in for the boxes and appears only when the file offers
        // none.
        EXPECT_EQ(noteShown, c.boxes.isEmpty());
        EXPECT_EQ(result, c.boxes.isEmpty() ? 2 : 1);
        // Only the first offered box was ticked; everything else is cleared.
        for (int i = 0; i < sections().Count(); ++i)
            EXPECT_EQ(sections().getItem(i)->enqLoad,
                      !c.boxes.isEmpty() && sections().getItem(i)->Caption == c.boxes.first())
                << i;
    }
}

TEST_F(SectionWizardTest, LoadWithoutADecodedFileClosesAtOnceAsCancelled)
{
    controller->setSettingsFile(QString());
    record().enqLoad = true;
    // No driver is set up for this wizard. It has to close by itself, since nothing in the test
    // would end the modal call if it stayed open.
    const auto wizard = TBaseWizard::create<TWizardLoadSettings>(nullptr, controller);
    EXPECT_EQ(wizard->ShowModalGeneric(), 2);
    EXPECT_FALSE(wizard->isVisible());
    // The old flag goes even though the wizard ends as cancelled, so no earlier choice is left
    // waiting to be loaded.
    EXPECT_FALSE(record().enqLoad);
}

} // namespace
