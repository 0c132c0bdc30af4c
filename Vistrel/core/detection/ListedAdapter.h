// The one listed platform's adapter test, asked by the DDC plug-in's channel
// choice and by the pages' platform questions.
#pragma once

namespace Lumira {

// Whether some display adapter's DeviceID holds the Pellin platform's
// subsystem id (case-sensitive).
bool IsListedAdapterPresent();

} // namespace Lumira
