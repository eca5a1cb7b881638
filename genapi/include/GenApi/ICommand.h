#pragma once

#include "GenApi/IValue.h"

namespace GenApi {

class ICommand : virtual public IValue {
 public:
  // Writes the command value; Verify checks the access mode first.
  virtual void Execute(bool Verify = true) = 0;
  // True once the device reports the command finished (the command register no longer
  // reads back the command value).
  virtual bool IsDone(bool Verify = true) = 0;

  void operator()() { Execute(); }
};

}  // namespace GenApi
