#pragma once

#include <cstdint>
#include <string>

#include "Commands.h"

namespace kdga {

struct ViewOptions {
  int port = 7880;  // 0: any free port
  std::string bind = "127.0.0.1";
  bool readOnly = false;
  std::uint32_t buffers = 4;
};

// kdga view: serves the camera's page until Ctrl-C. Returns the exit code or throws ToolError.
int RunView(const CommonOptions& common, const ViewOptions& options);

}  // namespace kdga
