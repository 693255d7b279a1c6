// The core test programs' main: a QGuiApplication on the offscreen platform
// (images and fonts work; no widgets).
#include "support/test_runner.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return halvane::test::runAllTests<QGuiApplication>(argc, argv);
}
