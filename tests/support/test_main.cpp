#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for the whole test program: GUI tests need it, the others need its event loop.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUV_TEST_SOURCE_DIR"))
        qputenv("QUV_TEST_SOURCE_DIR", QUV_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("QUV_TEST_BINARY_DIR"))
        qputenv("QUV_TEST_BINARY_DIR", QUV_BINARY_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
