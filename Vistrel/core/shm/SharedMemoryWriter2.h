// The writer variant the context-menu builder uses; it adds nothing here.
#pragma once

#include "Vistrel/core/shm/SharedMemoryWriter.h"

namespace Lumira {

class SharedMemoryWriter2 : public SharedMemoryWriter {};

} // namespace Lumira
