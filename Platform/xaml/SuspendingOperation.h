// One suspension of the application: the process's lifecycle operation
// (AppLifecycle.h), which waits until every deferral a Suspending handler
// took is completed. The application object's handlers and the process-wide
// ones share it.
#pragma once

#include "Platform/winrt/AppLifecycle.h"

#include <memory>

namespace Platform::Xaml {

using Platform::SuspendingDeferral;
using Platform::SuspendingOperation;

struct SuspendingEventArgs {
    std::shared_ptr<Xaml::SuspendingOperation> SuspendingOperation;
};

} // namespace Platform::Xaml
