#pragma once

namespace quenbry {

// Assembles the application and runs it on the calling (main) thread until the process ends.
// Fatal start-up failures exit with status 101.
void run();

}  // namespace quenbry
