// Descriptions the feature tests load.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kdga_test {

// A complete description with one feature and no registers.
inline const std::string kMinimalDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Minimal" VendorName="KdTest" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="5b1e0c2a-7d7e-4c8e-9a34-0d6c1f1a0101"
    VersionGuid="5b1e0c2a-7d7e-4c8e-9a34-0d6c1f1a0102"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Integer Name="Answer">
    <Value>42</Value>
  </Integer>
</RegisterDescription>
)";

// The same description with another value, to tell a transformed text from the original.
inline std::string WithAnswer(int answer) {
  std::string text = kMinimalDescription;
  text.replace(text.find("42"), 2, std::to_string(answer));
  return text;
}

// A fixture file of tests/features/fixtures.
inline std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(FEATURES_FIXTURE_DIR) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("no fixture " + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace kdga_test
