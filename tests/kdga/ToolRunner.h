#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kdga_test {

struct ToolRun {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs a program with arguments, capturing both outputs. `env` entries override (or, with no
// value, remove) variables of this process's environment. A run longer than `timeoutSeconds`
// is killed and fails with exit code -1.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& env = {},
                   const std::string& workingDirectory = {}, int timeoutSeconds = 120);

// The built kdga with these arguments and GENICAM_GENTL64_PATH unset unless `env` sets it.
ToolRun RunKdga(const std::vector<std::string>& args,
                std::map<std::string, std::optional<std::string>> env = {},
                const std::string& workingDirectory = {});

// A fresh empty directory for one test, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace kdga_test
