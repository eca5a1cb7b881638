// Loads the simulated producer (or one of its variants) by path in a test and resolves its
// control functions (KdSimControl.h) as member calls.
#pragma once

#include <GenTL/GenTL.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "KdSimControl.h"

namespace kdsim {

// Loads a producer by path and resolves its control functions. dlopen of a path that is already
// loaded (for example by the library under test) shares that instance. Throws
// std::runtime_error when the file cannot be loaded or lacks a control function.
class Control {
 public:
  explicit Control(const std::string& path) {
    // RTLD_NOW makes unresolved symbols fail here instead of at some later call. RTLD_LOCAL keeps
    // the exported names out of the global lookup, so variants that export the same names can be
    // loaded side by side; symbols are therefore looked up through the handle.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    try {
      // Resolving everything up front means a producer that lacks even one function is refused at
      // construction, and the wrappers below can call their pointers without a null check. A new
      // control function needs a Resolve line here as well as its member, or its pointer stays
      // null.
      Resolve(Reset_, "KdSimReset");
      Resolve(SetInfoText_, "KdSimSetInfoText");
      Resolve(SetGenTLVersion_, "KdSimSetGenTLVersion");
      Resolve(ClearInterfaces_, "KdSimClearInterfaces");
      Resolve(AddInterface_, "KdSimAddInterface");
      Resolve(RemoveInterface_, "KdSimRemoveInterface");
      Resolve(AddDevice_, "KdSimAddDevice");
      Resolve(RemoveDevice_, "KdSimRemoveDevice");
      Resolve(SetDeviceInfoText_, "KdSimSetDeviceInfoText");
      Resolve(SetDeviceAccessStatus_, "KdSimSetDeviceAccessStatus");
      Resolve(SetDeviceStreams_, "KdSimSetDeviceStreams");
      Resolve(SetCameraGeometry_, "KdSimSetCameraGeometry");
      Resolve(SetFrameRate_, "KdSimSetFrameRate");
      Resolve(SetTriggerMode_, "KdSimSetTriggerMode");
      Resolve(SoftwareTrigger_, "KdSimSoftwareTrigger");
      Resolve(ForceIncompleteFrame_, "KdSimForceIncompleteFrame");
      Resolve(PauseFills_, "KdSimPauseFills");
      Resolve(GetPausedFills_, "KdSimGetPausedFills");
      Resolve(InjectResult_, "KdSimInjectResult");
      Resolve(GetCallCount_, "KdSimGetCallCount");
      Resolve(GetLastCallArgs_, "KdSimGetLastCallArgs");
      Resolve(GetLastCallText_, "KdSimGetLastCallText");
      Resolve(ClearCallLog_, "KdSimClearCallLog");
      Resolve(SetEventSupport_, "KdSimSetEventSupport");
      Resolve(PushEvent_, "KdSimPushEvent");
      Resolve(GetStreamState_, "KdSimGetStreamState");
      Resolve(GetStreamQueue_, "KdSimGetStreamQueue");
      Resolve(SetBufferCustomInfo_, "KdSimSetBufferCustomInfo");
      Resolve(SetPortUrlForm_, "KdSimSetPortURLForm");
      Resolve(SetPortUrlText_, "KdSimSetPortURLText");
      Resolve(GetDescriptionText_, "KdSimGetDescriptionText");
    } catch (...) {
      // The destructor does not run for an object whose constructor threw, so the reference taken
      // by dlopen has to be given back here.
      dlclose(handle_);
      throw;
    }
  }
  // Gives up this object's reference only: the library stays loaded while another dlopen of it is
  // open, and its state then survives too, because nothing is reset here. Pointers obtained
  // through Library() must not be used once the last reference is gone.
  ~Control() { dlclose(handle_); }
  // A copy would close the same handle a second time.
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The loaded library, to dlsym standard entry points from the same instance.
  void* Library() const { return handle_; }

