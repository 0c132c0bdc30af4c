// The application's shared page signals: the loading dialog's requests
// (LoadingBarActivated opens one on the home page, LoadingBarDeactivated hides
// every open one), the flag that keeps a new dialog on its first text, and the
// manual-reset event the home page sets once its consent step is over or not
// needed (the battery readings wait on it). Apart from the client library's
// view model of the same name.
#pragma once

#include "Norvik.AmporaClient/Helpers/PageSignal.h"
#include "Platform/async/Event.h"

#include <atomic>

namespace Norvik::AmporaClient::ViewModel {

class CommonViewModel {
public:
    CommonViewModel() = default;

    static inline Helpers::PageSignal LoadingBarActivated;
    static inline Helpers::PageSignal LoadingBarDeactivated;
    // Set just before raising LoadingBarActivated: true keeps the dialog on "txtLoading".
    static inline std::atomic<bool> LoadingBarActivatedOnlyFirstTextVisible{false};
    // Never reset by the application: once set, later readings do not wait.
    static Platform::Event& manualResetEvent();

    // The flag false and the event unsignalled again (process reset).
    static void ResetForTest();
};

} // namespace Norvik::AmporaClient::ViewModel
