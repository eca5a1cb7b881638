#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace KdGenericDeviceAccess {

class CSystem;
class CInterface;
class CDevice;
class CDataStream;
class CBuffer;
class CEvent;
class CEventData;
class CFeatureMap;
class CFeature;

using InterfaceList = std::vector<std::shared_ptr<CInterface>>;
using DeviceList = std::vector<std::shared_ptr<CDevice>>;
using DataStreamList = std::vector<std::shared_ptr<CDataStream>>;
using BufferList = std::vector<std::shared_ptr<CBuffer>>;
using FeatureList = std::vector<std::shared_ptr<CFeature>>;

/// Transforms a module description read from the module's registers before it is loaded; runs
/// on the thread of the module's Open. An empty function is "no callback"; returning
/// std::nullopt is returning no text.
using StringMapping = std::function<std::optional<std::string>(const std::string&)>;

/// Decoded event ID or value: none, text, signed 16-bit or signed 32-bit integer.
using EventValue = std::variant<std::monostate, std::string, std::int16_t, std::int32_t>;

enum class CFeatureTypeInfo : std::int32_t {
  BOOLEAN = 0,
  COMMAND,
  ENUMERATION,
  ENUMERATIONENTRY,
  FLOAT,
  INTEGER,
  STRING,
  CATEGORY,
  INVALID = 1000
};

// Library-internal state; defined only inside the library.
namespace detail {
// The library's one way into the internals of the public classes (their state, handles and
// internal logging); each class names it a friend. Defined only inside the library.
struct InternalAccess;

// Library-internal constructors take one, and only InternalAccess can make one, so a host
// cannot call them by mistake.
class LibraryKey {
  LibraryKey() noexcept {}  // user-provided, so that LibraryKey{} is no aggregate initialisation
  friend struct InternalAccess;
};

class ProducerLibrary;
class ModuleSession;
struct SystemState;
struct InterfaceState;
struct DeviceState;
struct DataStreamState;
struct EventState;
struct FeatureMapState;
struct FeatureState;
struct FeatureSource;
}  // namespace detail

}  // namespace KdGenericDeviceAccess
