// Runs one load of a description, or the first and the second read of a formula node, inside
// functions of their own, so that callgrind counts each apart:
//   valgrind --tool=callgrind --toggle-collect=CountedLoad genapi_count_probe load FILE
//   valgrind --tool=callgrind --toggle-collect=CountedFirstRead genapi_count_probe read
// (CountedLaterRead for the second read). Instruction counts are repeatable on a shared
// machine, where times are not.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "BenchPort.h"
#include "FormulaNodes.h"
#include "GenApi/GenApi.h"

namespace {

const std::string kKnife = genapi_bench::Describe(std::string(genapi_bench::kRegisterVariables) +
                                                  genapi_bench::kFormulaNodes);

__attribute__((noinline)) void CountedLoad(GenApi::CNodeMapRef& map,
                                           const GenICam::gcstring& text) {
  map._LoadXMLFromString(text);
}

// Kept apart: identical bodies could be folded into one function.
volatile int reads[2];

__attribute__((noinline)) std::int64_t CountedFirstRead(GenApi::CIntegerPtr& node) {
  reads[0] = reads[0] + 1;
  return node->GetValue();
}

__attribute__((noinline)) std::int64_t CountedLaterRead(GenApi::CIntegerPtr& node) {
  reads[1] = reads[1] + 1;
  return node->GetValue();
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "load" && argc > 2) {
    std::ifstream file(argv[2], std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const GenICam::gcstring text = content.str();
    GenApi::CNodeMapRef map;
    CountedLoad(map, text);
    std::cout << map._GetNodeMap()->GetNumNodes() << " nodes\n";
    return 0;
  }
  if (mode == "read") {
    GenApi::CNodeMapRef map;
    genapi_bench::CountingPort port;
    map._LoadXMLFromString(kKnife);
    map._Connect(&port, "Device");
    GenApi::CIntegerPtr knife(map._GetNode("Knife5"));
    std::int64_t first = CountedFirstRead(knife);
    std::int64_t later = CountedLaterRead(knife);
    std::cout << first << " " << later << "\n";
    return 0;
  }
  std::cerr << "usage: genapi_count_probe load FILE | read\n";
  return 2;
}
