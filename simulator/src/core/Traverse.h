// Walks over the open modules, for the control calls that choose modules by ID.
#pragma once

#include <string_view>

#include "core/Modules.h"
#include "core/State.h"

namespace kdsim {

template <typename Fn>
void ForEachOpenDevice(State& s, Fn&& fn) {
  if (!s.system) return;
  for (const auto& i : s.system->interfaces)
    for (const auto& d : i->devices) fn(*d);
}

template <typename Fn>
void ForEachOpenStream(State& s, Fn&& fn) {
  ForEachOpenDevice(s, [&](Device& d) {
    for (const auto& st : d.streams) fn(*st);
  });
}

// "interfaceId/deviceId" or "deviceId".
inline bool DeviceMatches(const Device& d, std::string_view selector) {
  const auto slash = selector.find('/');
  if (slash == std::string_view::npos) return d.model->id == selector;
  return d.parent->model->id == selector.substr(0, slash) &&
         d.model->id == selector.substr(slash + 1);
}

// "deviceId/streamId" or "streamId"; null or "" matches every stream.
inline bool StreamMatches(const Stream& st, const char* selector) {
  if (selector == nullptr || *selector == '\0') return true;
  const std::string_view sel(selector);
  const auto slash = sel.rfind('/');
  if (slash == std::string_view::npos) return st.id == sel;
  return st.id == sel.substr(slash + 1) && DeviceMatches(*st.device, sel.substr(0, slash));
}

inline Stream* FindOpenStream(State& s, const char* selector) {
  Stream* found = nullptr;
  ForEachOpenStream(s, [&](Stream& st) {
    if (found == nullptr && StreamMatches(st, selector)) found = &st;
  });
  return found;
}

}  // namespace kdsim
