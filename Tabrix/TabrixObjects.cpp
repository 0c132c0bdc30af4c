/*
 * Keeps the library's single object counter, built on first use.
 */
#include "Tabrix/TabrixObjects.h"

namespace Tabrix {

Platform::WinRT::ModuleObjectCount& LiveObjects()
{
    static Platform::WinRT::ModuleObjectCount count;
    return count;
}

} // namespace Tabrix
