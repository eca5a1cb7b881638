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
#include "GenApi/GenApi.h"

namespace {

const std::string kKnife = genapi_bench::Describe(R"(
  <IntReg Name="V1"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V2"><Address>0x34</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V3"><Address>0x38</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V4"><Address>0x3C</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V5"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntSwissKnife Name="Knife5">
    <pVariable Name="A">V1</pVariable><pVariable Name="B">V2</pVariable><pVariable Name="C">V3</pVariable>
    <pVariable Name="D">V4</pVariable><pVariable Name="E">V5</pVariable>
    <Formula>(A + B * C - D) / (E + 1) + (A &gt; B ? C : D)</Formula>
  </IntSwissKnife>
)");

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
