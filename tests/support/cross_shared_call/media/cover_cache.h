#pragma once

// A class with its own accessor, which it may use itself.
class CoverCache {
public:
    static CoverCache& shared();
    void warm() { shared(); CoverCache::shared(); }
};
