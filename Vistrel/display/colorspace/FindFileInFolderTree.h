// The file search of the colour-space sources: depth first through a folder
// tree, matching any file whose lower-cased name contains the wanted name.
#pragma once

#include <string>

// The executable's folder, its last backslash kept ("C:\...\Norvik Vistrel\").
std::string ColorSpaceProgramFolder();

// Lower-cases `wanted` in place. A `found` that is already true answers true
// at once, `foundFolder` unchanged. On a match `foundFolder` is the folder
// that listed the file. Sub-folders whose name begins with "." and links are
// not entered; a folder that cannot be listed contributes nothing.
bool FindFileInFolderTree(bool& found, std::string& wanted, const std::string& folder, std::string& foundFolder);
