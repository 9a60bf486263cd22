// ctest-label: files
#include "gui/ucQUVFileDialogForms.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace quv;

TEST(FileDialogForms, OpenCentredOnTheMainWindow)
{
    QMainWindow main;
    main.setGeometry(100, 80, 1000, 700);
    main.show();
    // The parent and centring checks below compare against this window, so the test stops here if
    // the lookup does not return it.
    ASSERT_EQ(QUVMainWindow(), &main);

    TQUVSaveDialogForm save;
    EXPECT_EQ(save.parentWidget(), &main);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    save.resize(400, 300);
    save.show();
    QApplication::processEvents();
    // Compares the centres of the outer frames after the show events have run; a Manhattan
    // distance of up to 2 pixels leaves room for integer rounding of the centres and for a
    // slightly uneven window frame.
    EXPECT_LE((save.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    save.close();

    TQUVOpenDialogForm open;
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
}

TEST(FileDialogForms, WithoutAMainWindow)
{
    EXPECT_EQ(QUVMainWindow(), nullptr);
    TQUVOpenDialogForm open;
    EXPECT_EQ(open.parentWidget(), nullptr);
    open.show();  // nothing to centre on; shows where the system puts it
    QApplication::processEvents();
    EXPECT_TRUE(open.isVisible());
}
