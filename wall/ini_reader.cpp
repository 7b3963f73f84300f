/*
 * Splits the wall file's text into numbered INI lines. A leading byte-order mark is skipped, and
 * each line loses its CR, its comment and its surrounding spaces; what remains is classed as a
 * section, an entry or malformed. Blank lines still advance the count, so the numbers match an
 * editor's.
 */
#include "wall/ini_reader.h"

#include <cctype>

namespace orvix::wall {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The line up to its comment, if it has one.
std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const bool marker = line[i] == ';' || line[i] == '#';
    // A marker right after another character, as in "a#b", stays part of the text.
    if (marker && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

IniLine ReadLine(std::string_view content, int number) {
  IniLine line;
  line.number = number;
  line.name = content;  // what a malformed line holds, to tell a broken section header
  // content is never empty here, because the caller drops empty lines, so front() and back() are
  // valid; "[]" becomes a section with an empty name.
  if (content.front() == '[') {
    if (content.back() != ']') return line;  // Malformed
    line.kind = IniLine::Kind::Section;
    line.name = TrimSpaces(content.substr(1, content.size() - 2));
    return line;
  }
  // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
  const size_t equals = content.find('=');
  if (equals == std::string_view::npos) return line;  // Malformed
  line.kind = IniLine::Kind::Entry;
  line.name = TrimSpaces(content.substr(0, equals));
  line.value = TrimSpaces(content.substr(equals + 1));
  return line;
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::vector<IniLine> ReadIniLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<IniLine> lines;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without a newline is taken whole and empties the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view content = TrimSpaces(WithoutComment(raw));
    if (!content.empty()) lines.push_back(ReadLine(content, number));
  }
  return lines;
}

}  // namespace orvix::wall
