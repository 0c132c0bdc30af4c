// A page's drop commands and a drag over its window: the input gives the
// user zoom and the window's logical size (so the drop area is scaled by any
// factor), the "set_dragdrop_area" and "hook_dragdrop_handler" texts, the
// drag's point, and the dragged items' parsing names, one a line. Nothing may
// crash, and a drop never delivers an entry that is neither a program path
// nor a packaged application.
#include "Vistrel/appsync/AppSyncDropHandler.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzPageDialog.h"

#include "Platform/desktop/ShellItems.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/htmlhost/DragDrop.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

Fuzz::PageDialogGui& Dialog()
{
    static Fuzz::PageDialogGui gui = [] {
        Fuzz::PageDialogGui made = Fuzz::MakePageDialog("FuzzDropDialog");
        Platform::InstallShell32Module();
        Platform::RegisterShellApplication("Vendor.Product_pub123!App");
        const HWND browser = Platform::CreateWindowEx(0, "FuzzDropDialog", "", WS_CHILD, 0, 0, 400, 300,
                                                      made.window, nullptr, nullptr, nullptr);
        static_cast<void>(Platform::CreateWindowEx(0, "FuzzDropDialog", "", WS_CHILD, 0, 0, 400, 300, browser,
                                                   nullptr, nullptr, nullptr));
        return made;
    }();
    return gui;
}

void CheckDrop(const std::vector<std::u16string>& entries, const std::map<std::u16string, HICON>&)
{
    for (const std::u16string& entry : entries) {
        const bool program = entry.size() >= 4 && entry.substr(entry.size() - 4) == u".exe";
        if (!program && entry.find(u'!') == std::u16string::npos) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    Fuzz::PageDialogGui& gui = Dialog();
    SetAppSyncDropHandler(&CheckDrop);
    Fuzz::FuzzInput input(data, size);
    const std::int32_t userZoom = 20 + static_cast<std::int32_t>(input.Byte()) * 380 / 255;
    const int width = 1 + static_cast<int>(input.UInt32() % 4000);
    const int height = 1 + static_cast<int>(input.UInt32() % 4000);
    const auto x = static_cast<LONG>(input.UInt32());
    const auto y = static_cast<LONG>(input.UInt32());
    const std::string area(input.TextUntil('\0'));
    const std::string hook(input.TextUntil('\0'));

    HtmlPresenter presenter;
    presenter.Attach(&gui);
    auto zoom = std::make_unique<HtmlDlgZoomHelper>(&gui);
    zoom->Init(gui.window);
    static_cast<void>(zoom->SetDpiZoom(0));
    zoom->SetZoom(userZoom);
    static_cast<void>(zoom->SetWindowPos(nullptr, 100, 100, width, height, SWP_NOZORDER));
    presenter.SetZoomHelper(std::move(zoom));
    static_cast<void>(presenter.call("this.hook_dragdrop_handler", hook));
    static_cast<void>(presenter.call("this.set_dragdrop_area", area));

    Platform::DataObject dragged;
    while (!input.Empty()) {
        dragged.items.push_back({"Item", Platform::ItemIdList{std::string(input.TextUntil('\n'))}});
    }
    if (const HWND target = presenter.GetDragDropHelper()->GetWindow()) {
        static_cast<void>(Platform::RunTestDrag(target, &dragged, {POINT{x, y}, POINT{x, y}}));
    }
    Fuzz::ResetPageDialog(gui);
    return 0;
}
