#pragma once
// One recorder's section of the wall file: where the recorder is and who logs in.

#include <string>

#include "wall/wall_file.h"
#include "wall/wall_sections.h"

namespace orvix::wall {

// The recorder of `section`, complaining of whatever is wrong or missing in it: address=,
// port= and id= are required, password-file= is optional (a relative path is taken from
// `wallFolder`, the wall file's folder, which may be empty for the current one), and a
// password= is refused because a password is never kept in a wall file.
WallRecorder ReadRecorderSection(const Section& section, const std::string& wallFolder, Complaints& complaints);

}  // namespace orvix::wall
