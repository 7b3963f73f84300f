#pragma once
// The wall file's INI lines, read one by one so every later complaint can name its line:
// blank and comment lines are dropped, a section header gives its name, a key=value line its
// key and value. A comment starts with ';' or '#' at the start of a line or after a space or
// tab, so a value such as "pass#word.txt" keeps its '#'. Spaces around names, '=' and values
// are not part of them; names and values otherwise stay as written.

#include <string>
#include <string_view>
#include <vector>

namespace orvix::wall {

struct IniLine {
  enum class Kind { Section, Entry, Malformed };
  Kind kind = Kind::Malformed;
  int number = 0;     // 1-based, as an editor shows it
  std::string name;   // the section's name, the key, or a malformed line's whole text
  std::string value;  // the key's value
};

// Every line that is not blank or a comment, in order. A UTF-8 byte-order mark at the start
// and the carriage returns of CRLF line ends are ignored.
std::vector<IniLine> ReadIniLines(std::string_view text);

// `text` without spaces and tabs at either end.
std::string_view TrimSpaces(std::string_view text);

// ASCII letters in lower case, every other byte kept: section and key names compare this way.
std::string LowerAscii(std::string_view text);

}  // namespace orvix::wall
