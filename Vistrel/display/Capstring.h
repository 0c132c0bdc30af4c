// The capability-string object (filled in with the monitor capability strings).
#pragma once

class CDisplay;

// Has the capability-string object parse the display's string into its cache
// record; false when there is no object or nothing could be parsed.
bool ParseCapabilitiesForCache(CDisplay* display);
