// The heap that building a feature map over a large description takes at its peak: one copy
// of the text (the description text the map keeps) and the node map's parsed copy, whether
// the text comes zipped or plain from the registers or from a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../Descriptions.h"
#include "../FakePort.h"
#include "../ZipBuilder.h"
#include "HeapCounter.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "frame/InternalAccess.h"

namespace {

using kdga_test::FakePort;
using KdGenericDeviceAccess::CFeatureMap;

// The minimal description padded with white space to `size` bytes: it compresses a
// thousandfold, as a zip bomb does, and still loads.
std::string PaddedDescription(std::size_t size) {
  std::string text = kdga_test::kMinimalDescription;
  const std::size_t end = text.rfind("</RegisterDescription>");
  text.insert(end, size - text.size(), ' ');
  return text;
}

struct Source {
  const char* what;
  // Serves `text` through the port or a file; returns the URL.
  std::function<std::string(const FakePort&, const std::string&)> serve;
};

const Source kSources[] = {
    {"zipped registers",
     [](const FakePort& port, const std::string& text) {
       const auto zip = kdga_test::BuildZip({{"Device.xml", text}});
       port.SetRegisters(0x1000, std::string(zip.begin(), zip.end()));
       char url[64];
       std::snprintf(url, sizeof url, "local:Device.zip;1000;%zX", zip.size());
       return std::string(url);
     }},
    {"plain registers",
     [](const FakePort& port, const std::string& text) {
       port.SetRegisters(0x1000, text);
       char url[64];
       std::snprintf(url, sizeof url, "local:Device.xml;1000;%zX", text.size());
       return std::string(url);
     }},
    {"file",
     [](const FakePort&, const std::string& text) {
       const std::string path = "/tmp/kdga_peak_" + std::to_string(getpid()) + ".xml";
       std::ofstream(path, std::ios::binary) << text;
       return "file://" + path;
     }},
};

void PrintTo(const Source& source, std::ostream* out) {
  *out << source.what;
}

class DescriptionPeak : public testing::TestWithParam<Source> {};

TEST_P(DescriptionPeak, KeepsOneCopyBesideTheParsedOne) {
  constexpr std::size_t kSize = 32u * 1024u * 1024u;
  FakePort port(FAKE_PORT_FULL_PATH);
  std::string text = PaddedDescription(kSize);
  port.SetUrl(GetParam().serve(port, text));
  text = std::string();  // the port or the file holds it now
  // The plain register space holds its own copy: measured from here on.
  const std::size_t before = kdga_test::LiveHeap();
  kdga_test::ResetPeakHeap();
  CFeatureMap map(KdGenericDeviceAccess::detail::InternalAccess::Key(), FakePort::Handle(),
                  port.Library(), {});
  const std::size_t peak = kdga_test::PeakHeap() - before;
  ASSERT_EQ(map.Features().size(), 1u);
  EXPECT_EQ(map.XMLContent()->size(), kSize);  // a copy for the caller, after the measurement
  RecordProperty("peak_bytes", std::to_string(peak));
  std::printf("%s: peak %.1f MiB for a %.1f MiB description\n", GetParam().what,
              static_cast<double>(peak) / (1 << 20), static_cast<double>(kSize) / (1 << 20));
  // The description text and the parser's copy; slack for everything small.
  EXPECT_LT(peak, 2 * kSize + kSize / 4);
  std::filesystem::remove("/tmp/kdga_peak_" + std::to_string(getpid()) + ".xml");
}

INSTANTIATE_TEST_SUITE_P(Sources, DescriptionPeak, testing::ValuesIn(kSources),
                         [](const auto& info) { return "Source" + std::to_string(info.index); });

}  // namespace
