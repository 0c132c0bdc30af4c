/*
 * Shows a first loading text at once and, when CommonViewModel's flag allows it, starts a timer
 * whose first tick puts the second text in its place.
 */
#include "Norvik.AmporaClient/ViewModel/LoadingBarDialogViewModel.h"

#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"

namespace Norvik::AmporaClient::ViewModel {

LoadingBarDialogViewModel::LoadingBarDialogViewModel()
{
    LoadingText(Helpers::ResourceHandler::Instance().ResourceText("txtLoading"));
    if (!CommonViewModel::LoadingBarActivatedOnlyFirstTextVisible) {
        _dispatcherTimer = std::make_unique<Platform::DispatcherTimer>();
        _dispatcherTimer->Interval(SecondTextDelay);
        tick_ = _dispatcherTimer->Tick.Add([this](Platform::DispatcherTimer&) { dispatcherTimer_Tick(); });
        _dispatcherTimer->Start();
    }
}

void LoadingBarDialogViewModel::dispatcherTimer_Tick()
{
    LoadingText(Helpers::ResourceHandler::Instance().ResourceText("txt_LoadingString"));
    // The timer would go on ticking at each interval, so stopping it here makes the change happen
    // once.
    _dispatcherTimer->Stop();
}

} // namespace Norvik::AmporaClient::ViewModel
