#pragma once
#include <string>

namespace quenbry {

// Metadata readable, following links: a directory counts, a dangling link does not.
bool path_exists(const std::string& path);

}  // namespace quenbry
