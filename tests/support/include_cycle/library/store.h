// A tree for the include-cycle check: library -> sources/local -> playback -> library.
#pragma once
#include "sources/local/provider.h"
