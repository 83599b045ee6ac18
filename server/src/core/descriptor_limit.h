#pragma once
// Every connection costs a descriptor. Desktop sessions start processes with a
// soft limit (often 1,024) far below the hard one; the service raises its own
// and keeps connections below it, so that running out never stops it.
#include <cstddef>

namespace sorvane {

// Raises the soft limit on open descriptors to the hard one; answers the soft
// limit now in force.
std::size_t raise_descriptor_limit();

// How many connections to hold at most under a descriptor limit, leaving room
// for the log, watched files, collectors' requests and the listener itself.
std::size_t connection_cap(std::size_t descriptor_limit);

}  // namespace sorvane
