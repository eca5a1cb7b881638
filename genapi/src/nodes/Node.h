#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "GenApi/INode.h"
#include "GenApi/NodeCallback.h"
#include "description/NodeDefinition.h"
#include "nodes/EnumNames.h"
#include "nodes/NodeRef.h"

namespace GenApi {
namespace impl {

class NodeMap;
class Node;

// One node's edges of one kind: a run of the node map's single edge array, set by the linker.
class NodeSpan {
 public:
  NodeSpan() = default;
  NodeSpan(Node* const* first, std::uint32_t size) noexcept : first_(first), size_(size) {}
  Node* const* begin() const noexcept { return first_; }
  Node* const* end() const noexcept { return first_ + size_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  Node* operator[](std::size_t i) const noexcept { return first_[i]; }

 private:
  Node* const* first_ = nullptr;
  std::uint32_t size_ = 0;
};

// Common part of every node: identity, texts, access-mode combination, graph edges and
// callbacks. Value kinds derive from it and from their value interface.
class Node : public virtual INode {
 public:
  Node(NodeMap& map, const NodeDefinition& definition);
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // INode
  gcstring GetName(bool FullQualified = false) const override;
  ENameSpace GetNameSpace() const override { return nameSpace_; }
  EVisibility GetVisibility() const override;
  gcstring GetDisplayName() const override;
  gcstring GetDescription() const override { return gcstring(std::string(description_)); }
  gcstring GetToolTip() const override;
  gcstring GetDocuURL() const override;
  gcstring GetEventID() const override;
  gcstring GetDeviceName() const override;
  bool IsDeprecated() const override { return deprecated_; }
  bool IsStreamable() const override { return streamable_; }
  bool IsFeature() const override;
  bool IsCachable() const override { return !volatile_; }
  ECachingMode GetCachingMode() const override { return cachingMode_; }
  std::int64_t GetPollingTime() const override { return pollingTime_; }
  void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
  void ImposeVisibility(EVisibility ImposedVisibility) override;
  void InvalidateNode() override;
  void GetParents(NodeList_t& Parents) const override;
  void GetChildren(NodeList_t& Children) const override;
  INode* GetAlias() const override { return rare_ ? rare_->alias.node : nullptr; }
  INode* GetCastAlias() const override { return rare_ ? rare_->castAlias.node : nullptr; }
  INodeMap* GetNodeMap() const override;
  void GetPropertyNames(gcstring_vector& PropertyNames) const override;
  bool GetProperty(const gcstring& PropertyName, gcstring& ValueStr,
                   gcstring& AttributeStr) const override;
  CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override;
  bool DeregisterCallback(CallbackHandleType hCallback) override;
  EAccessMode GetAccessMode() const override;

  // ---- engine side; all of it runs under the node map's lock ----
  std::string_view Name() const noexcept { return name_; }
  NodeMap& Map() const noexcept { return map_; }
  std::ptrdiff_t Offset() const noexcept { return offset_; }
  std::string_view Kind() const noexcept { return kind_; }

  // Combined access mode, cached unless something it depends on is not cachable.
  EAccessMode Access();
  bool Readable() { return IsReadableMode(Access()); }
  bool Writable() { return IsWritableMode(Access()); }
  static bool IsReadableMode(EAccessMode mode) { return mode == RO || mode == RW; }
  static bool IsWritableMode(EAccessMode mode) { return mode == WO || mode == RW; }

  // The node's value as an operand of another node (pValue, pVariable, pIs..., pAddress).
  // Raises LogicalErrorException for kinds without a numeric value.
  virtual bool IsNumeric() const { return false; }
  virtual bool IsFloatValued() const { return false; }
  virtual std::int64_t EvalInt(bool ignoreCache);
  virtual double EvalFloat(bool ignoreCache);
  virtual void StoreInt(std::int64_t value);
  virtual void StoreFloat(double value);
  // Bounds of the numeric value, for nodes that take them from their pValue.
  virtual std::int64_t IntMin();
  virtual std::int64_t IntMax();
  virtual std::int64_t IntInc();
  virtual double FloatMin();
  virtual double FloatMax();
  // Increment as a float: integer kinds have their IntInc, float kinds override.
  virtual bool FloatHasInc() { return !IsFloatValued(); }
  virtual double FloatInc() { return static_cast<double>(IntInc()); }
  virtual ERepresentation Representation() { return _UndefinedRepresentation; }
  virtual std::string_view Unit() const { return {}; }