  // The wrappers are const because they change the producer and not this object. Two Control
  // objects on the same loaded instance act on the same state, so a reset through one is seen by
  // the other.
  void Reset() const { Reset_(); }
  std::int32_t SetInfoText(std::int32_t cmd, const char* text) const {
    return SetInfoText_(cmd, text);
  }
  void SetGenTLVersion(std::uint32_t major, std::uint32_t minor) const {
    SetGenTLVersion_(major, minor);
  }
  void ClearInterfaces() const { ClearInterfaces_(); }
  std::int32_t AddInterface(const char* id, const char* displayName = "",
                            const char* tlType = "Custom") const {
    return AddInterface_(id, displayName, tlType);
  }
  std::int32_t RemoveInterface(const char* id) const { return RemoveInterface_(id); }
  std::int32_t AddDevice(const char* interfaceId, const char* deviceId) const {
    return AddDevice_(interfaceId, deviceId);
  }
  std::int32_t RemoveDevice(const char* device) const { return RemoveDevice_(device); }
  std::int32_t SetDeviceInfoText(const char* device, std::int32_t cmd, const char* text) const {
    return SetDeviceInfoText_(device, cmd, text);
  }
  std::int32_t SetDeviceAccessStatus(const char* device, std::int32_t status) const {
    return SetDeviceAccessStatus_(device, status);
  }
  std::int32_t SetDeviceStreams(const char* device, const char* const* ids,
                                std::uint32_t count) const {
    return SetDeviceStreams_(device, ids, count);
  }
  // The device moves from first place in the C function to last here, so that it can default to
  // null, which addresses all devices.
  std::int32_t SetCameraGeometry(std::uint32_t width, std::uint32_t height,
                                 std::uint32_t pixelFormat, const char* device = nullptr) const {
    return SetCameraGeometry_(device, width, height, pixelFormat);
  }
  std::int32_t SetFrameRate(double fps, const char* device = nullptr) const {
    return SetFrameRate_(device, fps);
  }
  std::int32_t SetTriggerMode(bool on, const char* device = nullptr) const {
    return SetTriggerMode_(device, on ? 1 : 0);
  }
  std::int32_t SoftwareTrigger(const char* device = nullptr) const {
    return SoftwareTrigger_(device);
  }
  std::int32_t ForceIncompleteFrame(const char* device = nullptr) const {
    return ForceIncompleteFrame_(device);
  }
  std::int32_t PauseFills(bool paused) const { return PauseFills_(paused ? 1 : 0); }
  std::uint32_t PausedFills() const { return GetPausedFills_(); }
  // With the defaults the entry point answers `result` from the next call on, until reset. With
  // skipCalls 2 and times 1, two calls run normally, the third answers `result` and the fourth
  // runs normally again.
  std::int32_t InjectResult(const char* entryPoint, std::int32_t result,
                            std::uint64_t skipCalls = 0, std::uint64_t times = 0) const {
    return InjectResult_(entryPoint, result, skipCalls, times);
  }
  // A misspelt entry point also gives 0, so a check that something was not called passes for a
  // wrong name.
  std::uint64_t CallCount(const char* entryPoint) const { return GetCallCount_(entryPoint); }
  // The last call's integral arguments (see KdSimGetLastCallArgs); empty when never called.
  std::vector<std::uint64_t> LastCallArgs(const char* entryPoint) const {
    std::uint64_t args[16] = {};
    const std::uint32_t n = GetLastCallArgs_(entryPoint, args, 16);
    // The function returns how many arguments were recorded, which may be more than it copied, so
    // the count is capped at the array's 16 slots.
    return std::vector<std::uint64_t>(args, args + (n < 16 ? n : 16));
  }
  // Gives 0 for an argument that was not recorded as well as for a recorded 0; LastCallArgs tells
  // the two apart by its length.
  std::uint64_t LastCallArg(const char* entryPoint, std::uint32_t index) const {
    std::uint64_t args[16] = {};
    const std::uint32_t n = GetLastCallArgs_(entryPoint, args, 16);
    // The second test keeps the read inside the array should more than 16 arguments be reported.
    return index < n && index < 16 ? args[index] : 0;
  }
  // Asks for the size first, then fetches the text. An empty result can mean no call, an entry
  // point without a text argument, a null text or a failed fetch.
  std::string LastCallText(const char* entryPoint) const {
    std::size_t size = 0;
    if (GetLastCallText_(entryPoint, nullptr, &size) != 0 || size == 0) return {};
    std::string text(size, '\0');
    if (GetLastCallText_(entryPoint, &text[0], &size) != 0) return {};
    // The reported size includes the closing NUL: "cam" arrives as 4 bytes and is cut to 3
    // characters, so that comparisons with a literal hold.
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  void ClearCallLog() const { ClearCallLog_(); }
  std::int32_t SetEventSupport(std::int32_t moduleKind, std::int32_t eventType,
                               bool supported) const {
    return SetEventSupport_(moduleKind, eventType, supported ? 1 : 0);
  }
  // Success is a count of registrations reached, not 0 as in most wrappers here: 0 means that
  // nobody was registered, and errors are negative.
  std::int32_t PushEvent(std::int32_t moduleKind, const char* moduleId, std::int32_t eventType,
                         std::int32_t idType, const void* id, std::size_t idSize,
                         std::int32_t valueType, const void* value, std::size_t valueSize) const {
    return PushEvent_(moduleKind, moduleId, eventType, idType, id, idSize, valueType, value,
                      valueSize);
  }
  // Throws when the stream does not exist.
  KdSimStreamState StreamState(const char* stream = nullptr) const {
    // No return code reaches the caller: a non-zero answer becomes the exception, so a returned
    // snapshot was filled by the producer.
    KdSimStreamState state{};
    if (GetStreamState_(stream, &state) != 0) throw std::runtime_error("no such open stream");
    return state;
  }
  // Works with a container of void* that has assign, resize and data. Its old contents are
  // replaced, not appended to. After an error it may be unchanged or hold null entries, so read it
  // only when the result is 0.
  template <typename Vector>
  std::int32_t StreamQueue(std::int32_t queue, Vector& handles,
                           const char* stream = nullptr) const {
    // The engine thread may deliver between the size query and the fetch: ask again then.
    std::int32_t rc = GenTL::GC_ERR_BUFFER_TOO_SMALL;
    // Starting from the "too small" code lets the first pass run. Only that code leads to another
    // attempt, and after 100 of them it is returned to the caller, so a queue that keeps growing
    // cannot hang a test.
    for (int attempt = 0; attempt < 100 && rc == GenTL::GC_ERR_BUFFER_TOO_SMALL; ++attempt) {
      std::size_t count = 0;
      rc = GetStreamQueue_(stream, queue, nullptr, &count);
      if (rc != 0) return rc;
      handles.assign(count, nullptr);
      if (count == 0) return 0;  // a null buffer would be taken as another size query
      rc = GetStreamQueue_(stream, queue, handles.data(), &count);
      // The fetch writes back the number of entries it delivered. If 3 were counted and one left
      // the queue meanwhile, count is now 2 and the unused null entry is dropped; had the queue
      // grown to 4, the fetch would have failed and the loop would have counted again.
      if (rc == 0) handles.resize(count);
    }
    return rc;
  }
  std::int32_t SetBufferCustomInfo(std::int32_t cmd, const void* data, std::size_t size) const {
    return SetBufferCustomInfo_(cmd, data, size);
  }
  std::int32_t SetUrlForm(std::int32_t moduleKind, std::int32_t form) const {
    return SetPortUrlForm_(moduleKind, form);
  }
  std::int32_t SetUrlText(std::int32_t moduleKind, const char* url) const {
    return SetPortUrlText_(moduleKind, url);
  }
  // The plain description text; empty for a kind without a port.
  std::string DescriptionText(std::int32_t moduleKind) const {
    std::size_t size = 0;
    if (GetDescriptionText_(moduleKind, nullptr, &size) != 0 || size == 0) return {};
    std::string text(size, '\0');
    if (GetDescriptionText_(moduleKind, &text[0], &size) != 0) return {};
    // The size counts the closing zero, so a text of 3 characters reports 4 and loses its last
    // byte here.
    text.resize(size - 1);
    return text;
  }

 private:
  // Fn is deduced from the member, so the pointer gets the signature declared in KdSimControl.h.
  // dlsym knows only names: a producer built with a different signature would still resolve, and
  // calling it would be undefined behaviour.
  template <typename Fn>
  void Resolve(Fn& fn, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("producer lacks ") + name);
    // dlsym returns an object pointer; POSIX requires that converting it to a function pointer
    // works.
    fn = reinterpret_cast<Fn>(symbol);
  }

