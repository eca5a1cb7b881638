// CTransportLayer: the IPort that carries a node map's register accesses to one module port.
#pragma once

#include <GenApi/IPort.h>

#include <cstdint>

#include <GenTL/GenTL.h>
#include "frame/ProducerLibrary.h"

namespace KdGenericDeviceAccess::detail {

class CTransportLayer final : public GenApi::IPort {
 public:
  // Resolves GCReadPort and GCWritePort once; never raises. Keeps the producer library loaded
  // for as long as the adapter exists.
  CTransportLayer(void* portHandle, LibraryShare library) noexcept;

  // One GCReadPort call into GenApi's buffer; a failure is logged and raised
  // (CTransportException "Read").
  void Read(void* buffer, std::int64_t address, std::int64_t length) override;
  // One GCWritePort call; a failure is logged and raised (CTransportException "Write").
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override;
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

 private:
  void* const portHandle_;
  const LibraryShare library_;
  GenTL::PGCReadPort read_ = nullptr;
  GenTL::PGCWritePort write_ = nullptr;
};

}  // namespace KdGenericDeviceAccess::detail
