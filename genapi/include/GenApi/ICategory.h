#pragma once

#include "GenApi/IValue.h"

namespace GenApi {

class ICategory : virtual public IValue {
 public:
  // The value nodes the category groups, in description order.
  virtual void GetFeatures(FeatureList_t& Features) = 0;
};

}  // namespace GenApi
