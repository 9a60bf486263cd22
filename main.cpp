#include "app/uStartup.h"

// The program's entry; the start-up sequence lives in app/.
int main(int argc, char** argv)
{
    return quv::RunQuvora(argc, argv);
}
