// Python's features and feature maps: the library's objects with the camera they belong to,
// so that any use after close() says so instead of reaching a closed module.
#pragma once

#include <memory>

#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>

#include "CameraState.h"

namespace kdga_python {

// kdga.Error "the camera is closed" once the camera is closed or gone.
void RequireOpen(const std::weak_ptr<CameraState>& camera);

struct FeatureHandle {
  std::shared_ptr<KdGenericDeviceAccess::CFeature> feature;
  std::weak_ptr<CameraState> camera;  // a feature does not keep its camera open

  KdGenericDeviceAccess::CFeature& Require() const {
    RequireOpen(camera);
    return *feature;
  }
};

struct MapHandle {
  std::shared_ptr<KdGenericDeviceAccess::CFeatureMap> map;
  std::weak_ptr<CameraState> camera;

  KdGenericDeviceAccess::CFeatureMap& Require() const {
    RequireOpen(camera);
    return *map;
  }
};

}  // namespace kdga_python
