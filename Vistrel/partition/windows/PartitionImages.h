// Where the partition menus and windows find their pictures: the folder of
// the application's images is "AppPath" of the machine's application key, else
// the program folder, then "\img" when that folder exists, else
// "\ui\common\img"; the name follows.
#pragma once

#include <string>
#include <string_view>

namespace Lumira {

class IStorage;

// The Windows path of the image; empty without a storage or a folder.
std::string ResolvePartitionImage(IStorage* storage, std::string_view name);

} // namespace Lumira
