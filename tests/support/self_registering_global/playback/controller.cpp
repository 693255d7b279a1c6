/*
 * The constructor makes each new Controller the shared s_current, replacing the one before.
 */
#include "playback/controller.h"

Controller* Controller::s_current = nullptr;

Controller::Controller()
{
    s_current = this;
}
