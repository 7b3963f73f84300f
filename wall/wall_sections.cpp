/*
 * Holds the parser's shared pieces. Complaints gathers line-tagged messages and sorts them only
 * when asked. CutIntoSections walks the INI lines once, keeping a current section and a skipping
 * flag. Every name or key lookup compares lower-cased ASCII, so case never makes two names differ.
 */
#include "wall/wall_sections.h"

#include <algorithm>

namespace orvix::wall {
namespace {

// A recorder's name stands in tiles= as "name:channel", between commas.
bool IsUsableSectionName(std::string_view name) {
  // ':' and ',' would break the name:channel items of tiles=, and '[' or ']' would break the
  // header itself.
  return !name.empty() && name.find_first_of(":,[]") == std::string_view::npos;
}

const Section* FindSection(const std::vector<Section>& sections, std::string_view name) {
  const std::string lower = LowerAscii(name);
  for (const Section& s : sections) {
    if (LowerAscii(s.name) == lower) return &s;
  }
  return nullptr;
}

}  // namespace

void Complaints::Add(int line, std::string text) { items_.push_back({line, std::move(text)}); }

std::vector<std::string> Complaints::InLineOrder() const {
  std::vector<Item> sorted = items_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.line < b.line; });
  std::vector<std::string> messages;
  for (const Item& item : sorted) {
    const std::string where = item.line > 0 ? path_ + ":" + std::to_string(item.line) : path_;
    messages.push_back(where + ": " + item.text);
  }
  return messages;
}

const IniLine* Section::Find(std::string_view key) const {
  const std::string lower = LowerAscii(key);
  for (const IniLine& entry : entries) {
    if (LowerAscii(entry.name) == lower) return &entry;
  }
  return nullptr;
}

std::vector<Section> CutIntoSections(const std::vector<IniLine>& lines, Complaints& complaints) {
  std::vector<Section> sections;
  Section* current = nullptr;
  bool skipping = false;  // under a header that was left out: its entries go with it
  for (const IniLine& line : lines) {
    switch (line.kind) {
      case IniLine::Kind::Malformed:
        complaints.Add(line.number, "not a [section], a key=value, a comment or a blank line");
        // A broken header's entries would otherwise land in the section before it.
        if (!line.name.empty() && line.name.front() == '[') {
          // The lines under this broken header are then dropped until the next accepted header.
          skipping = true;
          current = nullptr;
        }
        break;
      case IniLine::Kind::Section:
        // Every header ends the previous section. skipping is cleared only when this header is
        // accepted, so the entries under a bad or repeated header are dropped without further
        // complaints.
        skipping = true;
        current = nullptr;
        if (!IsUsableSectionName(line.name)) {
          complaints.Add(line.number, "bad section name [" + line.name + "]: it must not be empty or hold : , [ or ]");
        } else if (const Section* first = FindSection(sections, line.name)) {
          complaints.Add(line.number, "section [" + line.name + "] repeats [" + first->name + "] of line " +
                                          std::to_string(first->line));
        } else {
          sections.push_back({line.name, line.number, {}});
          // current is set only here, after the push_back, and is reset before any later
          // push_back, so it never points into storage the vector has moved.
          current = &sections.back();
          skipping = false;
        }
        break;
      case IniLine::Kind::Entry:
        if (skipping) break;
        if (current == nullptr) {
          complaints.Add(line.number, "key \"" + line.name + "\" outside any section");
        } else if (line.name.empty()) {
          complaints.Add(line.number, "a value without a key");
        } else if (const IniLine* first = current->Find(line.name)) {
          complaints.Add(line.number, "key \"" + line.name + "\" repeats line " + std::to_string(first->number) +
                                          " in [" + current->name + "]");
        } else {
          current->entries.push_back(line);
        }
        break;
    }
  }
  return sections;
}

void ComplainOfUnknownKeys(const Section& section, const std::vector<std::string_view>& known, Complaints& complaints) {
  for (const IniLine& entry : section.entries) {
    const std::string key = LowerAscii(entry.name);
    // Keys are lowered before the search, so `known` must be lower case: an upper-case entry there
    // would never match.
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      complaints.Add(entry.number, "unknown key \"" + entry.name + "\" in [" + section.name + "]");
    }
  }
}

}  // namespace orvix::wall
