#pragma once

#include <cstdint>

#include "GenApi/IBase.h"
#include "GenApi/Types.h"

namespace GenApi {

class CNodeCallback;
class INodeMap;

// One node of a node map: its identity, its texts and properties, its place in the graph and
// its callbacks. The value interfaces (IInteger, IFloat, ...) are reached by dynamic_cast,
// usually through CPointer.
class INode : virtual public IBase {
 public:
  // FullQualified prefixes the name space: "Std::Width" or "Cust::MyFeature".
  virtual gcstring GetName(bool FullQualified = false) const = 0;
  virtual ENameSpace GetNameSpace() const = 0;
  virtual EVisibility GetVisibility() const = 0;
  virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
  virtual gcstring GetDisplayName() const = 0;
  virtual gcstring GetDescription() const = 0;
  virtual gcstring GetToolTip() const = 0;
  virtual gcstring GetDocuURL() const = 0;
  virtual gcstring GetEventID() const = 0;
  virtual gcstring GetDeviceName() const = 0;
  virtual bool IsDeprecated() const = 0;
  virtual bool IsStreamable() const = 0;
  virtual bool IsFeature() const = 0;
  virtual bool IsCachable() const = 0;
  virtual ECachingMode GetCachingMode() const = 0;
  virtual std::int64_t GetPollingTime() const = 0;

  // Makes the node stricter than its description: the access mode and visibility it reports
  // are the description's, limited by these.
  virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
  virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;

  // Marks the node's cached value (and that of everything depending on it) stale.
  virtual void InvalidateNode() = 0;

  // Nodes that refer to this one, and the nodes this one refers to.
  virtual void GetParents(NodeList_t& Parents) const = 0;
  virtual void GetChildren(NodeList_t& Children) const = 0;

  virtual INode* GetAlias() const = 0;
  virtual INode* GetCastAlias() const = 0;
  virtual INodeMap* GetNodeMap() const = 0;

  // Names of the description elements the node has, and the text of one of them. For a
  // reference (pValue, pMin, ...) the value is the referenced node's name; several values
  // are joined with a tab. Attributes are given as "name=value" pairs. False when the node
  // has no such property (value and attribute are then empty).
  virtual void GetPropertyNames(gcstring_vector& PropertyNames) const = 0;
  virtual bool GetProperty(const gcstring& PropertyName, gcstring& ValueStr,
                           gcstring& AttributeStr) const = 0;

  // The node takes ownership of pCallback and returns its handle; DeregisterCallback
  // destroys it. Prefer the free functions Register and Deregister.
  virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
  virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
};

}  // namespace GenApi