  // Never null once the constructor has finished, which is why the destructor closes it without a
  // test.
  void* handle_ = nullptr;
  // decltype does not evaluate its operand, so these declarations need no linking against the
  // producer. They also follow the header: after a signature change there, a wrapper whose
  // arguments no longer convert stops compiling.
  decltype(&::KdSimReset) Reset_ = nullptr;
  decltype(&::KdSimSetInfoText) SetInfoText_ = nullptr;
  decltype(&::KdSimSetGenTLVersion) SetGenTLVersion_ = nullptr;
  decltype(&::KdSimClearInterfaces) ClearInterfaces_ = nullptr;
  decltype(&::KdSimAddInterface) AddInterface_ = nullptr;
  decltype(&::KdSimRemoveInterface) RemoveInterface_ = nullptr;
  decltype(&::KdSimAddDevice) AddDevice_ = nullptr;
  decltype(&::KdSimRemoveDevice) RemoveDevice_ = nullptr;
  decltype(&::KdSimSetDeviceInfoText) SetDeviceInfoText_ = nullptr;
  decltype(&::KdSimSetDeviceAccessStatus) SetDeviceAccessStatus_ = nullptr;
  decltype(&::KdSimSetDeviceStreams) SetDeviceStreams_ = nullptr;
  decltype(&::KdSimSetCameraGeometry) SetCameraGeometry_ = nullptr;
  decltype(&::KdSimSetFrameRate) SetFrameRate_ = nullptr;
  decltype(&::KdSimSetTriggerMode) SetTriggerMode_ = nullptr;
  decltype(&::KdSimSoftwareTrigger) SoftwareTrigger_ = nullptr;
  decltype(&::KdSimForceIncompleteFrame) ForceIncompleteFrame_ = nullptr;
  decltype(&::KdSimPauseFills) PauseFills_ = nullptr;
  decltype(&::KdSimGetPausedFills) GetPausedFills_ = nullptr;
  decltype(&::KdSimInjectResult) InjectResult_ = nullptr;
  decltype(&::KdSimGetCallCount) GetCallCount_ = nullptr;
  decltype(&::KdSimGetLastCallArgs) GetLastCallArgs_ = nullptr;
  decltype(&::KdSimGetLastCallText) GetLastCallText_ = nullptr;
  decltype(&::KdSimClearCallLog) ClearCallLog_ = nullptr;
  decltype(&::KdSimSetEventSupport) SetEventSupport_ = nullptr;
  decltype(&::KdSimPushEvent) PushEvent_ = nullptr;
  decltype(&::KdSimGetStreamState) GetStreamState_ = nullptr;
  decltype(&::KdSimGetStreamQueue) GetStreamQueue_ = nullptr;
  decltype(&::KdSimSetBufferCustomInfo) SetBufferCustomInfo_ = nullptr;
  decltype(&::KdSimSetPortURLForm) SetPortUrlForm_ = nullptr;
  decltype(&::KdSimSetPortURLText) SetPortUrlText_ = nullptr;
  decltype(&::KdSimGetDescriptionText) GetDescriptionText_ = nullptr;
};

}  // namespace kdsim
