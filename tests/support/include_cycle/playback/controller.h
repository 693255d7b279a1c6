#pragma once
  #  include "library/store.h"   // odd spacing is still an include
