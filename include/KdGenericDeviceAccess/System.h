#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// One GenTL producer library, named by its path: the root of the module tree.
class KDGA_API CSystem {
 public:
  explicit CSystem(std::string path);
  ~CSystem();
  CSystem(const CSystem&) = delete;
  CSystem& operator=(const CSystem&) = delete;
  CSystem(CSystem&&) = delete;
  CSystem& operator=(CSystem&&) = delete;

  bool Open(StringMapping xmlTransformation = {});
  bool Close();
  // True when the producer reported a change and the list was rebuilt.
  bool UpdateInterfaces(std::uint64_t timeout);

  std::optional<std::string> GetID();
  std::optional<std::string> GetVendor();
  std::optional<std::string> GetModel();
  std::optional<std::string> GetVersion();
  std::optional<std::string> GetTLType();
  std::optional<std::string> GetPath();
  std::optional<std::string> GetDisplayName();
  std::uint32_t GetMajorTLVersion();
  std::uint32_t GetMinorTLVersion();

  // The live interface list; nullptr before the first Open that got past GCInitLib.
  std::shared_ptr<const InterfaceList> Interfaces() const;
  // The system module's features; nullptr until Open builds them.
  std::shared_ptr<CFeatureMap> FeatureMap() const;

 private:
  friend struct detail::InternalAccess;

  // Children share the state (handles, library); the lists stay here so that no child's
  // reference to its parent keeps a cycle alive.
  std::shared_ptr<detail::SystemState> state_;
  std::shared_ptr<InterfaceList> interfaces_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess
