#pragma once
// The first half of an atomic file write: the whole text in a synced temporary beside its
// target. The caller decides how it takes the target's place (rename over, or link only if absent).
#include <sys/types.h>

#include <string>

#include "native/result.h"

namespace quenbry {

// Creates the target's folder (0700) when missing. `temporary_template` ends in "XXXXXX".
// Answers the temporary's path; errors name the folder or `target`.
support::Result<std::string> write_synced_temporary(const std::string& target, std::string temporary_template,
                                                    const std::string& text, mode_t mode);

}  // namespace quenbry
