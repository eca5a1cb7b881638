// The formula nodes every engine benchmark measures, over five integers V1 ... V5 that each
// description defines its own way (registers or literal values): the same formulas, so that
// access, first-read and counted figures compare.
#pragma once

namespace genapi_bench {

// V1 ... V5 as registers of the benchmarks' in-memory port.
inline constexpr const char kRegisterVariables[] = R"(
  <IntReg Name="V1"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V2"><Address>0x34</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V3"><Address>0x38</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V4"><Address>0x3C</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <IntReg Name="V5"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
)";

inline constexpr const char kFormulaNodes[] = R"(
  <IntSwissKnife Name="Knife5">
    <pVariable Name="A">V1</pVariable><pVariable Name="B">V2</pVariable><pVariable Name="C">V3</pVariable>
    <pVariable Name="D">V4</pVariable><pVariable Name="E">V5</pVariable>
    <Formula>(A + B * C - D) / (E + 1) + (A &gt; B ? C : D)</Formula>
  </IntSwissKnife>
  <SwissKnife Name="FloatKnife5">
    <pVariable Name="A">V1</pVariable><pVariable Name="B">V2</pVariable><pVariable Name="C">V3</pVariable>
    <pVariable Name="D">V4</pVariable><pVariable Name="E">V5</pVariable>
    <Formula>(A + B * C - D) / (E + 1.5) + SQRT(A)</Formula>
  </SwissKnife>
)";

}  // namespace genapi_bench
