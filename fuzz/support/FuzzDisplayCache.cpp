/*
 * Sets the state root before constructing the cache; one that did not initialise is never
 * installed or marked valid.
 */
#include "fuzz/support/FuzzDisplayCache.h"

#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>

namespace Fuzz {

std::shared_ptr<CCaching> MakeFuzzDisplayCache(const char* name)
{
    FuzzStateRoot();
    auto made = std::make_shared<CCaching>(name);
    if (!made->IsInitialised())
        std::abort();
    SetDisplayCache(made);
    made->SetValid(true);
    return made;
}

} // namespace Fuzz
