#pragma once
// Reads a wall file (docs/wall-file.md): a [wall] section with the tiles, the layout and the
// tour, and one section per recorder. Every problem found is told, in line order, as
// "FILE:LINE: what is wrong"; a file with any of them gives no wall, so a typo never shows a
// wall other than the one meant. A recorder no tile uses is only a warning.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wall/wall_file.h"

namespace orvix::wall {

struct WallFileResult {
  std::optional<WallFile> wall;     // set when the file is good
  std::vector<std::string> errors;  // otherwise every problem, in line order
  bool ok() const { return wall.has_value(); }
};

// The wall written in `text`; `path` names the file in messages, and its folder is where a
// relative password-file= is found.
WallFileResult ParseWallText(std::string_view text, const std::string& path);

// The wall in the file at `path`; "FILE: cannot be read: reason" when it cannot be read.
WallFileResult ReadWallFile(const std::string& path);

}  // namespace orvix::wall
