// The described producer answers outside its register space as a GenTL producer must, so that
// the tool's tests see the code a real camera gives for a bad address.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <GenTL/GenTL.h>

#include <cstdint>

namespace kdga_test {
namespace {

class DescribedProducerPort : public testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen(KDGA_DESCRIBED_PRODUCER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    auto devGetPort = Symbol<GenTL::PDevGetPort>("DevGetPort");
    read_ = Symbol<GenTL::PGCReadPort>("GCReadPort");
    write_ = Symbol<GenTL::PGCWritePort>("GCWritePort");
    ASSERT_TRUE(devGetPort && read_ && write_);
    ASSERT_EQ(devGetPort(nullptr, &port_), GenTL::GC_ERR_SUCCESS);
  }
  void TearDown() override {
    if (library_ != nullptr) dlclose(library_);
  }
  template <typename Fn>
  Fn Symbol(const char* name) {
    return reinterpret_cast<Fn>(dlsym(library_, name));
  }

  void* library_ = nullptr;
  GenTL::PGCReadPort read_ = nullptr;
  GenTL::PGCWritePort write_ = nullptr;
  GenTL::PORT_HANDLE port_ = nullptr;
};

TEST_F(DescribedProducerPort, AnAccessOutsideTheRegistersIsAnInvalidAddress) {
  std::uint8_t bytes[8] = {};
  for (std::uint64_t address : {std::uint64_t{0x7C}, std::uint64_t{0x80}, std::uint64_t{0x1000}}) {
    std::size_t size = sizeof bytes;
    EXPECT_EQ(read_(port_, address, bytes, &size), GenTL::GC_ERR_INVALID_ADDRESS) << address;
    size = sizeof bytes;
    EXPECT_EQ(write_(port_, address, bytes, &size), GenTL::GC_ERR_INVALID_ADDRESS) << address;
  }
  std::size_t size = 4;
  EXPECT_EQ(read_(port_, 0, bytes, &size), GenTL::GC_ERR_SUCCESS);
}

}  // namespace
}  // namespace kdga_test