  // Raise AccessException unless the node is readable / writable / implemented and available
  // now.
  void RequireReadable();
  void RequireWritable();
  void RequireAvailable();

  // How an input the node reads (pVariable, pIndex, pAddress, ...) limits the node: NI when
  // the name is not defined or the input is not implemented, NA when it cannot be read now,
  // RW otherwise (in that order, so std::min combines limits). Access queries answer rather
  // than raise; reading the value says why.
  static EAccessMode InputLimit(const NodeRef& ref);
  // The access mode of a node the value passes through (pValue): NI when it is not defined.
  static EAccessMode PassedAccess(const NodeRef& ref) { return ref.node ? ref.node->Access() : NI; }
  // A mode limited by an input's limit: NI when either says never, then NA.
  static EAccessMode Limited(EAccessMode mode, EAccessMode limit) { return std::min(mode, limit); }

  // Graph building, by the linker.
  // Non-owning callable reference: the graph walks at load call it for every reference.
  class RefVisitor {
   public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RefVisitor>>>
    RefVisitor(F&& function)  // NOLINT: implicit on purpose, like std::function
        : object_(const_cast<void*>(static_cast<const void*>(&function))),
          call_([](void* object, NodeRef& ref, RefRole role) {
            (*static_cast<std::remove_reference_t<F>*>(object))(ref, role);
          }) {}
    void operator()(NodeRef& ref, RefRole role) const { call_(object_, ref, role); }

   private:
    void* object_;
    void (*call_)(void*, NodeRef&, RefRole);
  };
  virtual void VisitRefs(const RefVisitor& visit);
  virtual void Linked() {}  // all references resolved; edges known
  // Invalidators serve only to make the dependents edges: once those are built, their
  // names go (for most nodes with any, with the rest of what few nodes have).
  void DropInvalidators();
  // The four runs lie one after another in the map's edge array.
  NodeSpan Children() const noexcept { return Run(0); }
  NodeSpan Parents() const noexcept { return Run(1); }
  NodeSpan ValueChildren() const noexcept { return Run(2); }
  NodeSpan Dependents() const noexcept { return Run(3); }
  void SetEdges(Node* const* first, std::uint32_t children, std::uint32_t parents,
                std::uint32_t valueChildren, std::uint32_t dependents) noexcept {
    edges_ = first;
    runEnds_[0] = children;
    runEnds_[1] = runEnds_[0] + parents;
    runEnds_[2] = runEnds_[1] + valueChildren;
    runEnds_[3] = runEnds_[2] + dependents;
  }
  // A node whose value or access mode may change without the engine knowing (a NoCache
  // register, or anything computed from one) is never served from a cache.
  bool Volatile() const noexcept { return volatile_; }
  void SetVolatile(bool value) noexcept { volatile_ = value; }
  virtual bool OwnVolatile() const { return false; }
  // Whether two readings of the node's register hold the same value of the node (a masked
  // register looks at its own bits only).
  virtual bool SameRegisterValue(const std::vector<std::uint8_t>& a,
                                 const std::vector<std::uint8_t>& b) const {
    return a == b;
  }

  // Invalidation: forget cached register bytes and the cached access mode.
  virtual void DropCaches() { accessValid_ = false; }
  bool HasCallbacks() const noexcept { return callbacks_ && !callbacks_->empty(); }
  using CallbackList = std::vector<std::shared_ptr<CNodeCallback>>;
  CallbackList& Callbacks() { return callbacks_ ? *callbacks_ : MakeCallbacks(); }
  void DestroyCallbacks();

