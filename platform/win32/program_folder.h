// The folder the running program is taken to lie in (test side).
#pragma once

#include <string>

namespace headless {

// As an installed program lies in its own folder: GetModuleFileNameA(null)
// answers the running program's file name inside `folder`. Empty (also
// after ResetWin32): where it really lies (/proc/self/exe).
void SetProgramFolder(const std::string& folder);
const std::string& ProgramFolder();

}  // namespace headless
