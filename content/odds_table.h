// The odds table as the game program prints it for --odds, apart from the content's types, so that the
// program's main file does not rebuild when they change.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace content {

// Prints the table for every case of the content in assetsDir. Returns 0, or 1 when the content
// does not load or fails its check (the messages are printed instead), or 2 for rolls below 1.
int RunOdds(const std::string& assetsDir, int rolls, std::uint64_t seed, std::ostream& out);

} // namespace content
