#pragma once
// The hash of the embedded table's lookup: the generator searches a seed under which every path
// has a slot of its own, and the generated lookup hashes with that seed. One definition for both.
#include <cstdint>
#include <string_view>

namespace quenbry {

// FNV-1a with a seed, then mixed: FNV's low bits depend only on the seed's low bits, and the
// slot is taken from the low bits.
constexpr std::uint32_t path_hash(std::uint32_t seed, std::string_view path) {
  std::uint32_t h = 2166136261u ^ seed;
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  return h ^ (h >> 16);
}

}  // namespace quenbry
