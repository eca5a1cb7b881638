// The command line itself: help, usage errors and the producer choice.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "CliFixture.h"

namespace {

using kdga_test::Contains;
using kdga_test::ExpectRun;
using kdga_test::RunJson;
using kdga_test::TempDir;

// The help test below walks this list, so a subcommand added to the tool goes unchecked until its
// name is added here too.
const char* const kSubcommands[] = {"producers", "list", "info", "features", "get",
                                    "set",       "exec", "grab", "save",     "load"};

// Each help text has to hold the heading "Example:" with an indented line right under it. The line
// break and the two spaces are part of the searched text, so a change of that layout fails here.
TEST(Help, EverySubcommandHasHelpWithAnExample) {
  auto top = ExpectRun({"--help"}, 0);
  for (const char* subcommand : kSubcommands) {
    EXPECT_TRUE(Contains(top.out, subcommand)) << subcommand;
    auto help = ExpectRun({subcommand, "--help"}, 0);
    EXPECT_TRUE(Contains(help.out, "Example:\n  ")) << subcommand << ":\n" << help.out;
    // With "kdga " in front, a bare mention of the word in some sentence is not enough: the text
    // must show a call that can be typed.
    EXPECT_TRUE(Contains(help.out, std::string("kdga ") + subcommand)) << subcommand;
  }
  // Every format the library converts, from its own table.
  auto grab = ExpectRun({"grab", "--help"}, 0);
  for (const char* format : {"Mono12p", "BayerRG12p", "YCbCr422_8", "BGRa8", "Coord3D_ABC32f"}) {
    EXPECT_TRUE(Contains(grab.out, format)) << format << ":\n" << grab.out;
  }
}

// Exit code 2 is for command lines that cannot be understood. Well-formed commands that fail later
// are expected to exit with 1, as in the producer tests below.
TEST(Usage, BadCommandLinesExitWithTwoAndSayWhyOnOneLine) {
  struct Case {
    std::vector<std::string> args;
    // Looked for as a part of the error text, so it may be cut short. A trailing line break, as
    // after "closest: --json", also pins that nothing follows. The 20-digit count is about 1e20,
    // above even the unsigned 64-bit limit of about 1.8e19.
    const char* message;
  } cases[] = {
      {{}, "kdga: a command is required: producers, list, info"},
      {{"frobnicate"}, "kdga: unknown command 'frobnicate'; commands: producers, list, info"},
      {{"lst"}, "kdga: unknown command 'lst'; closest: list"},
      {{"list", "--colour"}, "kdga: unknown option '--colour' of 'list'; options: --help, --json"},
      {{"list", "--jsn"}, "kdga: unknown option '--jsn' of 'list'; closest: --json\n"},
      {{"grab", "-n", "-1"}, "expected a whole number of 0 or more, got '-1'"},
      {{"grab", "-n", "99999999999999999999"}, "'99999999999999999999' is out of the 64-bit range"},
      {{"grab", "--out", "x.jpg"}, "kdga: cannot write 'x.jpg': pictures are PNG files"},
      {{"get"}, "NAME"},
      {{"set", "Width"}, "expected NAME=VALUE, got 'Width'"},
      {{"features", "--module", "camera"}, "camera"},
      {{"features", "--visibility", "all"}, "all"},
      {{"grab", "--buffers", "0"}, "--buffers"},
      {{"grab", "-n", "many"}, "many"},
      {{"grab", "--set", "Gain"}, "expected NAME=VALUE"},
  };
  for (const auto& c : cases) {
    auto run = ExpectRun(c.args, 2);
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << " not in:\n" << run.err;
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(run.err.rfind("kdga: ", 0), 0u) << run.err;
    // Exactly one line break means the reason stands alone, with no usage text printed after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(Usage, VersionIsPrinted) {
  auto run = ExpectRun({"--version"}, 0);
  EXPECT_EQ(run.out.rfind("kdga ", 0), 0u) << run.out;
  // Index 5 is the first character after the five of "kdga ". The check above does not stop the
  // test, so at() matters: on shorter output it throws instead of reading past the end. The cast
  // is needed because isdigit is undefined for negative char values.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(run.out.at(5)))) << run.out;
}

// Output lost on a full disk or a closed pipe is a failure, never exit 0.
TEST(Output, FailedWriteToStandardOutputIsAnError) {
  // These strings are pasted into the shell script unquoted, so "info --json" splits into two
  // arguments.
  for (const char* command : {"list", "info --json", "producers"}) {
    // The shell takes the first argument after the script as $0, so the quoted "$0" runs the
    // binary even if its path has spaces. With exec the tool replaces the shell, and the exit code
    // and error text are its own. Linux fails every write to /dev/full as if the disk were full.
    auto run = kdga_test::RunProgram(
        "/bin/sh", {"-c", std::string("exec \"$0\" ") + command + " > /dev/full", KDGA_BINARY},
        {{"GENICAM_GENTL64_PATH", std::nullopt}});
    EXPECT_EQ(run.exitCode, 1) << command << ": " << run.err;
    // Comparing the whole text also proves that the failure is reported once, not again for each
    // lost write.
    EXPECT_EQ(run.err, "kdga: cannot write to standard output: No space left on device\n")
        << command;
  }
}

TEST(Producers, WithoutChoiceTheBundledSimulatorIsUsed) {
  auto json = RunJson({"producers", "--json"});
  // Null stands for a variable that is not set. One that is set but empty is a different case and
  // an error, see VariableWithoutProducersIsAnError.
  EXPECT_TRUE(json["value"].IsNull());
  EXPECT_EQ(json["bundled"].text, KDGA_SIM_PRODUCER);
  EXPECT_EQ(json["chosen"]["reason"].text, "bundled");
  EXPECT_EQ(json["chosen"]["path"].text, KDGA_SIM_PRODUCER);
  auto plain = ExpectRun({"producers"}, 0);
  EXPECT_TRUE(Contains(plain.out, "GENICAM_GENTL64_PATH is not set")) << plain.out;
  EXPECT_TRUE(Contains(plain.out, std::string("using ") + KDGA_SIM_PRODUCER + "  (bundled)"));
}

// A search path with a producer in its second directory, as a camera maker's installer
// leaves it.
class SearchPathTest : public ::testing::Test {
 protected:
  // The link leads to the bundled simulator, so it really loads, yet its path differs from
  // KDGA_SIM_PRODUCER. That difference is how the tests tell a producer found on the variable from
  // the bundled default.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "empty");
    std::filesystem::create_directories(dir_ / "vendor");
    std::filesystem::create_symlink(KDGA_SIM_PRODUCER, dir_ / "vendor/Camera.cti");
    // The / binds tighter than the +, so this joins two full paths with a colon, as in
    // /tmp/x/empty:/tmp/x/vendor.
    env_["GENICAM_GENTL64_PATH"] = dir_ / "empty" + ":" + dir_ / "vendor";
  }
  TempDir dir_;
  // GoogleTest builds a new fixture object for each test, so a test may change this map without
  // affecting the others.
  std::map<std::string, std::optional<std::string>> env_;
};

TEST_F(SearchPathTest, FirstProducerOnTheVariableIsUsedAndListed) {
  auto run = ExpectRun({"producers", "--json"}, 0, env_);
  auto json = kdga_test::Json::Parse(run.out);
  // The directory without producers is reported as well, which is why the vendor directory has
  // index 1.
  EXPECT_EQ(json["searchPath"].Size(), 2u);
  EXPECT_EQ(json["searchPath"][1]["producers"][0].text, dir_ / "vendor/Camera.cti");
  EXPECT_EQ(json["chosen"]["path"].text, dir_ / "vendor/Camera.cti");
  EXPECT_EQ(json["chosen"]["reason"].text, "GENICAM_GENTL64_PATH");

  auto chosen = ExpectRun({"producers", "--chosen"}, 0, env_);
  EXPECT_EQ(chosen.out, dir_ / "vendor/Camera.cti" + "\n");
  // Here the producer is opened for real, so the path reported by the producers command and the
  // one in use must agree.
  auto list = kdga_test::Json::Parse(ExpectRun({"list", "--json"}, 0, env_).out);
  EXPECT_EQ(list["producer"].text, dir_ / "vendor/Camera.cti");
}

// Both paths end at the same library, so only the printed path shows which choice won.
TEST_F(SearchPathTest, ProducerOptionWinsOverTheVariable) {
  auto run = ExpectRun({"--producer", KDGA_SIM_PRODUCER, "producers", "--chosen"}, 0, env_);
  EXPECT_EQ(run.out, std::string(KDGA_SIM_PRODUCER) + "\n");
}

TEST_F(SearchPathTest, VariableWithoutProducersIsAnError) {
  // The second value is the empty string: it counts as set, so the tool must not fall back to the
  // bundled simulator.
  for (const std::string& value : {dir_ / "empty" + ":" + dir_ / "nowhere", std::string()}) {
    env_["GENICAM_GENTL64_PATH"] = value;
    auto run = ExpectRun({"producers"}, 1, env_);
    // The directory report goes to standard output even though the command fails. An empty value
    // names no directory, so there is nothing to look for.
    if (!value.empty()) {
      EXPECT_TRUE(Contains(run.out, dir_ / "nowhere" + "  (not found)")) << run.out;
    }
    EXPECT_FALSE(Contains(run.out, "using ")) << run.out;
    EXPECT_TRUE(Contains(
        run.err, "GENICAM_GENTL64_PATH is set ('" + value + "') but holds no producer (.cti file)"))
        << run.err;
    auto list = ExpectRun({"list"}, 1, env_);
    EXPECT_TRUE(Contains(list.err, "but holds no producer")) << list.err;
  }
}

TEST_F(SearchPathTest, ABrokenProducerFirstIsSkippedAsTheLibrarySkipsIt) {
  // Sorted before Camera.cti in the same folder.
  std::ofstream(dir_ / "vendor/Broken.cti") << "not a library\n";
  // The name alone makes Broken.cti a candidate, so the tool has to find out that it does not load
  // before it prints its choice.
  auto chosen = ExpectRun({"producers", "--chosen"}, 0, env_);
  EXPECT_EQ(chosen.out, dir_ / "vendor/Camera.cti" + "\n");
  auto list = kdga_test::Json::Parse(ExpectRun({"list", "--json"}, 0, env_).out);
  EXPECT_EQ(list["producer"].text, dir_ / "vendor/Camera.cti");
  // None that opens: each is named.
  std::filesystem::remove(dir_ / "vendor/Camera.cti");
  // With Camera.cti gone, Broken.cti and Other.cti are left, hence the 2 in the expected message.
  std::ofstream(dir_ / "vendor/Other.cti") << "neither\n";
  auto none = ExpectRun({"list"}, 1, env_);
  EXPECT_TRUE(Contains(none.err, "none of the 2 producers found opens: cannot load the producer '" +
                                     dir_ / "vendor/Broken.cti"))
      << none.err;
  EXPECT_TRUE(Contains(none.err, dir_ / "vendor/Other.cti")) << none.err;
}

// The cases go from no file at all to a real library that lacks the GenTL entry point. For
// notes.cti the reason after the colon is left open. libz.so.1 has no slash, so the system loader
// searches its own directories for it, and the error is about GCInitLib, not a missing file.
TEST(ProducerErrors, UnloadableProducersGiveOneClearMessage) {
  TempDir dir;
  std::ofstream(dir / "notes.cti") << "not a library\n";
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir / "missing.cti", "cannot load the producer '" + dir / "missing.cti" + "': no such file"},
      {dir.Path(), "is a directory, not a .cti file"},
      {dir / "notes.cti", "cannot load the producer '" + dir / "notes.cti" + "': "},
      {KDGA_LIBRARY_FILE, "': not a GenTL producer (no GCInitLib)"},
      {"libz.so.1", "cannot load the producer 'libz.so.1': not a GenTL producer (no GCInitLib)"},
  };
  for (const auto& c : cases) {
    auto run = ExpectRun({"--producer", c.path, "list"}, 1);
    EXPECT_EQ(run.err.rfind("kdga: ", 0), 0u) << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Standard output stays empty, so a script that reads it never takes an error for a result.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(Log, TheHintToAskForTheLogOnlyWithoutIt) {
  // The camera keeps one component enabled: it refuses to turn off the only one.
  auto quiet = ExpectRun({"set", "ComponentEnable=false"}, 1);
  // The whole text is compared, so without --log no library line may slip in before the error.
  EXPECT_EQ(quiet.err,
            "kdga: the device refused ComponentEnable=false (run with --log for the library's "
            "messages)\n");
  auto logged = ExpectRun({"--log", "set", "ComponentEnable=false"}, 1);
  EXPECT_TRUE(Contains(logged.err, "GCWritePort")) << logged.err;
  // The leading line break puts the error on a line of its own after the log, and the one right
  // after "false" shows that the hint is gone.
  EXPECT_TRUE(Contains(logged.err, "\nkdga: the device refused ComponentEnable=false\n"))
      << logged.err;
}

TEST(Log, LibraryLinesGoToStandardErrorOnlyWithTheOption) {
  const std::string missing = "/nonexistent/Producer.cti";
  auto quiet = ExpectRun({"--producer", missing, "list"}, 1);
  EXPECT_FALSE(Contains(quiet.err, "Could not load the system dll"));
  auto logged = ExpectRun({"--producer", missing, "--log", "list"}, 1);
  EXPECT_TRUE(Contains(logged.err, " - Could not load the system dll '" + missing + "'."))
      << logged.err;
  // Log lines on standard output would break anything that parses it, such as the JSON forms.
  EXPECT_TRUE(logged.out.empty());
}

}  // namespace
