#include "Vistrel/display/Capstring.h"

#include "Vistrel/display/DisplaySystem.h"

void CreateCapabilityStringObject() {}
void ReleaseCapabilityStringObject() {}
bool ParseCapabilitiesForCache(CDisplay*) { return false; }
