/*
 * Forwards three free functions to the process-wide CurrentInstance holder of the partition
 * manager, so a manager that clears itself by address cannot remove one installed after it.
 */
#include "Vistrel/partition/IPartitionManager.h"

#include "Vistrel/partition/CurrentInstance.h"

namespace Lumira {

void SetCurrentPartitionManager(std::shared_ptr<IPartitionManager> value)
{
    CurrentInstance<IPartitionManager>::Set(std::move(value));
}

std::shared_ptr<IPartitionManager> CurrentPartitionManager()
{
    return CurrentInstance<IPartitionManager>::Get();
}

void ClearCurrentPartitionManager(const IPartitionManager* manager)
{
    CurrentInstance<IPartitionManager>::ClearIf(manager);
}

} // namespace Lumira
