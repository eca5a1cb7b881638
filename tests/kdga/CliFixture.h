#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JsonReader.h"
#include "ToolRunner.h"

namespace kdga_test {

// Runs kdga and expects the exit code; the outputs are shown when it differs.
inline ToolRun ExpectRun(const std::vector<std::string>& args, int exitCode,
                         std::map<std::string, std::optional<std::string>> env = {},
                         const std::string& workingDirectory = {}) {
  ToolRun run = RunKdga(args, std::move(env), workingDirectory);
  std::string command = "kdga";
  for (const auto& arg : args) command += " " + arg;
  EXPECT_EQ(run.exitCode, exitCode) << command << "\nstdout:\n"
                                    << run.out << "\nstderr:\n"
                                    << run.err;
  return run;
}

// Runs kdga, expects success and parses its standard output as JSON.
inline Json RunJson(const std::vector<std::string>& args) {
  ToolRun run = ExpectRun(args, 0);
  return Json::Parse(run.out);
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace kdga_test
