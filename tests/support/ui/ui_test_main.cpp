// The view test programs' main: a QApplication on the offscreen platform.
#include "support/test_runner.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return halvane::test::runAllTests<QApplication>(argc, argv);
}
