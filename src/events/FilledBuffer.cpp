// The per-image lookup of the acquisition loop: the host's buffer that the next new-buffer
// event delivered. Nothing here allocates unless the notice is written.
#include <stdexcept>
#include <string>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Event.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(const BufferList& buffers,
                                                      const std::shared_ptr<CEvent>& cEvent) {
  static constexpr std::string_view kContext = "CDataStream GetFilledBuffer";
  return detail::RunOperation(kContext, [&]() -> std::shared_ptr<CBuffer> {
    if (!cEvent) throw std::invalid_argument("no event given");
    if (!cEvent->IsNewEventAvailable()) return nullptr;
    void* const handle = cEvent->GetNewBufferData();
    for (const std::shared_ptr<CBuffer>& buffer : buffers) {
      if (buffer && detail::InternalAccess::Handle(*buffer) == handle) return buffer;
    }
    // The notice names the handle by its low 32 bits.
    const auto handleText =
        std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
    detail::LogMessage("strNoBufferHandleFound", {handleText, kContext});
    return nullptr;
  });
}

}  // namespace KdGenericDeviceAccess
