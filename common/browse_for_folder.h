#pragma once
// QVZ_FilePathInput.BrowseForFolder: lets the user pick a folder (or, on request, a file) in the
// folder dialog of the UI services. An empty result means that the user cancelled or chose nothing
// usable; callers then leave their box as it was.
//
// The start and root folders are texts as the callers pass them: a text that is not empty and not
// a number is a path; a number names one of the desktop's special folders, which have no counterpart
// here, so a number (or an empty text) gives no start folder or no root. A root that is a path keeps
// the choice inside it: a folder chosen outside the root gives an empty result.

#include <string>

namespace strovia::controls {
class Window;
}

namespace QVZ_FilePathInput {

// `owner`: the calling window (the dialog is modal to the active window); `title`: the text above
// the tree; `includeFiles`: files are listed and can be chosen too. Returns the chosen path or "".
// Failures are written to the error log and give "".
std::string BrowseForFolder(const strovia::controls::Window* owner, const std::string& title,
                            const std::string& startFolder = {}, const std::string& rootFolder = {},
                            bool includeFiles = false);

}  // namespace QVZ_FilePathInput
