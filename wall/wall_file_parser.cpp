/*
 * Parses a wall file's text in a fixed order. First the sections are cut out, and every section
 * but [wall] becomes a recorder in file order; its position there is the index that tiles refer
 * to. Clashing password variables are checked next, and only then is [wall] read, since its tiles=
 * names recorders. Complaints from every step go into one Complaints: any of them means errors and
 * no wall, and only a good wall gets its unused-recorder warnings. ReadWallFile only reads the
 * file into a string for ParseWallText.
 */
#include "wall/wall_file_parser.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "wall/password_sources.h"
#include "wall/recorder_section.h"
#include "wall/wall_sections.h"
#include "wall/wall_values.h"

namespace orvix::wall {
namespace {

constexpr std::string_view kWallSection = "wall";

// Two recorders whose names map to one password variable could never be given two passwords.
void ComplainOfSharedPasswordVariables(const std::vector<WallRecorder>& recorders, Complaints& complaints) {
  std::map<std::string, const WallRecorder*> byVariable;
  for (const WallRecorder& recorder : recorders) {
    const std::string variable = PasswordVariableName(recorder.name);
    // [back-door] and [back_door] both give ORVIX_PASSWORD_BACK_DOOR. The later section is the one
    // blamed, and the message names the first and its line.
    const auto [first, added] = byVariable.emplace(variable, &recorder);
    if (!added) {
      complaints.Add(recorder.line, "[" + recorder.name + "] and [" + first->second->name + "] of line " +
                                        std::to_string(first->second->line) + " share the password variable " +
                                        variable + "; rename one of them");
    }
  }
}

int FindRecorder(const std::vector<WallRecorder>& recorders, std::string_view name) {
  // Names match in any case. CutIntoSections refuses a second section of the same name in any
  // case, so at most one recorder matches.
  const std::string lower = LowerAscii(name);
  for (size_t i = 0; i < recorders.size(); ++i) {
    if (LowerAscii(recorders[i].name) == lower) return static_cast<int>(i);
  }
  return -1;
}

void ReadTiles(const Section& section, WallFile& wall, Complaints& complaints) {
  const IniLine* tiles = section.Find("tiles");
  if (tiles == nullptr) {
    complaints.Add(section.line, "[" + section.name + "] has no tiles= (the cameras shown, as recorder:channel)");
    return;
  }
  std::vector<TileItem> items;
  std::string error;
  // A list that does not parse gives one complaint and no tiles at all.
  if (!ParseTileList(tiles->value, items, error)) {
    complaints.Add(tiles->number, error);
    return;
  }
  for (const TileItem& item : items) {
    const int recorder = FindRecorder(wall.recorders, item.recorder);
    // An unknown recorder is a complaint for that item alone. The other items are still read, so
    // every bad name is reported.
    if (recorder < 0) {
      complaints.Add(tiles->number, "tiles= names recorder \"" + item.recorder + "\", which has no section");
    } else {
      wall.tiles.push_back({recorder, item.channel});
    }
  }
}

void ReadWallSection(const Section& section, WallFile& wall, Complaints& complaints) {
  ComplainOfUnknownKeys(section, {"layout", "tiles", "tour"}, complaints);
  std::string error;
  if (const IniLine* layout = section.Find("layout")) {
    if (!ParseLayout(layout->value, wall.layoutSide, error)) complaints.Add(layout->number, error);
  }
  if (const IniLine* tour = section.Find("tour")) {
    if (!ParseTour(tour->value, wall.tourSeconds, error)) complaints.Add(tour->number, error);
  }
  ReadTiles(section, wall, complaints);
}

void WarnOfUnusedRecorders(WallFile& wall) {
  std::vector<bool> used(wall.recorders.size(), false);
  // This is only called on a wall with no complaints, whose tiles all hold indexes that
  // FindRecorder returned, so the index is in range.
  for (const WallTile& tile : wall.tiles) used[static_cast<size_t>(tile.recorder)] = true;
  Complaints unused(wall.path);
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) unused.Add(wall.recorders[i].line, "recorder [" + wall.recorders[i].name + "] is used by no tile");
  }
  wall.warnings = unused.InLineOrder();
}

}  // namespace

WallFileResult ParseWallText(std::string_view text, const std::string& path) {
  Complaints complaints(path);
  const std::vector<Section> sections = CutIntoSections(ReadIniLines(text), complaints);
  WallFile wall;
  wall.path = path;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const Section* wallSection = nullptr;
  for (const Section& section : sections) {
    // [WALL] or [Wall] is also the wall section. There can be only one, because repeated sections
    // were refused when the sections were cut.
    if (LowerAscii(section.name) == kWallSection) {
      wallSection = &section;
    } else {
      wall.recorders.push_back(ReadRecorderSection(section, folder, complaints));
    }
  }
  ComplainOfSharedPasswordVariables(wall.recorders, complaints);
  if (wallSection == nullptr) {
    complaints.Add(0, "no [wall] section (it lists the tiles shown)");
  } else {
    ReadWallSection(*wallSection, wall, complaints);
  }
  WallFileResult result;
  if (!complaints.empty()) {
    result.errors = complaints.InLineOrder();
    return result;
  }
  WarnOfUnusedRecorders(wall);
  result.wall = std::move(wall);
  return result;
}

WallFileResult ReadWallFile(const std::string& path) {
  const auto unreadable = [&path](const std::string& reason) {
    WallFileResult result;
    result.errors.push_back(path + ": cannot be read: " + reason);
    return result;
  };
  std::error_code folderCheck;
  // The error_code form returns false instead of throwing when the path cannot be checked, and the
  // open below then reports the failure.
  if (std::filesystem::is_directory(path, folderCheck)) return unreadable("it is a folder");
  std::ifstream file(path, std::ios::binary);
  if (!file) return unreadable(std::strerror(errno));
  std::ostringstream text;
  text << file.rdbuf();  // an empty file leaves `text` failed and empty, which is no error here
  if (file.bad()) return unreadable("reading stopped half-way");
  return ParseWallText(text.str(), path);
}

}  // namespace orvix::wall
