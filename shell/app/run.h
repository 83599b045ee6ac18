#pragma once

namespace quenbry {

// Assembles the application and runs it on the calling (main) thread until it ends; answers the
// process's exit status. Fatal start-up failures exit with status 101.
int run();

}  // namespace quenbry
