#pragma once

#include <stdexcept>
#include <string>

namespace kdga {

// Exit codes of the tool; 130 is the shell's for a program ended by Ctrl-C.
enum ExitCode : int { kExitOk = 0, kExitError = 1, kExitUsage = 2, kExitInterrupted = 130 };

// A failure the user sees as one message on standard error and a non-zero exit.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message, int exitCode = kExitError)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int ExitCode() const noexcept { return exitCode_; }

 private:
  int exitCode_;
};

// The library reports details only to its log; point the user there.
inline constexpr const char* kLogHint = " (run with --log for the library's messages)";

// The message as the user sees it: with --log the library's lines are on standard error
// already, so the hint to ask for them is left out.
inline std::string ShownMessage(std::string message, bool logShown) {
  if (!logShown) return message;
  const std::string hint = kLogHint;
  for (auto at = message.find(hint); at != std::string::npos; at = message.find(hint, at)) {
    message.erase(at, hint.size());
  }
  return message;
}

}  // namespace kdga
