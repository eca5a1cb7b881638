// Chunk ports: registers on a Port with a ChunkID read the attached buffer's chunk of that ID,
// are not available without it, see a new buffer at once (caches dropped, callbacks fired) and
// never read outside their chunk.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "GenApi/ChunkAdapter.h"
#include "support/Load.h"

using namespace GenApi;
using genapi_test::Describe;
using genapi_test::LoadedMap;

namespace {

const std::string kChunks = Describe(R"(
<IntReg Name="Stamp"><Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode>
  <pPort>StampPort</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
<IntSwissKnife Name="StampPlusOne"><pVariable Name="S">Stamp</pVariable><Formula>S+1</Formula></IntSwissKnife>
<IntReg Name="Count"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>CountPort</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="Wide"><Address>2</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>CountPort</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="Odd"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>OddPort</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
<Port Name="StampPort"><ChunkID>ABCD0001</ChunkID></Port>
<Port Name="CountPort"><ChunkID>0x10</ChunkID></Port>
<Port Name="OddPort"><ChunkID>not-hex</ChunkID></Port>
)");

// A buffer of 8-byte stamp chunk at 0 and 4-byte count chunk at 16, with the given values.
struct Buffer {
  std::array<std::uint8_t, 24> bytes{};
  Buffer(std::uint64_t stamp, std::uint32_t count) {
    std::memcpy(bytes.data(), &stamp, 8);
    std::memcpy(bytes.data() + 16, &count, 4);
  }
};
const std::vector<SingleChunkData> kLayout = {{0xABCD0001, 0, 8}, {0x10, 16, 4}};

std::int64_t Value(LoadedMap& map, const char* name) {
  return CIntegerPtr(map.Node(name))->GetValue();
}

bool Available(LoadedMap& map, const char* name) {
  const EAccessMode mode = map.Node(name)->GetAccessMode();
  return mode != NA && mode != NI;
}

TEST(ChunkPorts, ReadTheAttachedBufferAndNothingElse) {
  LoadedMap map(kChunks);
  CChunkAdapter adapter(map.map._GetNodeMap());
  EXPECT_TRUE(adapter.HasChunkPorts());
  EXPECT_FALSE(Available(map, "Stamp"));

  Buffer first(41, 7), second(99, 8);
  adapter.AttachBuffer(first.bytes.data(), first.bytes.size(), kLayout.data(), kLayout.size());
  EXPECT_EQ(Value(map, "Stamp"), 41);
  EXPECT_EQ(Value(map, "StampPlusOne"), 42);  // cached through a formula
  EXPECT_EQ(Value(map, "Count"), 7);
  EXPECT_EQ(map.Node("Count")->GetAccessMode(), RO);  // chunk data are read-only
  EXPECT_THROW(CIntegerPtr(map.Node("Count"))->SetValue(3), GenICam::AccessException);
  EXPECT_THROW(Value(map, "Wide"), GenICam::GenericException);  // bytes 2..5 of a 4-byte chunk
  EXPECT_FALSE(Available(map, "Odd"));                          // its ChunkID matches nothing

  // Same layout, other buffer: no cached value of the first survives.
  adapter.UpdateBuffer(second.bytes.data(), second.bytes.size());
  EXPECT_EQ(Value(map, "Stamp"), 99);
  EXPECT_EQ(Value(map, "StampPlusOne"), 100);
  EXPECT_EQ(Value(map, "Count"), 8);

  adapter.DetachBuffer();
  EXPECT_FALSE(Available(map, "Stamp"));
  EXPECT_FALSE(Available(map, "StampPlusOne"));
  // The layout is kept for the next buffer.
  adapter.UpdateBuffer(first.bytes.data(), first.bytes.size());
  EXPECT_EQ(Value(map, "Stamp"), 41);
}

TEST(ChunkPorts, ChunksOutsideTheBufferOrMissingLeaveTheirPortUnavailable) {
  LoadedMap map(kChunks);
  CChunkAdapter adapter(map.map._GetNodeMap());
  Buffer buffer(5, 6);
  const std::vector<SingleChunkData> bad = {
      {0xABCD0001, 20, 8},  // runs past the end
      {0x10, -4, 4},        // before the start
  };
  adapter.AttachBuffer(buffer.bytes.data(), buffer.bytes.size(), bad.data(), bad.size());
  EXPECT_FALSE(Available(map, "Stamp"));
  EXPECT_FALSE(Available(map, "Count"));

  adapter.AttachBuffer(buffer.bytes.data(), buffer.bytes.size(), kLayout.data(), 1);
  EXPECT_EQ(Value(map, "Stamp"), 5);
  EXPECT_FALSE(Available(map, "Count"));
  // A shorter buffer for the same layout: the chunk that no longer fits is not read.
  adapter.UpdateBuffer(buffer.bytes.data(), 4);
  EXPECT_FALSE(Available(map, "Stamp"));
}

TEST(ChunkPorts, AttachFiresTheCallbacksOfWhatReadsTheChunks) {
  LoadedMap map(kChunks);
  CChunkAdapter adapter(map.map._GetNodeMap());
  int fired = 0;
  Register(map.Node("StampPlusOne"), [&](INode*) { ++fired; });
  Buffer buffer(1, 2);
  adapter.AttachBuffer(buffer.bytes.data(), buffer.bytes.size(), kLayout.data(), kLayout.size());
  EXPECT_GE(fired, 1);
  const int afterAttach = fired;
  adapter.DetachBuffer();
  EXPECT_GT(fired, afterAttach);
}

TEST(ChunkPorts, ReadersSeeOneBufferOrTheOtherWhileTheHostSwitches) {
  LoadedMap map(kChunks);
  CChunkAdapter adapter(map.map._GetNodeMap());
  Buffer a(1000, 1), b(2000, 2);
  adapter.AttachBuffer(a.bytes.data(), a.bytes.size(), kLayout.data(), kLayout.size());
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    CIntegerPtr stamp = map.Node("Stamp");
    while (!stop) {
      const std::int64_t value = stamp->GetValue();
      if (value != 1000 && value != 2000) ++wrong;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    const Buffer& next = i % 2 ? a : b;
    adapter.UpdateBuffer(next.bytes.data(), next.bytes.size());
  }
  stop = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
