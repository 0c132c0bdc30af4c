/*
 * Creates the shared event on first use and can put the shared state back to its start.
 */
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"

#include "Platform/core/ProcessReset.h"

namespace Norvik::AmporaClient::ViewModel {

Platform::Event& CommonViewModel::manualResetEvent()
{
    static Platform::Event event(true, false);
    // The comma expression yields true, so this static's initialisation registers the reset
    // exactly once.
    static const bool registered = (Platform::RegisterProcessReset([] { ResetForTest(); }), true);
    static_cast<void>(registered);
    return event;
}

void CommonViewModel::ResetForTest()
{
    LoadingBarActivatedOnlyFirstTextVisible = false;
    manualResetEvent().Reset();
}

} // namespace Norvik::AmporaClient::ViewModel
