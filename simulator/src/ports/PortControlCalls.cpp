// Control calls for the port descriptions: the URL form per kind of module, and the plain text.
#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "KdSimRegisters.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "ports/Descriptions.h"
#include "ports/PortUrls.h"

using namespace GenTL;
using namespace kdsim;

namespace {

bool HasPort(std::int32_t moduleKind) {
  return moduleKind >= KDSIM_MODULE_SYSTEM && moduleKind <= KDSIM_MODULE_STREAM;
}

}  // namespace

KDSIM_EXPORT int32_t KdSimSetPortURLForm(int32_t moduleKind, int32_t form) {
  return RunControl([&](State& s) -> std::int32_t {
    if (!HasPort(moduleKind) || !IsUrlForm(form)) return GC_ERR_INVALID_PARAMETER;
    s.world.portUrls[static_cast<std::size_t>(moduleKind)].form = form;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetPortURLText(int32_t moduleKind, const char* url) {
  return RunControl([&](State& s) -> std::int32_t {
    if (!HasPort(moduleKind) || url == nullptr) return GC_ERR_INVALID_PARAMETER;
    s.world.portUrls[static_cast<std::size_t>(moduleKind)] = {KDSIM_URL_TEXT, url};
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimGetDescriptionText(int32_t moduleKind, char* text, size_t* size) {
  return RunControl([&](State&) -> std::int32_t {
    if (!HasPort(moduleKind)) return GC_ERR_INVALID_PARAMETER;
    const Description& d = DescriptionOf(static_cast<Kind>(moduleKind));
    return Answer(InfoValue::String(std::string(d.text)), {nullptr, text, size});
  });
}
