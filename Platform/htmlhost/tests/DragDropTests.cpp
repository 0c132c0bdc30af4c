/*
 * Checks the registration of drop targets on windows, the test drag loop that calls them, and the
 * shell item function exported by Shell32. The fixture makes a bare window and a target that notes
 * each drag call, but registers nothing itself. A test that needs the target registers it and
 * revokes it before the fixture destroys the window.
 */
#include "Platform/htmlhost/DragDrop.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform {
namespace {

// Answers `effect` on every DragOver and records the calls.
class RecordingTarget final : public IDropTarget {
public:
    HRESULT QueryInterface(const GUID&, void** object) noexcept override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() noexcept override { return ++references; }
    // Reaching zero deletes nothing, as the target is a member of the fixture; the tests only read
    // the count.
    ULONG Release() noexcept override { return --references; }
    HRESULT DragEnter(const DataObject*, DWORD, POINTL, DWORD*) override
    {
        calls.push_back("enter");
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* out) override
    {
        // Only x is noted, so the point {2, 2} shows up as "over 2".
        calls.push_back("over " + std::to_string(point.x));
        *out = effect;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(const DataObject*, DWORD, POINTL, DWORD*) override
    {
        calls.push_back("drop");
        return S_OK;
    }

    DWORD effect = DROPEFFECT_LINK;
    ULONG references = 0;
    std::vector<std::string> calls;
};

class DragDropTest : public Testing::PlatformTest {
protected:
    DragDropTest()
    {
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &DefWindowProc;
        windowClass.lpszClassName = "DropTestWindow";
        static_cast<void>(RegisterClassEx(windowClass));
        window = CreateWindowEx(0, "DropTestWindow", "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    ~DragDropTest() override { DestroyWindow(window); }

    HWND window = nullptr;
    RecordingTarget target;
};

TEST_F(DragDropTest, ARegistrationHoldsOneReferenceUntilRevokedAndASecondOneIsRefused)
{
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    EXPECT_EQ(target.references, 1U);
    EXPECT_EQ(RegisterDragDrop(window, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisteredDropTarget(window), &target);
    EXPECT_EQ(RevokeDragDrop(window), S_OK);
    // One revoke brings the count back to 0, so the refused second registration kept no reference
    // either.
    EXPECT_EQ(target.references, 0U);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RegisterDragDrop(nullptr, &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(window, nullptr), E_INVALIDARG);
}

TEST_F(DragDropTest, AFailureKnobFailsOnlyTheNextRegistrations)
{
    // The count of 1 is used up by the first registration, and the second goes through with the
    // same arguments.
    FailRegisterDragDropForTest(1);
    EXPECT_EQ(RegisterDragDrop(window, &target), E_OUTOFMEMORY);
    EXPECT_EQ(RegisterDragDrop(window, &target), S_OK);
    static_cast<void>(RevokeDragDrop(window));
}

TEST_F(DragDropTest, TheLoopDropsOnlyAfterADragOverWithAnEffect)
{
    ASSERT_EQ(RegisterDragDrop(window, &target), S_OK);
    const DataObject data;
    const DragOutcome linked = RunTestDrag(window, &data, {{1, 1}, {2, 2}});
    EXPECT_TRUE(linked.dropped);
    EXPECT_EQ(linked.lastEffect, DROPEFFECT_LINK);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over 1", "over 2", "drop"}));

    // The earlier calls are cleared so that the next list holds one drag alone. With no effect
    // shown at {3, 3}, the loop ends in a leave instead of a drop.
    target.calls.clear();
    target.effect = DROPEFFECT_NONE;
    EXPECT_FALSE(RunTestDrag(window, &data, {{3, 3}}).dropped);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over 3", "leave"}));
    static_cast<void>(RevokeDragDrop(window));
    // `reached` tells a window without a target from a target that refuses, which `dropped` alone
    // cannot do.
    EXPECT_FALSE(RunTestDrag(window, &data, {{3, 3}}).reached);
}

TEST_F(DragDropTest, ShellItemsComeFromDataThatCarriesThemThroughShell32)
{
    InstallShell32Module();
    const HMODULE shell32 = LoadLibrary("Shell32.dll", LoadScope::SystemFolder);
    ASSERT_NE(shell32, nullptr);
    // The function is looked up by name, so the type in this cast has to match the exported
    // signature.
    const auto create = reinterpret_cast<SHCreateShellItemArrayFromDataObjectFunction>(
        GetProcAddress(shell32, "SHCreateShellItemArrayFromDataObject"));
    ASSERT_NE(create, nullptr);
    DataObject data;
    data.items.push_back({"x", ItemIdList{"C:\\x.exe"}});
    ShellItemArray items;
    EXPECT_EQ(create(&data, &items), S_OK);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].item.parsingName, "C:\\x.exe");
    // The item stays in the list, so the flag alone makes the call fail.
    data.hasShellItems = false;
    EXPECT_EQ(create(&data, &items), E_INVALIDARG);
    EXPECT_EQ(create(nullptr, &items), E_INVALIDARG);
    // The successful call had left one item here; a failed call must not leave it behind.
    EXPECT_TRUE(items.empty());
}

} // namespace
} // namespace Platform
