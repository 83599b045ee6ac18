#pragma once
// Starting the backend as a child that never outlives the shell.
#include <sys/types.h>

#include <string>

#include "native/result.h"

namespace quenbry {

// Runs `program argument` (the program path taken as is, no search path) with standard output
// and standard error on the null device; standard input, environment and working directory are
// inherited, other descriptors are not. The child is killed when the shell ends, however it
// ends (a parent-death signal). Returns the child's pid, or the error the system refused the
// start with (exec failures included). The caller reaps the child.
support::Result<pid_t> launch_child(const std::string& program, const std::string& argument);

// Sends the child SIGKILL (a stopped child dies of it too) and does not wait; an error, such as
// a child that already ended, is ignored.
void kill_child(pid_t pid);

}  // namespace quenbry
