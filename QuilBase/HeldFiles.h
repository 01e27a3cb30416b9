// Temporary files held under an exclusive flock while they are written, and the clearing of the
// ones a process that ended without removing them left: a file that matches and that nobody
// holds.
#pragma once

#include <functional>
#include <string>

namespace quilbase {

// Creates a file from pattern (ending in "XXXXXX", as mkstemp), exclusively, and locks it: its
// descriptor, or -1 with errno set. name receives the file's name.
int CreateHeldFile(const std::string& pattern, std::string& name);
// Removes from folder each regular file whose name matches and that no one holds.
void RemoveUnheldFiles(const std::string& folder, const std::function<bool(const std::string& name)>& matches);

} // namespace quilbase
