/*
 * Tests file dialogs that take their answers from a script instead of a user, and the lookup of
 * special folders. ScriptFileDialogAnswer queues answers, each DoModal uses up the next one, and
 * ShownFileDialogs keeps a record of the dialogs run. Files the dialogs should find are made
 * beforehand with Touch.
 */
#include "Platform/desktop/FileDialogs.h"
#include "Platform/desktop/ShellFolders.h"

#include "DesktopTestSupport.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

using namespace DesktopTests;

class FileDialogsTest : public DesktopTest {
protected:
    // Makes a small file at a Windows path, along with its parent folders, under the host path it
    // maps to. A failed ASSERT leaves only this helper, and the calling test runs on.
    static void Touch(const std::string& windowsPath)
    {
        const auto mapped = MapWindowsPath(windowsPath);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(CreateDirectoryChain(mapped->parent_path()));
        ASSERT_TRUE(WriteFileAtomic(*mapped, "x"));
    }
};

// Keeps what the notification saw.
class WatchedDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    std::vector<std::string> seen;

protected:
    void OnFileNameChange() override
    {
        // A bar cannot occur in a Windows file name, so it separates the four parts without doubt.
        seen.push_back(GetPathName() + "|" + GetFileName() + "|" + GetFileTitle() + "|" + GetFileExt());
    }
};

TEST_F(FileDialogsTest, ScriptedAnswersComeInOrderAndNothingScriptedCancels)
{
    Touch("C:\\Apps\\Tool.Setup.exe");
    Touch("C:\\Apps\\readme");
    ScriptFileDialogAnswer("C:\\Apps\\Tool.Setup.exe");
    ScriptFileDialogAnswer(std::nullopt);
    ScriptFileDialogAnswer("C:\\Apps\\Missing.exe");
    ScriptFileDialogAnswer("C:\\Apps"); // a folder is no file
    ScriptFileDialogAnswer("C:\\Apps\\readme");

    struct Case {
        DWORD flags;
        int answer;
        std::vector<std::string> seen;
    };
    // One row for each DoModal, in the order of the script. The missing file and the folder cancel
    // under OFN_FILEMUSTEXIST, and each still uses up its answer. Cancelled dialogs send no name
    // change, so their list is empty. The title ends at the last dot: "Tool.Setup.exe" gives
    // "Tool.Setup" and "exe", while "readme" has an empty extension.
    const Case cases[] = {
        {OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, IDOK, {"C:\\Apps\\Tool.Setup.exe|Tool.Setup.exe|Tool.Setup|exe"}},
        {OFN_FILEMUSTEXIST, IDCANCEL, {}},
        {OFN_FILEMUSTEXIST, IDCANCEL, {}},
        {OFN_FILEMUSTEXIST, IDCANCEL, {}},
        {0, IDOK, {"C:\\Apps\\readme|readme|readme|"}},
        {0, IDCANCEL, {}}, // nothing scripted is left
    };
    for (const Case& c : cases) {
        WatchedDialog dialog(true, "", "C:\\Program Files\\*.exe", c.flags, "Programs |*.exe||");
        EXPECT_EQ(dialog.DoModal(), c.answer) << std::hex << c.flags;
        EXPECT_EQ(dialog.seen, c.seen);
    }
    const auto shown = ShownFileDialogs();
    // Cancelled dialogs are recorded as well, with an empty path.
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_TRUE(shown[0].open);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].fileName, "C:\\Program Files\\*.exe");
    EXPECT_EQ(shown[0].filter, "Programs |*.exe||");
    // OFN_FILEMUSTEXIST (0x1000) plus OFN_HIDEREADONLY (0x4).
    EXPECT_EQ(shown[0].flags, 0x1004u);
    EXPECT_TRUE(shown[0].vistaStyle);
    EXPECT_EQ(shown[0].path, "C:\\Apps\\Tool.Setup.exe");
    EXPECT_EQ(shown[1].answer, IDCANCEL);
    EXPECT_EQ(shown[1].path, "");
}

TEST_F(FileDialogsTest, TheProcessResetForgetsScriptAndDialogs)
{
    Touch("C:\\Apps\\Tool.exe");
    ScriptFileDialogAnswer("C:\\Apps\\Tool.exe");
    CFileDialog(true).DoModal();
    // The first answer was used up by the dialog above; this one is still waiting when the reset
    // comes, so the IDCANCEL below shows that the script was emptied.
    ScriptFileDialogAnswer("C:\\Apps\\Tool.exe");
    ResetProcessState();
    EXPECT_TRUE(ShownFileDialogs().empty());
    CFileDialog dialog(true);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}

TEST_F(FileDialogsTest, SpecialFoldersExistOrAreMadeWhenAskedTo)
{
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, CSIDL_PROGRAM_FILES, false), std::nullopt) << "no such folder yet";
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, CSIDL_PROGRAM_FILES, true), "C:\\Program Files");
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, CSIDL_PROGRAM_FILES, false), "C:\\Program Files");
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, 0x7F, true), std::nullopt) << "a number the shell does not know";
    // Touch creates Windows as a plain file, which blocks making the folder of that name.
    Touch("C:\\Windows");
    EXPECT_EQ(SHGetSpecialFolderPathW(nullptr, CSIDL_WINDOWS, true), std::nullopt) << "a file is in the way";
}

} // namespace
} // namespace Platform
