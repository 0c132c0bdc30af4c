// The file-open and file-save dialog (MFC's CFileDialog), scripted: nobody is
// there to choose a file, so each dialog is recorded (owner, flags, filter,
// initial name, answer) and answered at once with the next answer a test or
// the desktop driver's "pick" scripted: a path is chosen and OK pressed, none
// is Cancel; with nothing scripted the dialog is cancelled.
//
// A chosen path is selected first, which raises the file-name-change
// notification (OnFileNameChange) with the path current, as the user's click
// in the list would. Under OFN_FILEMUSTEXIST a path that names no existing
// file cannot be accepted: the dialog is cancelled, as the user would after
// the system's complaint.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

namespace Platform {

// Texts are UTF-8 Windows texts.
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, std::string_view defaultExtension = {}, std::string_view fileName = {},
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string_view filter = {},
                HWND parent = nullptr, DWORD size = 0, bool vistaStyle = true);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK or IDCANCEL.
    int DoModal();

    // The selected file: whole path, name with extension, name without it,
    // extension without its dot. Empty before a selection.
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;
    std::string GetFileTitle() const;
    std::string GetFileExt() const;

protected:
    // The selected file changed; the getters give the new one.
    virtual void OnFileNameChange() {}

private:
    bool open_;
    std::string defaultExtension_;
    std::string fileName_;
    DWORD flags_;
    std::string filter_;
    HWND parent_;
    bool vistaStyle_;
    std::string path_;
};

// The next dialog's answer, after those already scripted: a path (OK) or none (Cancel).
void ScriptFileDialogAnswer(std::optional<std::string> path);

struct ShownFileDialog {
    HWND owner = nullptr;
    bool open = true;
    std::string defaultExtension;
    std::string fileName; // the initial name
    DWORD flags = 0;
    std::string filter;
    bool vistaStyle = true;
    int answer = 0;
    std::string path; // chosen, when answered OK
};
// The newest dialogs, oldest first.
std::vector<ShownFileDialog> ShownFileDialogs();

} // namespace Platform
