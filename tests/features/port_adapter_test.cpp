// CTransportLayer over the fake port producer: one producer call per request, failed reads
// and writes logged and raised.
#include <gtest/gtest.h>

#include <cstring>

#include "FakePort.h"
#include "KdGenericDeviceAccess/TransportException.h"
#include "RecordingLog.h"
#include "features/PortAdapter.h"

namespace {

using kdga_test::FakePort;
using KdGenericDeviceAccess::CTransportException;
using KdGenericDeviceAccess::detail::CTransportLayer;

class PortAdapterTest : public kdga_test::LoggingTest {
 protected:
  FakePort port_{FAKE_PORT_FULL_PATH};
};

TEST_F(PortAdapterTest, ReadIsOneCallIntoTheCallersBuffer) {
  port_.SetRegisters(0x8000000000001000ull, std::string("\x11\x22\x33\x44", 4));
  CTransportLayer adapter(FakePort::Handle(), port_.Library());
  std::uint8_t buffer[4] = {};
  adapter.Read(buffer, static_cast<std::int64_t>(0x8000000000001000ull), 4);
  EXPECT_EQ(std::memcmp(buffer, "\x11\x22\x33\x44", 4), 0);
  EXPECT_EQ(port_.Calls("GCReadPort"), 1);
  EXPECT_EQ(port_.LastPortHandle(), FakePort::Handle());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(PortAdapterTest, FailedReadIsLoggedOnceAndRaisesTransportException) {
  port_.Inject("GCReadPort", 1, -1010);
  port_.SetFailedReadFill(0xAB);
  CTransportLayer adapter(FakePort::Handle(), port_.Library());
  std::uint8_t buffer[3] = {1, 2, 3};
  try {
    adapter.Read(buffer, 0x10, 3);
    FAIL() << "no exception";
  } catch (const CTransportException& failure) {
    EXPECT_EQ(failure.Text(), "Read");
  }
  EXPECT_EQ(Bodies(),
            std::vector<std::string>{"Error '-1010' after execution of procedure 'GCReadPort' in "
                                     "'CTransportLayer Read'."});
}

TEST_F(PortAdapterTest, WriteIsOneCallFromTheCallersBuffer) {
  port_.SetRegisters(0x20, std::string(4, '\0'));
  CTransportLayer adapter(FakePort::Handle(), port_.Library());
  adapter.Write("\x01\x02\x03\x04", 0x20, 4);
  EXPECT_EQ(port_.GetRegisters(0x20, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(port_.Calls("GCWritePort"), 1);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(PortAdapterTest, FailedWriteIsLoggedOnceAndRaisesTransportException) {
  port_.Inject("GCWritePort", 1, -1005);
  CTransportLayer adapter(FakePort::Handle(), port_.Library());
  try {
    adapter.Write("\x01", 0x20, 1);
    FAIL() << "no exception";
  } catch (const CTransportException& failure) {
    EXPECT_EQ(failure.Text(), "Write");
  }
  EXPECT_EQ(Bodies(),
            std::vector<std::string>{"Error '-1005' after execution of procedure 'GCWritePort' in "
                                     "'CTransportLayer Write'."});
}

TEST_F(PortAdapterTest, AccessModeIsAlwaysReadWrite) {
  CTransportLayer adapter(nullptr, port_.Library());
  EXPECT_EQ(adapter.GetAccessMode(), GenApi::RW);
  CTransportLayer withoutLibrary(nullptr, nullptr);
  EXPECT_EQ(withoutLibrary.GetAccessMode(), GenApi::RW);
}

TEST_F(PortAdapterTest, KeepsTheProducerLibraryLoaded) {
  std::weak_ptr<KdGenericDeviceAccess::detail::ProducerLibrary> library;
  std::unique_ptr<CTransportLayer> adapter;
  {
    FakePort port(FAKE_PORT_FULL_PATH);
    library = port.Library();
    adapter = std::make_unique<CTransportLayer>(FakePort::Handle(), port.Library());
  }
  EXPECT_FALSE(library.expired());
  adapter.reset();
  EXPECT_TRUE(library.expired());
}

TEST_F(PortAdapterTest, WithoutReadEntryPointWriteIsNotLookedFor) {
  FakePort withoutPortIo(FAKE_PORT_NO_PORT_IO_PATH);
  CTransportLayer adapter(FakePort::Handle(), withoutPortIo.Library());
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCReadPort'."});
  log_->Clear();
  // Nothing can be read or written: a failure each time, reported once at construction.
  std::uint8_t buffer[2] = {7, 7};
  EXPECT_THROW(adapter.Read(buffer, 0, 2), CTransportException);
  EXPECT_THROW(adapter.Write(buffer, 0, 2), CTransportException);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(PortAdapterTest, WithoutWriteEntryPointReadsStillWork) {
  FakePort withoutWrite(FAKE_PORT_NO_WRITE_PATH);
  withoutWrite.SetRegisters(0, std::string("\x05", 1));
  CTransportLayer adapter(FakePort::Handle(), withoutWrite.Library());
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCWritePort'."});
  log_->Clear();
  std::uint8_t value = 0;
  adapter.Read(&value, 0, 1);
  EXPECT_EQ(value, 5);
  // Nothing can be written: GenApi must not take the value as stored.
  EXPECT_THROW(adapter.Write(&value, 0, 1), CTransportException);
  EXPECT_TRUE(Bodies().empty());
}

}  // namespace
