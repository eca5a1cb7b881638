// Several host threads reading and writing the features of one node map while change callbacks
// fire on the writers' threads.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

constexpr int kRounds = 300;

TEST_F(HardeningTest, ThreadsReadAndWriteOneMapWhileCallbacksFire) {
  ASSERT_TRUE(OpenTree(Level::kDevice));
  const auto map = tree_.device->RemoteFeatureMap();
  ASSERT_NE(map, nullptr);
  const auto gain = map->Find("Gain");
  const auto exposure = map->Find("ExposureTime");
  const auto temperature = map->Find("DeviceTemperature");
  const auto width = map->Find("Width");
  ASSERT_TRUE(gain && exposure && temperature && width);

  std::atomic<int> gainChanges{0};
  std::atomic<int> exposureChanges{0};
  gain->RegisterCallback([&] { gainChanges.fetch_add(1); });
  exposure->RegisterCallback([&] {
    // A callback may read the map it fires in: it runs on the writer's thread, in the map's lock.
    (void)gain->IsReadable();
    exposureChanges.fetch_add(1);
  });

  std::atomic<int> failedWrites{0};
  std::atomic<int> badReads{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!gain->SetFloatValue(i % 24)) failedWrites.fetch_add(1);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (!exposure->SetFloatValue(100.0 + i)) failedWrites.fetch_add(1);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      const double g = gain->GetFloatValue();
      if (g < 0.0 || g > 24.0) badReads.fetch_add(1);
      if (width->GetIntegerValue() != 640) badReads.fetch_add(1);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (temperature->GetFloatValue() <= 0.0) badReads.fetch_add(1);
      if (!exposure->IsWriteable()) badReads.fetch_add(1);
    }
  });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(failedWrites.load(), 0);
  EXPECT_EQ(badReads.load(), 0);
  EXPECT_GE(gainChanges.load(), kRounds);
  EXPECT_GE(exposureChanges.load(), kRounds);
  // The last writes are what the registers hold.
  EXPECT_EQ(gain->GetFloatValue(), (kRounds - 1) % 24);
  EXPECT_EQ(exposure->GetFloatValue(), 100.0 + kRounds - 1);
  gain->UnregisterCallback();
  exposure->UnregisterCallback();
  EXPECT_EQ(Bodies(), Lines{});
}

}  // namespace
}  // namespace kdga_test
