#pragma once

namespace halvane {

// Removes what a killed earlier run left of its saves: the QSaveFile
// temporaries of the library caches, the lyrics cache, the preferences and
// the cover caches. Run once at start, after the single-instance check
// (another running instance may be saving) and before anything saves.
void removeStaleSaveTemporaries();

} // namespace halvane
