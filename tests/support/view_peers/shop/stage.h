// A tree for the include check: a shop view that includes no other view.
#pragma once
#include "model/record.h"
