// A frame's saved navigation state, a file of the application's that may be
// damaged: a state that reads must give back the same text from another
// frame; one that does not must be refused as invalid and change nothing.
#include "Platform/xaml/Frame.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <stdexcept>

namespace {

using namespace Platform::Xaml;

class EmptyPage : public Page {};

std::shared_ptr<Frame> MakeFrame()
{
    auto frame = std::make_shared<Frame>();
    frame->RegisterPageType(PageType::Of<EmptyPage>("Norvik.AmporaClient.HamHomePage"));
    frame->RegisterPageType(PageType::Of<EmptyPage>("Norvik.AmporaClient.HelpPage"));
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::string_view state = input.Rest();
    auto frame = MakeFrame();
    if (!frame->Navigate(PageType::Of<EmptyPage>("Norvik.AmporaClient.HelpPage")))
        std::abort();
    const std::string before = frame->GetNavigationState();
    try {
        frame->SetNavigationState(state);
    } catch (const std::invalid_argument&) {
        if (frame->GetNavigationState() != before)
            std::abort();
        return 0;
    }
    const std::string written = frame->GetNavigationState();
    auto again = MakeFrame();
    again->SetNavigationState(written);
    if (again->GetNavigationState() != written)
        std::abort();
    return 0;
}
