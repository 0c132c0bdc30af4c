// How a thread runs a job for a caller and hands back its result: at once when
// the caller is on the thread, else posted and waited for.
#pragma once

#include "Vistrel/core/threads/ILumiraThread.h"

namespace Lumira {

// Throws ExecuteRefused ("bad exception") when the thread takes no posts.
JobResult ExecuteAndWait(ILumiraThread& thread, const Delegate& job);

} // namespace Lumira
