#pragma once
// The wall file cut into its sections, and the complaints gathered while reading them: the
// parser's working pieces, shared by the file's reader and the readers of its sections.

#include <string>
#include <string_view>
#include <vector>

#include "wall/ini_reader.h"

namespace orvix::wall {

// Messages tied to lines of one file, told in line order as "FILE:LINE: text" ("FILE: text"
// for the file as a whole, line 0).
class Complaints {
 public:
  explicit Complaints(std::string path) : path_(std::move(path)) {}
  void Add(int line, std::string text);
  bool empty() const { return items_.empty(); }
  // Every message in line order; those of one line in the order they came.
  std::vector<std::string> InLineOrder() const;

 private:
  struct Item {
    int line;
    std::string text;
  };
  std::string path_;
  std::vector<Item> items_;
};

struct Section {
  std::string name;  // as written
  int line = 0;
  std::vector<IniLine> entries;  // key=value lines, each key once

  // The entry of `key` (any case), or null.
  const IniLine* Find(std::string_view key) const;
};

// The sections of `lines`. A line that is no section or entry, a key outside any section, an
// unusable section name, a second section of a name (any case) and a key repeated in a
// section are complaints; such lines are left out, and the entries under a left-out section
// header with them, so one slip gives one complaint.
std::vector<Section> CutIntoSections(const std::vector<IniLine>& lines, Complaints& complaints);

// Complains of every entry of `section` whose key is not one of `known` (lower case).
void ComplainOfUnknownKeys(const Section& section, const std::vector<std::string_view>& known, Complaints& complaints);

}  // namespace orvix::wall
