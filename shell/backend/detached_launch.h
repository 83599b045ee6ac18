#pragma once
// Starting a long-lived child that the shell never waits for.
#include <sys/types.h>

#include <string>
#include <system_error>
#include <variant>

namespace quenbry {

// Runs `program argument` (the program path taken as is, no search path) with standard output
// and standard error on the null device; standard input, environment and working directory are
// inherited, other descriptors are not. Returns the child's pid, or the error the system
// refused the start with (exec failures included).
std::variant<pid_t, std::error_code> launch_detached(const std::string& program,
                                                     const std::string& argument);

}  // namespace quenbry
