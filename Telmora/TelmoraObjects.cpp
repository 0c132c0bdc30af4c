/*
 * Holds the module's one object counter, made on first use.
 */
#include "Telmora/TelmoraObjects.h"

namespace Telmora {

Platform::WinRT::ModuleObjectCount& LiveObjects()
{
    static Platform::WinRT::ModuleObjectCount count;
    return count;
}

} // namespace Telmora
