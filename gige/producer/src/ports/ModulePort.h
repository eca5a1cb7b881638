// The register space of one of the producer's own modules (system, interface, device, data
// stream): a table of features, each at its own address, and the GenICam description made from
// that same table, served at a high address and named by a Local: URL. Integers are 64-bit
// little-endian registers, texts fixed fields with a terminating NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>

namespace kdgige {

struct PortFeature {
  std::string name;
  std::string category;
  std::string tooltip;
  std::function<std::int64_t()> integer;         // an integer feature
  std::function<std::string()> text;             // else a text feature
  std::function<bool(std::int64_t)> setInteger;  // writable when set; false: refused
  std::function<bool(const std::string&)> setText;
  std::function<bool()> execute;  // a command: runs when 1 is written, reads 0 when done
};

// A read-only feature; set setText / setInteger after to make it writable.
PortFeature TextFeature(std::string name, std::string category, std::string tooltip,
                        std::function<std::string()> get);
PortFeature IntegerFeature(std::string name, std::string category, std::string tooltip,
                           std::function<std::int64_t()> get);
PortFeature CommandFeature(std::string name, std::string category, std::string tooltip,
                           std::function<bool()> execute);

class ModulePort {
 public:
  ModulePort(std::string model, std::vector<PortFeature> features);

  GenTL::GC_ERROR Read(std::uint64_t address, void* buffer, std::size_t* size) const;
  GenTL::GC_ERROR Write(std::uint64_t address, const void* buffer, std::size_t* size) const;
  std::string Url() const;
  const std::string& Description() const { return description_; }

  static constexpr std::uint64_t kDescriptionAddress = 0x100000;
  static constexpr std::size_t kTextLength = 256;

 private:
  std::string Bytes(const PortFeature& feature) const;

  std::string model_;
  std::vector<PortFeature> features_;
  std::string description_;
};

}  // namespace kdgige
