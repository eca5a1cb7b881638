// Our engine's side: everything through the GenApi-shaped interface a host uses.
#include <cstdio>
#include <map>
#include <vector>

#include "Engines.h"
#include "GenApi/GenApi.h"

using namespace GenApi;

namespace differential {

namespace {

// Answers the engine's register reads from the image. It keeps a reference, so the image must
// outlive the port.
class ImagePort : public IPort {
 public:
  explicit ImagePort(const RegisterImage& image) : image_(image) {}
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    image_.Read(buffer, static_cast<std::uint64_t>(address), static_cast<std::uint64_t>(length));
  }
  // Reading never writes; a write would make the two sides see different images.
  void Write(const void*, std::int64_t, std::int64_t) override {
    throw GenICam::AccessException("the comparison image is read-only");
  }
  // Reported as RW although Write throws: a narrower mode here could change the access modes that
  // are being compared.
  EAccessMode GetAccessMode() const override { return RW; }

 private:
  const RegisterImage& image_;
};

const std::map<EInterfaceType, const char*> kKindNames = {
    {intfIInteger, "Integer"},   {intfIBoolean, "Boolean"},
    {intfICommand, "Command"},   {intfIFloat, "Float"},
    {intfIString, "String"},     {intfIRegister, "Register"},
    {intfICategory, "Category"}, {intfIEnumeration, "Enumeration"},
    {intfIPort, "Port"},         {intfIValue, "Value"},
    {intfIBase, "Base"}};

// One property read; a GenICam error is an answer, anything else is a fault of ours.
template <class Read>
void Take(NodeReading& reading, const std::string& property, Read read) {
  // The order of the handlers matters: GenericException is itself a std::exception, so with the
  // general one first, ordinary GenICam errors would be recorded as faults.
  try {
    read();
  } catch (const GenICam::GenericException&) {
    reading.Set(property, kError);
  } catch (const std::exception& error) {
    reading.Set(property, std::string("non-GenICam exception: ") + error.what());
  }
}

// NI, NA and WO nodes have nothing to read, so their values and bounds are not asked for.
bool Readable(EAccessMode mode) {
  return mode == RO || mode == RW;
}

// Records each entry under its symbolic name. An entry of value 3 reads "3" when it is available
// and "3 NA" when it is not, so a difference in availability shows up in the same property.
void ReadEntries(IEnumeration& enumeration, NodeReading& reading) {
  NodeList_t entries;
  enumeration.GetEntries(entries);
  for (INode* node : entries) {
    CEnumEntryPtr entry = node;
    const std::string property = "entry " + std::string(entry->GetSymbolic().c_str());
    Take(reading, property, [&] {
      EAccessMode mode = node->GetAccessMode();
      // An entry is only ever read; its own mode is RO when it is available.
      std::string text = std::to_string(entry->GetValue());
      if (mode == NI || mode == NA) text += std::string(" ") + kAccessNames[mode];
      reading.Set(property, text);
    });
  }
}

// The register a String's text comes from, following pValue, or nullptr.
INode* TextRegister(INode& node) {
  INode* current = &node;
  // The limit of 16 steps ends the search when pValue references form a circle.
  for (int depth = 0; current && depth < 16; ++depth) {
    // The smart pointer is null when the node has no register interface. A string that is itself a
    // register is returned on the first pass.
    if (CRegisterPtr(current)) return current;
    gcstring source, attributes;
    // Without a pValue the text does not come from another node, so there is no register length to
    // check.
    if (!current->GetProperty("pValue", source, attributes)) return nullptr;
    current = node.GetNodeMap()->GetNode(source);
  }
  return nullptr;
}

// Reads kind, access mode and entries for any node, and values only from a readable one. Each
// property goes through Take on its own, so a failing minimum does not cost the value or the
// maximum.
NodeReading ReadNode(INode& node) {
  NodeReading reading;
  const EInterfaceType kind = node.GetPrincipalInterfaceType();
  // at() throws for a kind missing from the table, such as an enumeration entry; the caller skips
  // those.
  reading.Set("kind", kKindNames.at(kind));
  // Stays NI when the access read throws, so the node then counts as unreadable and its values are
  // left out.
  EAccessMode mode = NI;
  Take(reading, "access", [&] {
    mode = node.GetAccessMode();
    // The mode doubles as the index into the names, NI being 0 and RW being 4; anything above
    // would run past the array.
    reading.Set("access", mode <= RW ? kAccessNames[mode] : "undefined");
  });
  // Comes before the readability check, because the entries are compared even when the
  // enumeration's current value cannot be read.
  if (CEnumerationPtr enumeration = &node) ReadEntries(*enumeration, reading);
  if (!Readable(mode)) return reading;

  // The first matching interface wins. Register is tested last because integer, float and string
  // registers offer that interface too, and would otherwise be compared as raw bytes instead of as
  // values.
  if (CIntegerPtr value = &node) {
    Take(reading, "value", [&] { reading.Set("value", std::to_string(value->GetValue())); });
    Take(reading, "min", [&] { reading.Set("min", std::to_string(value->GetMin())); });
    Take(reading, "max", [&] { reading.Set("max", std::to_string(value->GetMax())); });
    Take(reading, "inc", [&] { reading.Set("inc", std::to_string(value->GetInc())); });
  } else if (CFloatPtr value = &node) {
    Take(reading, "value", [&] { reading.SetReal("value", value->GetValue()); });
    Take(reading, "min", [&] { reading.SetReal("min", value->GetMin()); });
    Take(reading, "max", [&] { reading.SetReal("max", value->GetMax()); });
    Take(reading, "inc", [&] {
      // Without an increment the property stays unset, the same as on the peer's side.
      if (value->HasInc()) reading.SetReal("inc", value->GetInc());
    });
  } else if (CEnumerationPtr value = &node) {
    Take(reading, "value", [&] {
      IEnumEntry* entry = value->GetCurrentEntry();
      reading.Set("value", entry ? entry->GetSymbolic().c_str() : kError);
    });
    Take(reading, "int", [&] { reading.Set("int", std::to_string(value->GetIntValue())); });
  } else if (CBooleanPtr value = &node) {
    Take(reading, "value", [&] { reading.Set("value", value->GetValue() ? "1" : "0"); });
  } else if (CStringPtr value = &node) {
    Take(reading, "value", [&] {
      if (CRegisterPtr bytes = TextRegister(node)) {
        const std::int64_t length = bytes->GetLength();
        // The length is asked for before the text, so an oversized register is never fetched.
        if (length > kRegisterReadCap) return reading.Set("value", kNoAnswer);
      }
      reading.Set("value", PrintableText(value->GetValue()));
    });
    Take(reading, "maxlen", [&] { reading.Set("maxlen", std::to_string(value->GetMaxLength())); });
  } else if (CRegisterPtr value = &node) {
    Take(reading, "length", [&] { reading.Set("length", std::to_string(value->GetLength())); });
    Take(reading, "value", [&] {
      const std::int64_t length = value->GetLength();
      // A negative length must be caught before the cast below, which would turn it into a huge
      // size.
      if (length < 0 || length > kRegisterReadCap) return reading.Set("value", kNoAnswer);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
      value->Get(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      reading.Set("value", HexText(bytes.data(), bytes.size()));
    });
  }
  return reading;
}

}  // namespace

LoadResult ReadWithOurEngine(const std::string& text, const RegisterImage& image) {
  LoadResult result;
  CNodeMapRef map;
  try {
    // When loading throws, the result carries the message and no nodes.
    map._LoadXMLFromString(GenICam::gcstring(text));
  } catch (const std::exception& error) {
    result.error = error.what();
    return result;
  }
  ImagePort port(image);
  NodeList_t nodes;
  // Ports are connected in a pass of their own, since reading a node may go through any port of
  // the description.
  map._GetNodes(nodes);
  // Event and chunk ports are fed by events and image buffers, not device memory: the peer
  // has neither here, so they stay unconnected on our side as well.
  for (INode* node : nodes) {
    gcstring value, attributes;
    if (node->GetPrincipalInterfaceType() == intfIPort &&
        !node->GetProperty("EventID", value, attributes) &&
        !node->GetProperty("ChunkID", value, attributes))
      map._Connect(&port, node->GetName());
  }
  for (INode* node : nodes) {
    // Entries are compared as part of their enumeration.
    if (node->GetPrincipalInterfaceType() == intfIEnumEntry) continue;
    result.nodes[node->GetName().c_str()] = ReadNode(*node);
  }
  return result;
}

}  // namespace differential
