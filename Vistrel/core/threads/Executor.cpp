/*
 * Keeps the process-wide executor pointer in an atomic, without owning the object.
 */
#include "Vistrel/core/threads/IExecute.h"

#include <atomic>

namespace Lumira {

namespace {

std::atomic<IExecute*> g_executor{nullptr};

} // namespace

IExecute* GetExecutor() { return g_executor.load(); }

void SetExecutor(IExecute* executor) { g_executor.store(executor); }

// Compare and clear are one atomic step, so an executor set meanwhile is not wiped.
void ClearExecutor(IExecute* executor) { g_executor.compare_exchange_strong(executor, nullptr); }

} // namespace Lumira
