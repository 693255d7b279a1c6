#pragma once

namespace halvane {

class LibrarySources;

// The application's library sources over the shared providers, made on
// first use and never released.
LibrarySources& applicationLibrarySources();

} // namespace halvane
