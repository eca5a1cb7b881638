// The device's GenICam description, written here, and the first URL that names it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdgige::device {

constexpr const char* kDescriptionFileName = "KdGevDevice.xml";

std::string DescriptionXml(const std::string& model, const std::string& manufacturer);
// The description as a deflated archive holding kDescriptionFileName.
std::vector<std::uint8_t> ZippedDescription(const std::string& xml);
// "Local:KdGevDevice.xml;100000;1a2b" (the .zip name when zipped).
std::string DescriptionUrl(bool zipped, std::uint32_t address, std::size_t size);

}  // namespace kdgige::device
