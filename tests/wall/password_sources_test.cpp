/*
 * Tests how a wall recorder's password is found: its own environment variable, named from its
 * section, comes first, then an owner-only password file, then asking the operator.
 * FakeEnvironment replaces the process environment with a fixed map, and Recorder builds a
 * WallRecorder with a name and an optional file. The cases cover the variable's name, the order of
 * sources, empty values, files refused for loose permissions or for being unreadable, and
 * ResolvePasswords answering for every recorder of a wall.
 */
#include "wall/password_sources.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/temp_folder.h"

namespace orvix::wall {
namespace {

using Source = RecorderPassword::Source;

// Absent names give nullopt and present ones their value, even an empty one, so set-but-empty can
// be told from unset.
EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// An empty passwordFile means the recorder names no file.
WallRecorder Recorder(std::string name, std::string passwordFile = {}) {
  WallRecorder recorder;
  recorder.name = std::move(name);
  recorder.passwordFile = std::move(passwordFile);
  return recorder;
}

TEST(PasswordSources, VariableNameIsTheSectionInUpperCaseWithUnderscores) {
  const struct {
    const char* section;
    const char* variable;
  } cases[] = {
      {"front", "ORVIX_PASSWORD_FRONT"},
      {"Back-Door", "ORVIX_PASSWORD_BACK_DOOR"},
      {"dvr 2.lobby", "ORVIX_PASSWORD_DVR_2_LOBBY"},
      {"caf\xC3\xA9", "ORVIX_PASSWORD_CAF__"},  // each byte of a non-ASCII letter
  };
  // Letters are upper-cased and every other byte becomes an underscore: "dvr 2.lobby" gives
  // DVR_2_LOBBY, and the two bytes of the accented letter give two underscores.
  for (const auto& c : cases) EXPECT_EQ(PasswordVariableName(c.section), c.variable) << c.section;
}

TEST(PasswordSources, EnvironmentWinsThenTheFileThenAsking) {
  const test::TempFolder folder;
  const std::string file = folder.Write("front.pw", "from-file\r\nsecond line\n");
  const EnvironmentLookup environment =
      FakeEnvironment({{"ORVIX_PASSWORD_FRONT", "from-env"}, {"ORVIX_PASSWORD_SIDE", ""}, {"ORVIX_PASSWORD", "shared"}});

  // "Front" still finds ORVIX_PASSWORD_FRONT, and the variable is taken although a readable file
  // is named too.
  const RecorderPassword front = ResolvePassword(Recorder("Front", file), environment);
  EXPECT_EQ(front.source, Source::Environment);
  EXPECT_EQ(front.password, "from-env");

  // No ORVIX_PASSWORD_BACK is set, so the file is read; its "\r\n" is dropped along with
  // everything after the first line.
  const RecorderPassword back = ResolvePassword(Recorder("back", file), environment);
  EXPECT_EQ(back.source, Source::File);
  EXPECT_EQ(back.password, "from-file");  // the first line, without its line end

  // Set but empty is a password too: a recorder may have a user without one.
  const RecorderPassword side = ResolvePassword(Recorder("side"), environment);
  EXPECT_EQ(side.source, Source::Environment);
  EXPECT_EQ(side.password, "");

  // The single-recorder ORVIX_PASSWORD is not taken for a wall's recorder.
  const RecorderPassword yard = ResolvePassword(Recorder("yard"), environment);
  // With no variable of its own and no file, the result is Ask with an empty password.
  EXPECT_EQ(yard.source, Source::Ask);
  EXPECT_EQ(yard.password, "");

  WallFile wall;
  wall.recorders = {Recorder("front"), Recorder("back", file), Recorder("yard")};
  // One result per recorder, in the wall's order.
  const std::vector<RecorderPassword> all = ResolvePasswords(wall, environment);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].source, Source::Environment);
  EXPECT_EQ(all[1].source, Source::File);
  EXPECT_EQ(all[2].source, Source::Ask);
}

TEST(PasswordSources, AFileOthersCanReachIsRefusedWithItsPath) {
  const test::TempFolder folder;
  const struct {
    mode_t mode;
    const char* shown;
  } loose[] = {{0644, "0644"}, {0640, "0640"}, {0604, "0604"}, {0620, "0620"}, {0602, "0602"}};
  for (const auto& c : loose) {
    const std::string file = folder.Write("loose.pw", "secret\n", c.mode);
    const RecorderPassword refused = ReadOwnerOnlyPasswordFile(file);
    EXPECT_EQ(refused.source, Source::Refused) << c.shown;
    EXPECT_EQ(refused.password, "") << c.shown;
    EXPECT_EQ(refused.error, file + ": permissions " + c.shown +
                                 " are too open: group and others must not reach a password file (chmod 600 " + file + ")");
  }
  // 0400 reaches the owner alone and is accepted; a file without a line end is read whole.
  const std::string tight = folder.Write("tight.pw", "secret", 0400);
  EXPECT_EQ(ReadOwnerOnlyPasswordFile(tight).source, Source::File);
  EXPECT_EQ(ReadOwnerOnlyPasswordFile(tight).password, "secret");  // no line end at all
}

TEST(PasswordSources, AFileThatCannotBeReadIsRefusedNotAsked) {
  const test::TempFolder folder;
  const std::string missing = (folder.path() / "missing.pw").string();
  // A named file that cannot be read is Refused rather than falling through to Ask; the error ends
  // with the system's text for the failure.
  const RecorderPassword refused = ResolvePassword(Recorder("front", missing), FakeEnvironment({}));
  EXPECT_EQ(refused.source, Source::Refused);
  EXPECT_EQ(refused.error, missing + ": cannot be read: No such file or directory");
  std::filesystem::create_directory(folder.path() / "keys");
  const std::string directory = (folder.path() / "keys").string();
  // A directory is refused before any attempt to read it as a password.
  EXPECT_EQ(ReadOwnerOnlyPasswordFile(directory).error, directory + ": is not a regular file");
}

}  // namespace
}  // namespace orvix::wall
