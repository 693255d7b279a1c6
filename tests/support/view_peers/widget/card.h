// A tree for the include check: the widget view reaches into the shop.
#pragma once
#include "shop/stage.h"
