#include "nodes/RegisterNode.h"

#include <cstring>

#include "nodemap/NodeMap.h"

namespace GenApi {
namespace impl {

RegisterNode::RegisterNode(NodeMap& map, const NodeDefinition& definition)
    : RegisterBacked(map, definition) {
  reg_.Load(*this, definition, RO, 0);
}

void RegisterNode::Set(const std::uint8_t* pBuffer, std::int64_t Length, bool) {
  Scope scope(Map());
  RequireWritable();
  if (!pBuffer && Length > 0) ThrowArgument("NULL buffer");
  reg_.Write(pBuffer, Length);
}

void RegisterNode::Get(std::uint8_t* pBuffer, std::int64_t Length, bool, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  const std::vector<std::uint8_t>& bytes = reg_.Read(IgnoreCache);
  if (static_cast<std::uint64_t>(Length) != bytes.size())
    ThrowArgument("the register is " + std::to_string(bytes.size()) + " bytes long, not " +
                  std::to_string(Length));
  if (!pBuffer && Length > 0) ThrowArgument("NULL buffer");
  if (Length > 0) std::memcpy(pBuffer, bytes.data(), bytes.size());
}

std::int64_t RegisterNode::GetLength() {
  Scope scope(Map());
  return reg_.Length(false);
}

std::int64_t RegisterNode::GetAddress() {
  Scope scope(Map());
  return reg_.Address(false);
}

gcstring RegisterNode::ToString(bool, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  const std::vector<std::uint8_t>& bytes = reg_.Read(IgnoreCache);
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  text.reserve(2 + bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return gcstring(std::move(text));
}

void RegisterNode::FromString(const gcstring& ValueStr, bool Verify) {
  std::string_view text(ValueStr);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.size() % 2 != 0)
    ThrowArgument("'" + std::string(ValueStr) + "' is not hexadecimal bytes");
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    ThrowArgument("'" + std::string(ValueStr) + "' is not hexadecimal bytes");
  };
  std::vector<std::uint8_t> bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
  Set(bytes.data(), static_cast<std::int64_t>(bytes.size()), Verify);
}

}  // namespace impl
}  // namespace GenApi
