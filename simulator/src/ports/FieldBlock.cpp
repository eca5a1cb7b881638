#include "ports/FieldBlock.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kdsim {
namespace {

template <typename T>
T Decode(const std::uint8_t* in) {
  T value;
  std::memcpy(&value, in, sizeof value);
  return value;
}

}  // namespace

FieldBlock& FieldBlock::Add(Field field) {
  fields_->push_back(std::move(field));
  return *this;
}

FieldBlock& FieldBlock::Text(std::uint32_t offset, std::uint32_t size,
                             std::function<std::string()> get) {
  return Add({offset,
              size,
              [size, get = std::move(get)](std::uint8_t* out) {
                const std::string text = get();
                std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), size - 1));
              },
              {}});
}

FieldBlock& FieldBlock::UInt32(std::uint32_t offset, std::function<std::uint32_t()> get,
                               std::function<GenTL::GC_ERROR(std::uint32_t)> set) {
  Field f{offset,
          4,
          [get = std::move(get)](std::uint8_t* out) {
            const std::uint32_t value = get();
            std::memcpy(out, &value, sizeof value);
          },
          {}};
  if (set)
    f.write = [set = std::move(set)](const std::uint8_t* in) -> GenTL::GC_ERROR {
      return set(Decode<std::uint32_t>(in));
    };
  return Add(std::move(f));
}

FieldBlock& FieldBlock::UInt64(std::uint32_t offset, std::function<std::uint64_t()> get) {
  return Add({offset,
              8,
              [get = std::move(get)](std::uint8_t* out) {
                const std::uint64_t value = get();
                std::memcpy(out, &value, sizeof value);
              },
              {}});
}

FieldBlock& FieldBlock::Command(std::uint32_t offset, std::function<GenTL::GC_ERROR()> run) {
  return Add({offset, 4, [](std::uint8_t*) {},
              [run = std::move(run)](const std::uint8_t* in) -> GenTL::GC_ERROR {
                return Decode<std::uint32_t>(in) != 0 ? run() : GenTL::GC_ERR_SUCCESS;
              }});
}

void FieldBlock::Install(RegisterMap& map, std::uint64_t base, std::uint64_t size) const {
  for (const Field& f : *fields_)
    if (std::uint64_t{f.offset} + f.size > size) throw std::logic_error("field outside block");
  const auto fields = fields_;
  map.AddBlock(
      base, size,
      [fields](std::uint64_t offset, std::uint8_t* out, std::size_t n) -> GenTL::GC_ERROR {
        std::memset(out, 0, n);
        std::vector<std::uint8_t> value;
        for (const Field& f : *fields) {
          const std::uint64_t from = std::max<std::uint64_t>(offset, f.offset);
          const std::uint64_t to = std::min<std::uint64_t>(offset + n, f.offset + f.size);
          if (from >= to) continue;
          value.assign(f.size, 0);
          f.read(value.data());
          std::memcpy(out + (from - offset), value.data() + (from - f.offset), to - from);
        }
        return GenTL::GC_ERR_SUCCESS;
      },
      [fields](std::uint64_t offset, const std::uint8_t* in, std::size_t n) -> GenTL::GC_ERROR {
        auto overlaps = [&](const Field& f) {
          return offset < f.offset + f.size && f.offset < offset + n;
        };
        for (const Field& f : *fields)
          if (overlaps(f) && !f.write) return GenTL::GC_ERR_ACCESS_DENIED;
        std::vector<std::uint8_t> value;
        for (const Field& f : *fields) {
          if (!overlaps(f)) continue;
          value.assign(f.size, 0);
          f.read(value.data());
          const std::uint64_t from = std::max<std::uint64_t>(offset, f.offset);
          const std::uint64_t to = std::min<std::uint64_t>(offset + n, f.offset + f.size);
          std::memcpy(value.data() + (from - f.offset), in + (from - offset), to - from);
          if (const GenTL::GC_ERROR rc = f.write(value.data()); rc != GenTL::GC_ERR_SUCCESS)
            return rc;
        }
        return GenTL::GC_ERR_SUCCESS;
      });
}

}  // namespace kdsim
