#pragma once

#include <type_traits>

#include "GenApi/INode.h"
#include "GenApi/Types.h"
#include "GenICam/Exceptions.h"

namespace GenApi {

// A callback owned by a node. The node calls it with the firing type; it acts only when that
// type is the one it was registered for.
class CNodeCallback {
 public:
  CNodeCallback(INode* pNode, ECallbackType CallbackType)
      : m_pNode(pNode), m_CallbackType(CallbackType) {}
  virtual ~CNodeCallback() = default;
  virtual void operator()(ECallbackType CallbackType) const = 0;
  // Releases the callback; the node calls it when the callback is deregistered or the node
  // map goes away.
  virtual void Destroy() = 0;
  INode* GetNode() const { return m_pNode; }
  ECallbackType GetCallbackType() const { return m_CallbackType; }

 protected:
  INode* m_pNode;
  ECallbackType m_CallbackType;
};

// Calls client.member(node).
template <class Client, class Member>
class Member_NodeCallback : public CNodeCallback {
 public:
  Member_NodeCallback(INode* pNode, Client& client, Member member, ECallbackType CallbackType)
      : CNodeCallback(pNode, CallbackType), m_Client(client), m_pMember(member) {}
  void operator()(ECallbackType CallbackType) const override {
    if (m_pMember && CallbackType == m_CallbackType) (m_Client.*m_pMember)(m_pNode);
  }
  void Destroy() override { delete this; }

 private:
  Client& m_Client;
  Member m_pMember;
};

// Calls function(node).
template <class Function>
class Function_NodeCallback : public CNodeCallback {
 public:
  Function_NodeCallback(INode* pNode, const Function& function, ECallbackType CallbackType)
      : CNodeCallback(pNode, CallbackType), m_pFunction(function) {}
  void operator()(ECallbackType CallbackType) const override {
    if constexpr (std::is_pointer_v<Function>)
      if (!m_pFunction) return;
    if (CallbackType == m_CallbackType) m_pFunction(m_pNode);
  }
  void Destroy() override { delete this; }

 private:
  Function m_pFunction;
};

namespace detail {
inline CallbackHandleType RegisterOwned(INode* pNode, CNodeCallback* pCallback) {
  try {
    return pNode->RegisterCallback(pCallback);
  } catch (...) {
    pCallback->Destroy();
    throw;
  }
}
}  // namespace detail

// Registers client.member(node) to run when the node changes or is invalidated.
template <class Client, class Member>
CallbackHandleType Register(INode* pNode, Client& client, Member member,
                            ECallbackType CallbackType = cbPostInsideLock) {
  if (!pNode) throw GenICam::LogicalErrorException("Register: NULL pointer dereferenced");
  return detail::RegisterOwned(
      pNode, new Member_NodeCallback<Client, Member>(pNode, client, member, CallbackType));
}

// Registers function(node) to run when the node changes or is invalidated.
template <class Function>
CallbackHandleType Register(INode* pNode, Function function,
                            ECallbackType CallbackType = cbPostInsideLock) {
  if (!pNode) throw GenICam::LogicalErrorException("Register: NULL pointer dereferenced");
  return detail::RegisterOwned(pNode,
                               new Function_NodeCallback<Function>(pNode, function, CallbackType));
}

// Removes and destroys a registered callback. False for 0 and for a handle that is no longer
// registered (already removed, or its node map is gone).
bool Deregister(CallbackHandleType hCallback);

}  // namespace GenApi
