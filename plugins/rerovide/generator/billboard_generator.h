// The panel's billboard generator: the outside program started once for
// every tree mesh, each run waited for before the next.
#pragma once

#include <functional>
#include <string>

namespace Rerovide {

// One run of the generator `program` for a mesh, waited for; a failure is
// told in a message box. False when it could not be started or watched.
bool RunBillboardGenerator(const std::string& program, const char* meshPath);

// Runs it for every tree type's mesh (one run for a mesh equal to the one
// before it) under the editor's data path, as one long operation.
// `program` is asked before each run (the panel reads its path box then).
void GenerateBillboards(const std::function<std::string()>& program);

}  // namespace Rerovide
