/*
 * Marks the scope with a thread-local flag; each object restores the value it found, so leaving an
 * inner scope keeps the outer one in force.
 */
#include "Platform/async/StayOnThisWorker.h"

#include "Platform/async/ThreadPool.h"

namespace Platform {

namespace {

thread_local bool inScope = false;

} // namespace

StayOnThisWorker::StayOnThisWorker() noexcept : outer_(inScope)
{
    inScope = true;
}

StayOnThisWorker::~StayOnThisWorker()
{
    inScope = outer_;
}

bool StayOnThisWorker::Applies() noexcept
{
    return inScope && ThreadPool::Instance().IsWorkerThread();
}

} // namespace Platform
