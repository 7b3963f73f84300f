/*
 * Checks that ParseWallText and ReadWallFile turn a well-formed wall file into a WallFile: its
 * layout, its tour, its recorders in section order, and its tiles resolved to recorder indexes.
 * The tests also pin the forgiving parts of the syntax. Other checks cover how a relative
 * password-file is resolved against the wall file's folder, the warning for an unused recorder,
 * and the errors for a file that cannot be read.
 */
#include "wall/wall_file_parser.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace orvix::wall {
namespace {

// The example every other tool writes, with a second recorder and the habits of hand-written
// files: comments after values and on their own, spaces, tabs, blank lines, mixed case.
constexpr const char* kTwoRecorders =
    "; the lobby wall\n"
    "[wall]\n"
    "layout=3x3                 ; 1x1, 2x2, 3x3 or 4x4\n"
    "Tiles = front:1,  front:2 ,back:all\t# in order\n"
    "tour=0\n"
    "\n"
    "[Front]                    ; the door camera recorder\n"
    "address=192.0.2.10\n"
    "PORT=9000\n"
    "id=Admin\n"
    "# password-file=/nowhere\n"
    "\n"
    "[back]\n"
    "  address = back.example  \n"
    "  port = 9100\n"
    "  id = viewer\n"
    "  password-file = keys/back#1.txt\n";

TEST(WallFileParser, ReadsTheWallItsRecordersAndTilesInOrder) {
  const WallFileResult result = ParseWallText(kTwoRecorders, "walls/lobby.wall");
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  const WallFile& wall = *result.wall;
  EXPECT_EQ(wall.layoutSide, 3);
  EXPECT_EQ(wall.tourSeconds, 0);
  ASSERT_EQ(wall.recorders.size(), 2u);
  const WallRecorder& front = wall.recorders[0];
  EXPECT_EQ(front.name, "Front");  // the section's own spelling, for display
  EXPECT_EQ(front.address, "192.0.2.10");
  EXPECT_EQ(front.port, 9000);
  EXPECT_EQ(front.id, "Admin");  // values as written
  // The commented-out password-file line leaves front's path empty.
  EXPECT_EQ(front.passwordFile, "");
  // 7 is the [Front] header, counted from the opening comment line of the text.
  EXPECT_EQ(front.line, 7);
  const WallRecorder& back = wall.recorders[1];
  EXPECT_EQ(back.address, "back.example");
  EXPECT_EQ(back.port, 9100);
  // Relative to the wall file's folder; a '#' inside a value is no comment.
  EXPECT_EQ(back.passwordFile, "walls/keys/back#1.txt");

  // The tab and '# in order' after back:all end the tiles value, and the spaces around items are
  // trimmed.
  ASSERT_EQ(wall.tiles.size(), 3u);
  EXPECT_EQ(wall.tiles[0].recorder, 0);  // "front" finds [Front]
  EXPECT_EQ(wall.tiles[0].channel, 1);
  EXPECT_EQ(wall.tiles[1].channel, 2);
  EXPECT_EQ(wall.tiles[2].recorder, 1);
  EXPECT_TRUE(wall.tiles[2].all());
  EXPECT_TRUE(wall.warnings.empty());
}

TEST(WallFileParser, LeftOutKeysTakeTheirDefaultsAndAnAbsolutePasswordFileStays) {
  // Three leading bytes before [wall] and \r\n line ends are accepted, and ALL in capitals reads
  // as all. The layout and tour keys are left out here, which the checks below rely on.
  const WallFileResult result = ParseWallText(
      "\xEF\xBB\xBF[wall]\r\ntiles=cam:16, cam:ALL\r\n[cam]\r\naddress=::1\r\nport=1\r\nid=x\r\n"
      "password-file=/keys/cam\r\n",
      "lobby.wall");
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.wall->layoutSide, kLayoutByTileCount);
  EXPECT_EQ(result.wall->tourSeconds, 0);
  EXPECT_EQ(result.wall->recorders[0].address, "::1");  // colons in an address are its own
  EXPECT_EQ(result.wall->recorders[0].passwordFile, "/keys/cam");
  ASSERT_EQ(result.wall->tiles.size(), 2u);
  EXPECT_EQ(result.wall->tiles[0].channel, 16);
  EXPECT_TRUE(result.wall->tiles[1].all());
}

TEST(WallFileParser, ARecorderNoTileUsesIsAWarningNotAnError) {
  const WallFileResult result = ParseWallText(
      "[wall]\ntiles=a:1\n[a]\naddress=h\nport=1\nid=x\n\n[spare]\naddress=h\nport=2\nid=x\n", "w.ini");
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.wall->recorders.size(), 2u);
  // [spare] is kept in recorders and reported at its header line; ok() stays true, with a warning.
  EXPECT_EQ(result.wall->warnings, std::vector<std::string>{"w.ini:8: recorder [spare] is used by no tile"});
}

TEST(WallFileParser, ReadsAFileAndNamesOneThatCannotBeRead) {
  const test::TempFolder folder;
  const std::string path = folder.Write("lobby.wall", kTwoRecorders, 0644);
  const WallFileResult read = ReadWallFile(path);
  ASSERT_TRUE(read.ok()) << ::testing::PrintToString(read.errors);
  // ReadWallFile joins the relative password-file to the folder that holds the wall file.
  EXPECT_EQ(read.wall->recorders[1].passwordFile, (folder.path() / "keys/back#1.txt").string());

  const std::string missing = (folder.path() / "missing.wall").string();
  // A missing file, a folder and an empty file each give one error prefixed by the path. For the
  // empty file that error is the missing [wall] section, with no line number.
  EXPECT_EQ(ReadWallFile(missing).errors, std::vector<std::string>{missing + ": cannot be read: No such file or directory"});
  EXPECT_EQ(ReadWallFile(folder.path().string()).errors,
            std::vector<std::string>{folder.path().string() + ": cannot be read: it is a folder"});
  const std::string empty = folder.Write("empty.wall", "");
  EXPECT_EQ(ReadWallFile(empty).errors, std::vector<std::string>{empty + ": no [wall] section (it lists the tiles shown)"});
}

}  // namespace
}  // namespace orvix::wall
