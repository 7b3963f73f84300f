/*
 * Checks the errors ParseWallText reports for bad wall files. Each error starts with the file name
 * given, followed by the line number when a line is at fault, and a file with any error is not
 * ok(). Every case pairs one malformed file with its exact error list, so an extra error that
 * merely follows from an earlier slip fails the case just as a wrong message does. Errors found in
 * the wall section and in recorder sections are merged into one list in line order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wall/wall_file_parser.h"

namespace orvix::wall {
namespace {

using Errors = std::vector<std::string>;

// Each bad file gives exactly the errors listed: the slip, at its line, and nothing that only
// follows from it.
TEST(WallFileErrors, EveryKindOfBadLineIsToldWithItsLine) {
  const std::string a = "[a]\naddress=h\nport=1\nid=x\n";  // a good recorder, lines 3..6 after two wall lines
  // The table pins down these rules. Sections and keys match in any case, so [A] repeats [a] and
  // Port repeats port. A broken header yields one error and none for the keys after it. A missing
  // key is charged to its section's header line. A password= key is always refused. Channels must
  // be 1..16 or all, ports 1..65535, tour 0..86400 seconds, and id= at most 39 bytes. a-1 and a_1
  // clash because both derive the same password variable name.
  struct Case {
    const char* what;
    std::string text;
    Errors errors;
  } cases[] = {
      {"neither section nor key", std::string("[wall]\ntiles=a:1\n") + a + "just words\n",
       {"w.ini:7: not a [section], a key=value, a comment or a blank line"}},
      {"broken header takes its keys with it", std::string("[wall]\ntiles=a:1\n") + a + "[b\nport=1\nfoo=2\n",
       {"w.ini:7: not a [section], a key=value, a comment or a blank line"}},
      {"key before any section", std::string("layout=2x2\n[wall]\ntiles=a:1\n") + a, {"w.ini:1: key \"layout\" outside any section"}},
      {"value without a key", std::string("[wall]\ntiles=a:1\n =3\n") + a, {"w.ini:3: a value without a key"}},
      {"unknown key in [wall]", std::string("[wall]\ntiles=a:1\nsize=3\n") + a, {"w.ini:3: unknown key \"size\" in [wall]"}},
      {"unknown key in a recorder", std::string("[wall]\ntiles=a:1\n") + a + "adress=h\n", {"w.ini:7: unknown key \"adress\" in [a]"}},
      {"repeated section, any case", std::string("[wall]\ntiles=a:1\n") + a + "[A]\naddress=k\n",
       {"w.ini:7: section [A] repeats [a] of line 3"}},
      {"repeated key, any case", std::string("[wall]\ntiles=a:1\n") + a + "Port=2\n", {"w.ini:7: key \"Port\" repeats line 5 in [a]"}},
      {"unusable section name", std::string("[wall]\ntiles=a:1\n") + a + "[b:c]\naddress=k\n",
       {"w.ini:7: bad section name [b:c]: it must not be empty or hold : , [ or ]"}},
      {"empty section name", std::string("[wall]\ntiles=a:1\n") + a + "[ ]\n",
       {"w.ini:7: bad section name []: it must not be empty or hold : , [ or ]"}},
      {"bad layout", std::string("[wall]\nlayout=5x5\ntiles=a:1\n") + a,
       {"w.ini:2: bad layout \"5x5\": use 1x1, 2x2, 3x3 or 4x4, or leave it out"}},
      {"layout not square", std::string("[wall]\nlayout=2x3\ntiles=a:1\n") + a,
       {"w.ini:2: bad layout \"2x3\": use 1x1, 2x2, 3x3 or 4x4, or leave it out"}},
      {"tile of a recorder with no section", std::string("[wall]\ntiles=a:1, side:2\n") + a,
       {"w.ini:2: tiles= names recorder \"side\", which has no section"}},
      {"channel 0", std::string("[wall]\ntiles=a:0\n") + a, {"w.ini:2: bad channel \"0\" in \"a:0\": use 1..16 or all"}},
      {"negative channel", std::string("[wall]\ntiles=a:-1\n") + a, {"w.ini:2: bad channel \"-1\" in \"a:-1\": use 1..16 or all"}},
      {"channel not a number", std::string("[wall]\ntiles=a:two\n") + a,
       {"w.ini:2: bad channel \"two\" in \"a:two\": use 1..16 or all"}},
      {"channel above 16", std::string("[wall]\ntiles=a:17\n") + a, {"w.ini:2: bad channel \"17\" in \"a:17\": use 1..16 or all"}},
      {"tile without a channel", std::string("[wall]\ntiles=a\n") + a, {"w.ini:2: bad tile \"a\": use recorder:channel or recorder:all"}},
      {"tile without a recorder", std::string("[wall]\ntiles=:3\n") + a, {"w.ini:2: bad tile \":3\": no recorder before ':'"}},
      {"empty tiles", std::string("[wall]\ntiles=\n") + a, {"w.ini:2: tiles= names no tile"}},
      {"empty item in tiles", std::string("[wall]\ntiles=a:1,,a:2\n") + a, {"w.ini:2: tiles= has an empty item (item 2)"}},
      {"no tiles key", std::string("[wall]\ntour=5\n") + a, {"w.ini:1: [wall] has no tiles= (the cameras shown, as recorder:channel)"}},
      {"negative tour", std::string("[wall]\ntiles=a:1\ntour=-1\n") + a,
       {"w.ini:3: bad tour \"-1\": seconds per page, 0..86400 (0: no tour)"}},
      {"tour not a number", std::string("[wall]\ntiles=a:1\ntour=5s\n") + a,
       {"w.ini:3: bad tour \"5s\": seconds per page, 0..86400 (0: no tour)"}},
      {"port 0", "[wall]\ntiles=a:1\n[a]\naddress=h\nport=0\nid=x\n", {"w.ini:5: bad port \"0\": use 1..65535"}},
      {"port above 65535", "[wall]\ntiles=a:1\n[a]\naddress=h\nport=65536\nid=x\n",
       {"w.ini:5: bad port \"65536\": use 1..65535"}},
      {"port not a number", "[wall]\ntiles=a:1\n[a]\naddress=h\nport=http\nid=x\n",
       {"w.ini:5: bad port \"http\": use 1..65535"}},
      {"no address", "[wall]\ntiles=a:1\n[a]\nport=1\nid=x\n",
       {"w.ini:3: [a] has no address= (the recorder's name or IP address)"}},
      {"empty address", "[wall]\ntiles=a:1\n[a]\naddress=\nport=1\nid=x\n", {"w.ini:4: address= is empty in [a]"}},
      {"no port", "[wall]\ntiles=a:1\n[a]\naddress=h\nid=x\n",
       {"w.ini:3: [a] has no port= (the port set in the recorder's network settings)"}},
      {"no id", "[wall]\ntiles=a:1\n[a]\naddress=h\nport=1\n", {"w.ini:3: [a] has no id= (the login ID)"}},
      {"id too long for a login", std::string("[wall]\ntiles=a:1\n[a]\naddress=h\nport=1\nid=") + std::string(40, 'i') + "\n",
       {"w.ini:6: id= is longer than the 39 bytes a login carries"}},
      {"password in the file", "[wall]\ntiles=back-door:1\n[back-door]\naddress=h\nport=1\nid=x\npassword=1234\n",
       {"w.ini:7: a password is never kept in a wall file: set the environment variable "
        "ORVIX_PASSWORD_BACK_DOOR or name a file only you can read with password-file="}},
      {"empty password file", std::string("[wall]\ntiles=a:1\n") + a + "password-file=\n", {"w.ini:7: password-file= is empty in [a]"}},
      {"two recorders, one password variable", "[wall]\ntiles=a-1:1,a_1:1\n[a-1]\naddress=h\nport=1\nid=x\n[a_1]\naddress=h\nport=1\nid=x\n",
       {"w.ini:7: [a_1] and [a-1] of line 3 share the password variable ORVIX_PASSWORD_A_1; rename one of them"}},
      {"no [wall] section", a, {"w.ini: no [wall] section (it lists the tiles shown)"}},
  };
  // Each case must fail and give exactly its listed errors, no more and no fewer.
  for (const Case& c : cases) {
    const WallFileResult result = ParseWallText(c.text, "w.ini");
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
  }
}

TEST(WallFileErrors, AllErrorsOfAFileComeInLineOrder) {
  // Found by different readers (the recorder's before the wall's), told top to bottom.
  const WallFileResult result = ParseWallText(
      "[wall]\nlayout=9x9\ntiles=a:1\ntour=x\n[a]\naddress=h\nport=0\n", "w.ini");
  EXPECT_EQ(result.errors, (Errors{
                               "w.ini:2: bad layout \"9x9\": use 1x1, 2x2, 3x3 or 4x4, or leave it out",
                               "w.ini:4: bad tour \"x\": seconds per page, 0..86400 (0: no tour)",
                               "w.ini:5: [a] has no id= (the login ID)",
                               "w.ini:7: bad port \"0\": use 1..65535",
                           }));
}

}  // namespace
}  // namespace orvix::wall
