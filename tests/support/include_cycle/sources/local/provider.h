#pragma once
#include "playback/controller.h"
