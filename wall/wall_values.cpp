/*
 * Parses the values of single wall-file keys: the layout side, tour seconds, a port and the tiles
 * list. Each parser returns false and fills `error` with a message that quotes the offending text.
 * ParseTileList splits its value on commas and hands each trimmed item to ParseTileItem, which
 * uses ParseCount for the channel number.
 */
#include "wall/wall_values.h"

#include "wall/ini_reader.h"
#include "wall/wall_file.h"

namespace orvix::wall {
namespace {

// A whole number written with digits alone (no sign, no spaces inside), up to `most`.
bool ParseCount(std::string_view text, long most, long& number) {
  // At most nine digits, so std::stol can never overflow a long or throw. A sign, an inner space
  // or empty text is refused before any conversion: "007" gives 7, while "-1" and "" fail.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  number = std::stol(std::string(text));
  return number <= most;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

bool ParseTileItem(std::string_view item, TileItem& tile, std::string& error) {
  const size_t colon = item.find(':');
  if (colon == std::string_view::npos) {
    error = "bad tile " + Quoted(item) + ": use recorder:channel or recorder:all";
    return false;
  }
  tile.recorder = TrimSpaces(item.substr(0, colon));
  const std::string_view channel = TrimSpaces(item.substr(colon + 1));
  if (tile.recorder.empty()) {
    error = "bad tile " + Quoted(item) + ": no recorder before ':'";
    return false;
  }
  // "ALL", "All" and "all" all select every channel. This test runs before ParseCount, so the word
  // never reaches the number parser.
  if (LowerAscii(channel) == "all") {
    tile.channel = kAllChannels;
    return true;
  }
  long number = 0;
  // ParseCount accepts 0, so the lower bound 1 is checked here. An empty channel, as in "a:",
  // fails with this message too.
  if (!ParseCount(channel, kMaxChannel, number) || number < 1) {
    error = "bad channel " + Quoted(channel) + " in " + Quoted(item) + ": use 1.." + std::to_string(kMaxChannel) +
            " or all";
    return false;
  }
  tile.channel = static_cast<int>(number);
  return true;
}

}  // namespace

bool ParseLayout(std::string_view value, int& side, std::string& error) {
  if (value.empty()) {
    side = kLayoutByTileCount;
    return true;
  }
  // Needs exactly three characters with the same digit on both sides of x or X. "3x3" and "3X3"
  // give 3, "2x3" fails the shape test, and "5x5" and "0x0" fail the range test.
  const bool shaped = value.size() == 3 && (value[1] == 'x' || value[1] == 'X') && value[0] == value[2];
  if (!shaped || value[0] < '1' || value[0] > '4') {
    error = "bad layout " + Quoted(value) + ": use 1x1, 2x2, 3x3 or 4x4, or leave it out";
    return false;
  }
  side = value[0] - '0';
  return true;
}

bool ParseTour(std::string_view value, int& seconds, std::string& error) {
  if (value.empty()) {
    seconds = 0;
    return true;
  }
  long number = 0;
  if (!ParseCount(value, kMaxTourSeconds, number)) {
    error = "bad tour " + Quoted(value) + ": seconds per page, 0.." + std::to_string(kMaxTourSeconds) +
            " (0: no tour)";
    return false;
  }
  seconds = static_cast<int>(number);
  return true;
}

bool ParsePort(std::string_view value, uint16_t& port, std::string& error) {
  long number = 0;
  // ParseCount caps the number at 65535, so the cast to uint16_t keeps every bit; 0 is refused
  // separately.
  if (!ParseCount(value, 65535, number) || number < 1) {
    error = "bad port " + Quoted(value) + ": use 1..65535";
    return false;
  }
  port = static_cast<uint16_t>(number);
  return true;
}

bool ParseTileList(std::string_view value, std::vector<TileItem>& items, std::string& error) {
  items.clear();
  if (value.empty()) {
    error = "tiles= names no tile";
    return false;
  }
  int position = 0;
  while (true) {
    // Each pass takes the text up to the next comma, or the rest when none is left, and then drops
    // that item and its comma. For example, "a:1, b:all" yields two items.
    const size_t comma = value.find(',');
    const std::string_view item = TrimSpaces(value.substr(0, comma));
    ++position;
    // position counts from 1, so "a:1,,b:2" reports item 2, and a trailing comma as in "a:1,"
    // reports the empty last item. On any failure the items already parsed stay in `items`.
    if (item.empty()) {
      error = "tiles= has an empty item (item " + std::to_string(position) + ")";
      return false;
    }
    TileItem tile;
    if (!ParseTileItem(item, tile, error)) return false;
    items.push_back(std::move(tile));
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace orvix::wall
