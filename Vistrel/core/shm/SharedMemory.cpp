/*
 * Keeps a named mapping and its view together, unmapping the view before the mapping behind it
 * closes.
 */
#include "Vistrel/core/shm/SharedMemory.h"

namespace Lumira {

SharedMemory::SharedMemory(std::unique_ptr<Platform::FileMapping> mapping, Platform::MappedView view)
    : mapping_(std::move(mapping)), view_(std::move(view))
{
}

SharedMemory::~SharedMemory()
{
    view_.Unmap();
    mapping_.reset();
}

} // namespace Lumira
