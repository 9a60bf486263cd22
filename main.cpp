#include <QApplication>

// The program's entry; the start-up sequence lives in app/.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
