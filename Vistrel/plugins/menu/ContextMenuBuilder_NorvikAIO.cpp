/*
 * Names and publishes the menu block under one lock, calling the base PublishEmptyMenu directly
 * because the override would lock mutex_ again.
 */
#include "Vistrel/plugins/menu/ContextMenuBuilder_NorvikAIO.h"

namespace Lumira {

void ContextMenuBuilder_NorvikAIO::BuildMenu()
{
    std::lock_guard lock(mutex_);
    SetBlockName(MenuBlockName);
    ContextMenuBuilder2::PublishEmptyMenu();
}

void ContextMenuBuilder_NorvikAIO::PublishEmptyMenu()
{
    std::lock_guard lock(mutex_);
    ContextMenuBuilder2::PublishEmptyMenu();
}

} // namespace Lumira
