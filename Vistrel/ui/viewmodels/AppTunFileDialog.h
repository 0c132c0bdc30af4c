// The presets page's program picker: the file-open dialog, keeping the file
// the user last selected (path, title, extension) as the selection changes.
#pragma once

#include "Platform/desktop/FileDialogs.h"

#include <string>

namespace Lumira {

class CAppTunFileDialog : public Platform::CFileDialog {
public:
    using Platform::CFileDialog::CFileDialog;

    const std::string& SelectedPath() const { return path_; }
    const std::string& SelectedTitle() const { return title_; }
    const std::string& SelectedExtension() const { return extension_; }

protected:
    void OnFileNameChange() override
    {
        path_ = GetPathName();
        title_ = GetFileTitle();
        extension_ = GetFileExt();
    }

private:
    std::string path_;
    std::string title_;
    std::string extension_;
};

} // namespace Lumira
