// A page's window commands with any arguments, in any order, on a dialog with
// or without its zoom helper, and the mouse moving a drag the page started:
// the input gives whether the helper is there and the user zoom, then steps,
// each a byte that names a command with its arguments up to a NUL, or a move
// of the cursor to two 32-bit coordinates. No sum on the dialog's edges may
// overflow or crash.
#include "Vistrel/ui/HtmlDlgZoomHelper.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzPageDialog.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MouseCapture.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kStepsPerInput = 64;
constexpr std::array<const char*, 8> kCommands{
    "this.set_pos",     "this.resize",          "this.center",          "this.adjust_pos",
    "this.tasktray_corner", "this.tasktray_update", "this.set_dragdrop_area", "this.dragmove",
};

Fuzz::PageDialogGui& Dialog()
{
    static Fuzz::PageDialogGui gui = Fuzz::MakePageDialog("FuzzWindowDialog");
    return gui;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    Fuzz::PageDialogGui& gui = Dialog();
    Fuzz::FuzzInput input(data, size);
    const bool zoomed = (input.Byte() & 1) != 0;
    const std::int32_t userZoom = 20 + static_cast<std::int32_t>(input.Byte()) * 380 / 255;
    {
        HtmlPresenter presenter;
        presenter.Attach(&gui);
        if (zoomed) {
            auto zoom = std::make_unique<HtmlDlgZoomHelper>(&gui);
            zoom->Init(gui.window);
            static_cast<void>(zoom->SetDpiZoom(0));
            zoom->SetZoom(userZoom);
            presenter.SetZoomHelper(std::move(zoom));
        }
        for (int i = 0; i < kStepsPerInput && !input.Empty(); ++i) {
            const std::uint8_t step = input.Byte();
            if (step % (kCommands.size() + 1) == kCommands.size()) {
                const auto x = static_cast<int>(input.UInt32());
                const auto y = static_cast<int>(input.UInt32());
                static_cast<void>(Platform::SetCursorPos(x, y));
                MSG move{};
                move.hwnd = gui.window;
                move.message = WM_MOUSEMOVE;
                static_cast<void>(presenter.PreTranslateMessage(move));
                continue;
            }
            const char* command = kCommands[step % (kCommands.size() + 1)];
            static_cast<void>(presenter.call(command, std::string(input.TextUntil('\0'))));
        }
    }
    // A drag the page started ends with its input.
    static_cast<void>(Platform::ReleaseCapture());
    Fuzz::ResetPageDialog(gui);
    return 0;
}
