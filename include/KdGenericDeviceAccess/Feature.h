#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One GenICam node of a feature map, seen through its kind. Keeps its node map alive. Every
/// member runs on the calling thread; register access goes synchronously through the module's
/// port. A failure (also a call of the wrong kind) returns false, 0, std::nullopt or nullptr
/// and writes one log line.
class KDGA_API CFeature {
 public:
  /// Library-internal: made by the feature map, GetParents and GetEnumerationNodes.
  CFeature(detail::LibraryKey, const detail::FeatureSource& source);
  ~CFeature();
  CFeature(const CFeature&) = delete;
  CFeature& operator=(const CFeature&) = delete;

  CFeatureTypeInfo FeatureType() const noexcept;

  std::optional<std::string> GetName();
  std::optional<std::string> GetDisplayName();
  std::optional<std::string> GetDescription();
  std::optional<std::string> GetToolTip();
  /// GenApi EVisibility: 0 beginner, 1 expert, 2 guru, 3 invisible.
  std::int32_t GetVisibility();
  /// GenApi EInterfaceType of the node's principal interface.
  std::int32_t GetInterface();
  std::optional<std::string> GetRepresentation();
  std::optional<std::string> GetUnit();
  bool HasUnit();

  bool IsAvailable();
  bool IsImplemented();
  bool IsReadable();
  bool IsWriteable();
  /// Always false: asks nothing.
  bool IsLocked();

  /// The nodes that refer to this one, as new features sharing the map.
  std::optional<FeatureList> GetParents();

  bool GetBooleanValue();
  bool SetBooleanValue(bool value);

  std::int64_t GetIntegerValue();
  std::int64_t GetIntegerMin();
  std::int64_t GetIntegerMax();
  std::int64_t GetIntegerInc();
  bool SetIntegerValue(std::int64_t value);

  double GetFloatValue();
  double GetFloatMin();
  double GetFloatMax();
  double GetFloatInc();
  bool SetFloatValue(double value);

  std::optional<std::string> GetStringValue();
  bool SetStringValue(const std::optional<std::string>& value);
  /// The longest text the string feature takes, in bytes; 0 for another kind or a failure.
  std::int64_t GetStringMaxLength();

  std::optional<std::string> GetEnumerationValue();
  bool SetEnumerationValue(const std::optional<std::string>& value);
  /// The entries of an enumeration, as new features sharing the map.
  std::optional<FeatureList> GetEnumerationNodes();
  std::optional<std::string> GetEnumEntryName();
  /// The integer value of an enumeration entry.
  std::int64_t GetEnumEntryValue();

  bool ExecuteCommand();

  /// Calls `callback` when the node changes, on whichever thread made the engine invalidate it,
  /// inside the node map's lock. One callback per feature: a second registration keeps the first.
  void RegisterCallback(std::function<void()> callback);
  /// Detaches the callback; also done by the destructor.
  void UnregisterCallback();

 private:
  friend struct detail::InternalAccess;

  std::unique_ptr<detail::FeatureState> state_;
};

}  // namespace KdGenericDeviceAccess