  // Bookkeeping of the node map's graph walks and callback queue.
  std::uint32_t index = 0;  // position in the map's node list
  std::uint32_t mark = 0;
  bool pending = false;

  // Raise GenICam exceptions whose text names this node.
  [[noreturn]] void ThrowAccess(const std::string& what) const;
  [[noreturn]] void ThrowRuntime(const std::string& what) const;
  [[noreturn]] void ThrowRange(const std::string& what) const;
  [[noreturn]] void ThrowArgument(const std::string& what) const;
  [[noreturn]] void ThrowLogic(const std::string& what) const;
  std::string Quoted() const;  // "Node 'Name'"

 protected:
  // The node's own access mode, before pIsImplemented/pIsAvailable/pIsLocked and the imposed
  // modes are applied.
  virtual EAccessMode OwnAccessMode() = 0;
  // Kinds whose access mode follows nodes they have no value edge to recompute it each time.
  bool cachesAccess_ = true;
  // Kept in the map's text pool, made of its parts in turn.
  void SetName(std::initializer_list<std::string_view> parts);
  // Reads a reference element into ref (the last one given).
  static void ReadRef(const NodeDefinition& definition, std::string_view element, NodeRef& ref);
  static std::vector<NodeRef> ReadRefs(const NodeDefinition& definition, std::string_view element);
  // Helpers for literal elements, raising a load error naming the node on bad text.
  std::int64_t IntElement(const NodeDefinition& definition, std::string_view element,
                          std::int64_t fallback) const;
  double FloatElement(const NodeDefinition& definition, std::string_view element,
                      double fallback) const;
  [[noreturn]] void ThrowLoad(const NodeDefinition& definition, const std::string& what) const;

 private:
  EAccessMode ComputeAccess();
  bool Flag(const NodeRef& ref);
  struct ParsedElements;
  void ParseElements(ParsedElements& parsed) const;
  void ThrowUndefinedInput();

  NodeMap& map_;
  std::string_view name_;
  std::string_view kind_;
  std::ptrdiff_t offset_ = -1;
  // Where the node's element ends in the kept text (see ElementEnd; it starts before its name
  // at offset_), and where the StructReg around a StructEntry lies (outerEnd_ 0 for the
  // rest): properties are parsed from there.
  std::uint32_t end_ = 0, outerBegin_ = 0, outerEnd_ = 0;
  ENameSpace nameSpace_ = Custom;
  std::string_view displayName_, description_, toolTip_;
  EVisibility visibility_ = Beginner;
  EVisibility imposedVisibility_ = Invisible;
  bool hasImposedVisibility_ = false;
  EAccessMode imposedAccess_ = RW;  // ImposedAccessMode of the description
  EAccessMode userAccess_ = RW;     // ImposeAccessMode by the host
  bool deprecated_ = false;
  bool streamable_ = false;
  std::int64_t pollingTime_ = -1;
  NodeRef isImplemented_, isAvailable_, isLocked_;
  // What few nodes have, apart so that the rest do not carry it.
  struct Rare {
    std::string_view docuURL, eventID;
    std::vector<NodeRef> invalidators;
    NodeRef alias, castAlias;
  };
  std::unique_ptr<Rare> rare_;
  Rare& MakeRare();
  CallbackList& MakeCallbacks();

  NodeSpan Run(int k) const noexcept {
    std::uint32_t begin = k == 0 ? 0 : runEnds_[k - 1];
    return NodeSpan(edges_ + begin, runEnds_[k] - begin);
  }
  Node* const* edges_ = nullptr;
  std::uint32_t runEnds_[4] = {};
  bool volatile_ = false;
  EAccessMode cachedAccess_ = NI;
  bool accessValid_ = false;
  std::unique_ptr<CallbackList> callbacks_;  // few nodes have any

 protected:
  ECachingMode cachingMode_ = NoCache;
};

EAccessMode CombineAccess(EAccessMode a, EAccessMode b);

}  // namespace impl
}  // namespace GenApi
