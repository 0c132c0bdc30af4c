// The loading dialog's text: "txtLoading", and three seconds later (on the
// UI thread's timer) "txt_LoadingString" once, unless the page asked to keep
// the first text. Made on the UI thread; its timer goes with it.
#pragma once

#include "Platform/async/DispatcherTimer.h"
#include "Platform/xaml/ObservableObject.h"

#include <memory>
#include <string>

namespace Norvik::AmporaClient::ViewModel {

class LoadingBarDialogViewModel : public Platform::Xaml::ObservableObject {
public:
    static constexpr Platform::Milliseconds SecondTextDelay{3000};

    LoadingBarDialogViewModel();

    NORVIK_NOTIFYING_PROPERTY(std::string, LoadingText)

    bool TimerRunning() const { return _dispatcherTimer && _dispatcherTimer->IsEnabled(); }

private:
    void dispatcherTimer_Tick();

    // None when the text stays the first one.
    std::unique_ptr<Platform::DispatcherTimer> _dispatcherTimer;
    // After the timer, so it is removed first.
    Platform::EventToken tick_;
};

} // namespace Norvik::AmporaClient::ViewModel
