/*
 * Holds one process-wide icon loader pointer in an atomic, so threads may install and read it
 * without a lock.
 */
#include "Platform/desktop/WindowIcons.h"

#include <atomic>

namespace Platform {

namespace {

constinit std::atomic<WindowIconLoader> installedLoader{nullptr};

} // namespace

void SetWindowIconLoader(WindowIconLoader loader) { installedLoader.store(loader); }

WindowIconLoader CurrentWindowIconLoader() { return installedLoader.load(); }

} // namespace Platform
