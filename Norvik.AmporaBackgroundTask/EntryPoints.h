// The package's nine entry classes by the entry-point text the registrations
// name ("Norvik.AmporaBackgroundTask." and the class name).
#pragma once

#include "Platform/winrt/BackgroundTaskHost.h"

#include <string>
#include <vector>

namespace Norvik::AmporaBackgroundTask {

std::vector<std::string> EntryPointNames();
// A fresh object per run, as the system makes them.
void RegisterEntryPoints(Platform::Background::BackgroundTaskHost& host);

} // namespace Norvik::AmporaBackgroundTask
