#include "platform/installed.h"

// Makes a fetcher of its own when none was installed.
Fetcher& Fetcher::shared()
{
    return Installed<Fetcher>::orDefault([] { return new Fetcher; });
}
