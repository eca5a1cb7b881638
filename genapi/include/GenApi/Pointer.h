#pragma once

#include "GenApi/IBase.h"
#include "GenApi/IBoolean.h"
#include "GenApi/ICategory.h"
#include "GenApi/ICommand.h"
#include "GenApi/IEnumEntry.h"
#include "GenApi/IEnumeration.h"
#include "GenApi/IFloat.h"
#include "GenApi/IInteger.h"
#include "GenApi/INode.h"
#include "GenApi/IPort.h"
#include "GenApi/IRegister.h"
#include "GenApi/IString.h"
#include "GenApi/IValue.h"
#include "GenICam/Exceptions.h"

namespace GenApi {

// A node seen through one interface: holds nothing when the object does not offer it.
template <class T, class B = IBase>
class CPointer {
 public:
  CPointer() noexcept = default;
  CPointer(B* pB) : m_pT(pB ? dynamic_cast<T*>(pB) : nullptr) {}
  template <class U, class BU>
  CPointer(const CPointer<U, BU>& other)
      : m_pT(other.IsValid() ? dynamic_cast<T*>(static_cast<U*>(other)) : nullptr) {}

  bool IsValid() const noexcept { return m_pT != nullptr; }
  explicit operator bool() const noexcept { return m_pT != nullptr; }
  operator T*() const noexcept { return m_pT; }

  T* operator->() const {
    if (!m_pT) throw GenICam::LogicalErrorException("NULL pointer dereferenced");
    return m_pT;
  }
  T& operator*() const {
    if (!m_pT) throw GenICam::LogicalErrorException("NULL pointer dereferenced");
    return *m_pT;
  }

  void Release() noexcept { m_pT = nullptr; }

 private:
  T* m_pT = nullptr;
};

using CBasePtr = CPointer<IBase>;
using CNodePtr = CPointer<INode>;
using CValuePtr = CPointer<IValue>;
using CPortPtr = CPointer<IPort>;
using CIntegerPtr = CPointer<IInteger>;
using CFloatPtr = CPointer<IFloat>;
using CBooleanPtr = CPointer<IBoolean>;
using CCommandPtr = CPointer<ICommand>;
using CStringPtr = CPointer<IString>;
using CEnumerationPtr = CPointer<IEnumeration>;
using CEnumEntryPtr = CPointer<IEnumEntry>;
using CCategoryPtr = CPointer<ICategory>;
using CRegisterPtr = CPointer<IRegister>;

}  // namespace GenApi
