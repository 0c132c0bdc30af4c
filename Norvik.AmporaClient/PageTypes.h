// The page classes the application's frames make by name: the home page's
// twins, which the splash opens, and the pages the home page shows, which a
// restored navigation state may name.
#pragma once

#include "Platform/xaml/PageType.h"

#include <vector>

namespace Norvik::AmporaClient {

std::vector<Platform::Xaml::PageType> ApplicationPageTypes();

} // namespace Norvik::AmporaClient
