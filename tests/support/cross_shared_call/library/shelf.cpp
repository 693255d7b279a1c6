#include "media/cover_cache.h"

// Reaches past its collaborators to another class's accessor.
void fillShelf()
{
    CoverCache::shared().warm();   // CoverCache::shared() in a comment is not a call
}
