#include "KdGenericDeviceAccess/Feature.h"

#include "FeatureState.h"

namespace KdGenericDeviceAccess {

CFeature::CFeature(const detail::FeatureSource& source)
    : state_(std::make_unique<detail::FeatureState>(detail::FeatureState{source.map})) {}
CFeature::~CFeature() = default;

CFeatureTypeInfo CFeature::FeatureType() const noexcept {
  return CFeatureTypeInfo::INVALID;
}

std::optional<std::string> CFeature::GetName() {
  return std::nullopt;
}
std::optional<std::string> CFeature::GetDisplayName() {
  return std::nullopt;
}
std::optional<std::string> CFeature::GetDescription() {
  return std::nullopt;
}
std::optional<std::string> CFeature::GetToolTip() {
  return std::nullopt;
}
std::int32_t CFeature::GetVisibility() {
  return 0;
}
std::int32_t CFeature::GetInterface() {
  return 0;
}
std::optional<std::string> CFeature::GetRepresentation() {
  return std::nullopt;
}
std::optional<std::string> CFeature::GetUnit() {
  return std::nullopt;
}
bool CFeature::HasUnit() {
  return false;
}

bool CFeature::IsAvailable() {
  return false;
}
bool CFeature::IsImplemented() {
  return false;
}
bool CFeature::IsReadable() {
  return false;
}
bool CFeature::IsWriteable() {
  return false;
}
bool CFeature::IsLocked() {
  return false;
}

std::optional<FeatureList> CFeature::GetParents() {
  return std::nullopt;
}

bool CFeature::GetBooleanValue() {
  return false;
}
bool CFeature::SetBooleanValue(bool) {
  return false;
}

std::int64_t CFeature::GetIntegerValue() {
  return 0;
}
std::int64_t CFeature::GetIntegerMin() {
  return 0;
}
std::int64_t CFeature::GetIntegerMax() {
  return 0;
}
std::int64_t CFeature::GetIntegerInc() {
  return 0;
}
bool CFeature::SetIntegerValue(std::int64_t) {
  return false;
}

double CFeature::GetFloatValue() {
  return 0.0;
}
double CFeature::GetFloatMin() {
  return 0.0;
}
double CFeature::GetFloatMax() {
  return 0.0;
}
double CFeature::GetFloatInc() {
  return 0.0;
}
bool CFeature::SetFloatValue(double) {
  return false;
}

std::optional<std::string> CFeature::GetStringValue() {
  return std::nullopt;
}
bool CFeature::SetStringValue(const std::optional<std::string>&) {
  return false;
}

std::optional<std::string> CFeature::GetEnumerationValue() {
  return std::nullopt;
}
bool CFeature::SetEnumerationValue(const std::optional<std::string>&) {
  return false;
}
std::optional<FeatureList> CFeature::GetEnumerationNodes() {
  return std::nullopt;
}
std::optional<std::string> CFeature::GetEnumEntryName() {
  return std::nullopt;
}

bool CFeature::ExecuteCommand() {
  return false;
}

void CFeature::RegisterCallback(std::function<void()>) {}
void CFeature::UnregisterCallback() {}

}  // namespace KdGenericDeviceAccess
