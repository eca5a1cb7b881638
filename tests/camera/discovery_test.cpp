// Which producers the short path looks at: a named one, the search path's, else the bundled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/ProducerDiscovery.h"

namespace fs = std::filesystem;
using KdGenericDeviceAccess::CProducerDiscovery;

namespace {

// Sets or clears the variable for one scope. The destructor restores the earlier state, including
// "was not set", which saved_ holds as nullopt.
class SearchPathVariable {
 public:
  explicit SearchPathVariable(const std::optional<std::string>& value) {
    // Copied into a string before setenv runs, because the pointer from getenv may not survive a
    // change to the environment.
    if (const char* old = std::getenv(kName)) saved_ = old;
    value ? setenv(kName, value->c_str(), 1) : unsetenv(kName);
  }
  ~SearchPathVariable() { saved_ ? setenv(kName, saved_->c_str(), 1) : unsetenv(kName); }

 private:
  static constexpr const char* kName = "GENICAM_GENTL64_PATH";
  std::optional<std::string> saved_;
};

TEST(ProducerDiscovery, NamedThenEverySearchPathProducerThenBundled) {
  const fs::path dir = fs::temp_directory_path() / ("kdga_discovery_" + std::to_string(getpid()));
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  // Both spellings of the extension must be found and the text file left out. In the expected
  // lists Zeta comes before alpha, since an upper-case Z sorts below a lower-case a by byte value.
  for (const char* name : {"a/Zeta.cti", "a/alpha.CTI", "a/notes.txt", "b/One.cti"}) {
    std::ofstream(dir / name) << "x";
  }
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  struct Case {
    std::optional<std::string> variable;
    std::optional<std::string> named;
    std::vector<std::string> expected;  // "bundled": the bundled producer
  } cases[] = {
      {a + ":" + b, std::string("/given.cti"), {"/given.cti"}},
      {a + "::" + b, std::nullopt, {a + "/Zeta.cti", a + "/alpha.CTI", b + "/One.cti"}},
      {(dir / "missing").string(), std::nullopt, {"bundled"}},
      {std::nullopt, std::nullopt, {"bundled"}},
  };
  for (const auto& c : cases) {
    // Lives to the end of the loop body, so Search() and Producers() below both see this case's
    // variable.
    SearchPathVariable variable(c.variable);
    auto expected = c.expected;
    // The marker gives way to the path Search() reports, which has to exist on disk.
    if (expected == std::vector<std::string>{"bundled"}) {
      const auto bundled = CProducerDiscovery::Search().bundled;
      ASSERT_TRUE(bundled);
      EXPECT_TRUE(fs::exists(*bundled));
      expected = {*bundled};
    }
    EXPECT_EQ(CProducerDiscovery::Producers(c.named), expected) << c.variable.value_or("unset");
  }
  fs::remove_all(dir);
}

}  // namespace
