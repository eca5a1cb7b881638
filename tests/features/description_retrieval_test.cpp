// Fetching a module's description through its port: URL forms, zipped and plain
// register blocks, files, the string mapping and every failure line, seen
// through CFeatureMap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Descriptions.h"
#include "FakePort.h"
#include "KdGenericDeviceAccess/Feature.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "RecordingLog.h"
#include "ZipBuilder.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::BuildZip;
using kdga_test::FakePort;
using kdga_test::kMinimalDescription;
using kdga_test::WithAnswer;
using KdGenericDeviceAccess::CFeatureMap;
using KdGenericDeviceAccess::StringMapping;

constexpr const char* kRejectedPrefix = "Exception in 'CFeatureMap ReadXMLDescription', error is '";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Hex(std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%zX", value);
  return text;
}

class RetrievalTest : public kdga_test::LoggingTest {
 protected:
  std::unique_ptr<CFeatureMap> Build(StringMapping mapping = {}) const {
    return Build(port_, std::move(mapping));
  }
  static std::unique_ptr<CFeatureMap> Build(const FakePort& port, StringMapping mapping = {}) {
    return std::make_unique<CFeatureMap>(InternalAccess::Key(), FakePort::Handle(), port.Library(),
                                         std::move(mapping));
  }

  FakePort port_{FAKE_PORT_FULL_PATH};
};

// ---- register-held descriptions, one row per URL form ----

struct LocalRow {
  const char* what;
  // Serves the description in some form; returns the URL.
  std::function<std::string(const FakePort&)> serve;
  bool loads;
  std::vector<std::string> lines;
  int registerReads;
};

void PrintTo(const LocalRow& row, std::ostream* out) {
  *out << row.what;
}

std::string Serve(const FakePort& port, std::uint64_t address, const std::string& bytes,
                  const std::string& urlHead, const std::string& urlTail = "") {
  port.SetRegisters(address, bytes);
  return urlHead + ";" + Hex(address) + ";" + Hex(bytes.size()) + urlTail;
}

std::string ZipBytes(const std::vector<kdga_test::ZipEntry>& entries) {
  const auto bytes = BuildZip(entries);
  return std::string(bytes.begin(), bytes.end());
}

const std::string kUnpackLine = "Could not unpack the description zip file.";

const LocalRow kLocalRows[] = {
    {"plain",
     [](const FakePort& p) { return Serve(p, 0x400, kMinimalDescription, "local:Device.xml"); },
     true,
     {},
     1},
    {"capital scheme and ///",
     [](const FakePort& p) { return Serve(p, 0x400, kMinimalDescription, "Local:///Device.xml"); },
     true,
     {},
     1},
    {"trailing separator",
     [](const FakePort& p) {
       return Serve(p, 0x400, kMinimalDescription, "local:Device.xml", ";");
     },
     true,
     {},
     1},
    {"zipped, first of several entries",
     [](const FakePort& p) {
       return Serve(p, 0xFFF000,
                    ZipBytes({{"z.xml", kMinimalDescription}, {"Device.xml", "<broken"}}),
                    "local:///Cam.zip");
     },
     true,
     {},
     1},
    {"upper-case XML",
     [](const FakePort& p) { return Serve(p, 0x400, kMinimalDescription, "local:Cam.XML"); },
     false,
     {},
     1},
    {"upper-case ZIP",
     [](const FakePort& p) {
       return Serve(p, 0x400, ZipBytes({{"a.xml", kMinimalDescription}}), "LOCAL:Cam.ZIP");
     },
     false,
     {},
     1},
    {"other extension",
     [](const FakePort& p) { return Serve(p, 0x400, kMinimalDescription, "local:Cam.txt"); },
     false,
     {},
     1},
    {"two fields",
     [](const FakePort& p) {
       p.SetRegisters(0x400, kMinimalDescription);
       return std::string("local:Device.xml;400");
     },
     false,
     {},
     0},
    {"length 0",
     [](const FakePort& p) {
       p.SetRegisters(0x400, kMinimalDescription);
       return std::string("local:Device.xml;400;0");
     },
     false,
     {},
     0},
    {"web address",
     [](const FakePort&) { return std::string("http://cam.example/Device.xml"); },
     false,
     {},
     0},
    {"zip with a bad CRC",
     [](const FakePort& p) {
       return Serve(p, 0x400, ZipBytes({{"Device.xml", kMinimalDescription, true}}),
                    "local:Cam.zip");
     },
     false,
     {kUnpackLine},
     1},
    {"zip with a bad CRC, declared one byte longer than its data",
     [](const FakePort& p) {
       return Serve(p, 0x400, ZipBytes({{"Device.xml", kMinimalDescription, true, 1}}),
                    "local:Cam.zip");
     },
     false,
     {kUnpackLine},
     1},
    {"not a zip",
     [](const FakePort& p) { return Serve(p, 0x400, kMinimalDescription, "local:Cam.zip"); },
     false,
     {kUnpackLine},
     1},
};

class LocalDescription : public RetrievalTest, public testing::WithParamInterface<LocalRow> {};

TEST_P(LocalDescription, LoadsAsTheUrlSays) {
  const LocalRow& row = GetParam();
  port_.SetUrl(row.serve(port_));
  const auto map = Build();
  EXPECT_EQ(Bodies(), row.lines);
  EXPECT_EQ(port_.Calls("GCReadPort"), row.registerReads);
  if (row.loads) {
    EXPECT_EQ(map->XMLContent(), kMinimalDescription);
    ASSERT_EQ(map->Features().size(), 1u);
    EXPECT_EQ(map->Features()[0]->GetIntegerValue(), 42);
  } else {
    EXPECT_EQ(map->XMLContent(), std::nullopt);
    EXPECT_TRUE(map->Features().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(UrlForms, LocalDescription, testing::ValuesIn(kLocalRows),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST_F(RetrievalTest, RegisterBlockEndsWhereTheProducerSaysItStopped) {
  port_.SetRegisters(0x400, kMinimalDescription + "trailing garbage");
  port_.SetUrl("local:Device.xml;400;" + Hex(kMinimalDescription.size() + 16));
  port_.SetReadReportLimit(kMinimalDescription.size());
  const auto map = Build();
  EXPECT_EQ(map->XMLContent(), kMinimalDescription);
  EXPECT_EQ(map->Features().size(), 1u);
}

TEST_F(RetrievalTest, UrlWithoutClosingZeroIsTakenWhole) {
  port_.SetRegisters(0x400, kMinimalDescription);
  const std::string url = "local:Device.xml;400;" + Hex(kMinimalDescription.size());
  port_.SetUrl(url, url.size());
  EXPECT_EQ(Build()->XMLContent(), kMinimalDescription);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(RetrievalTest, UrlOfSizeZeroGivesNothingWithoutALine) {
  port_.SetUrl("", 0);
  const auto map = Build();
  EXPECT_EQ(map->XMLContent(), std::nullopt);
  EXPECT_TRUE(Bodies().empty());
  EXPECT_EQ(port_.Calls("GCReadPort"), 0);
}

// ---- asking for the URL ----

TEST_F(RetrievalTest, UrlInfoIsAskedForTheFirstUrlAndGetPortUrlNotAtAll) {
  port_.ServeLocal(kMinimalDescription);
  Build();
  EXPECT_EQ(port_.Calls("GCGetPortURLInfo"), 2);
  EXPECT_EQ(port_.Calls("GCGetPortURL"), 0);
  EXPECT_EQ(port_.LastPortHandle(), FakePort::Handle());
}

TEST_F(RetrievalTest, WithoutUrlInfoTheUrlComesFromGetPortUrlAfterOneNotice) {
  FakePort port(FAKE_PORT_NO_URLINFO_PATH);
  port.ServeLocal(kMinimalDescription);
  const auto map = Build(port);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCGetPortURLInfo'."});
  EXPECT_EQ(map->XMLContent(), kMinimalDescription);
  EXPECT_EQ(port.Calls("GCGetPortURL"), 2);
}

TEST_F(RetrievalTest, FailedUrlInfoSizeQueryFallsBackToGetPortUrl) {
  port_.ServeLocal(kMinimalDescription);
  port_.Inject("GCGetPortURLInfo", 1, -1003);
  const auto map = Build();
  EXPECT_EQ(Bodies(), std::vector<std::string>{
                          "Error '-1003' after execution of procedure 'GCGetPortURLInfo' in "
                          "'CFeatureMap ReadXMLDescription'."});
  EXPECT_EQ(map->XMLContent(), kMinimalDescription);
  EXPECT_EQ(port_.Calls("GCGetPortURL"), 2);
}

TEST_F(RetrievalTest, FailedUrlInfoFetchEndsTheRetrieval) {
  port_.ServeLocal(kMinimalDescription);
  port_.Inject("GCGetPortURLInfo", 2, -1016);
  const auto map = Build();
  EXPECT_EQ(Bodies(), std::vector<std::string>{
                          "Error '-1016' after execution of procedure 'GCGetPortURLInfo' in "
                          "'CFeatureMap ReadXMLDescription'."});
  EXPECT_EQ(map->XMLContent(), std::nullopt);
  EXPECT_EQ(port_.Calls("GCGetPortURL"), 0);
}

TEST_F(RetrievalTest, FailedGetPortUrlEndsTheRetrieval) {
  for (int failingCall : {1, 2}) {
    SCOPED_TRACE(failingCall);
    FakePort port(FAKE_PORT_NO_URLINFO_PATH);
    port.ServeLocal(kMinimalDescription);
    port.Inject("GCGetPortURL", failingCall, -1001);
    log_->Clear();
    const auto map = Build(port);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{
                            "Could not find the procedure 'GCGetPortURLInfo'.",
                            "Error '-1001' after execution of procedure 'GCGetPortURL' in "
                            "'CFeatureMap ReadXMLDescription'."}));
    EXPECT_EQ(map->XMLContent(), std::nullopt);
    EXPECT_EQ(port.Calls("GCReadPort"), 0);
  }
}

TEST_F(RetrievalTest, WithoutGetPortUrlNothingIsAsked) {
  FakePort port(FAKE_PORT_NO_URL_PATH);
  port.ServeLocal(kMinimalDescription);
  const auto map = Build(port);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCGetPortURL'."});
  EXPECT_EQ(port.Calls("GCGetPortURLInfo"), 0);
  EXPECT_TRUE(map->Features().empty());
}

TEST_F(RetrievalTest, WithoutReadPortNotEvenAFileUrlIsAskedFor) {
  FakePort port(FAKE_PORT_NO_PORT_IO_PATH);
  port.SetUrl("file:Device.xml");
  const auto map = Build(port);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Could not find the procedure 'GCReadPort'."});
  EXPECT_EQ(port.Calls("GCGetPortURLInfo"), 0);
  EXPECT_EQ(map->XMLContent(), std::nullopt);
}

TEST_F(RetrievalTest, FailedRegisterReadEndsTheRetrieval) {
  port_.ServeLocal(kMinimalDescription);
  port_.Inject("GCReadPort", 1, -1010);
  const auto map = Build();
  EXPECT_EQ(Bodies(),
            std::vector<std::string>{"Error '-1010' after execution of procedure 'GCReadPort' in "
                                     "'CFeatureMap ReadXMLDescription'."});
  EXPECT_EQ(map->XMLContent(), std::nullopt);
}

// ---- the string mapping ----

TEST_F(RetrievalTest, MappingTransformsRegisterTextOnce) {
  port_.ServeLocal(kMinimalDescription);
  int calls = 0;
  const auto map = Build([&](const std::string& text) -> std::optional<std::string> {
    ++calls;
    EXPECT_EQ(text, kMinimalDescription);
    return WithAnswer(7);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(map->XMLContent(), WithAnswer(7));
  ASSERT_EQ(map->Features().size(), 1u);
  EXPECT_EQ(map->Features()[0]->GetIntegerValue(), 7);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(RetrievalTest, MappingAppliesToTheUnpackedText) {
  const auto zip = BuildZip({{"Device.xml", kMinimalDescription}});
  port_.SetRegisters(0x400, zip);
  port_.SetUrl("local:Device.zip;400;" + Hex(zip.size()));
  std::string seen;
  const auto map = Build([&](const std::string& text) -> std::optional<std::string> {
    seen = text;
    return text;
  });
  EXPECT_EQ(seen, kMinimalDescription);
  EXPECT_EQ(map->Features().size(), 1u);
}

TEST_F(RetrievalTest, MappingWithoutTextIsACaughtFailure) {
  port_.ServeLocal(kMinimalDescription);
  const auto map = Build([](const std::string&) { return std::optional<std::string>(); });
  EXPECT_EQ(Bodies(), std::vector<std::string>{std::string(kRejectedPrefix) +
                                               "the description mapping returned no text."});
  EXPECT_EQ(map->XMLContent(), std::nullopt);
  EXPECT_TRUE(map->Features().empty());
}

TEST_F(RetrievalTest, FailingMappingIsACaughtFailure) {
  port_.ServeLocal(kMinimalDescription);
  const auto map = Build([](const std::string&) -> std::optional<std::string> {
    throw std::runtime_error("mapping failed");
  });
  EXPECT_EQ(Bodies(), std::vector<std::string>{std::string(kRejectedPrefix) + "mapping failed."});
  EXPECT_EQ(map->XMLContent(), std::nullopt);
}

// ---- descriptions the node map rejects ----

TEST_F(RetrievalTest, RejectedDescriptionIsKeptAsXmlContent) {
  const std::string broken = "<RegisterDescription><Integer Name=";
  port_.ServeLocal(broken);
  const auto map = Build();
  EXPECT_EQ(map->XMLContent(), broken);
  EXPECT_TRUE(map->Features().empty());
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u) << "one line, and none from CreateNodes";
  EXPECT_TRUE(StartsWith(lines[0], kRejectedPrefix)) << lines[0];
}

TEST_F(RetrievalTest, RejectedMappedDescriptionKeepsTheMappedText) {
  port_.ServeLocal(kMinimalDescription);
  const auto map =
      Build([](const std::string&) { return std::optional<std::string>("<nonsense"); });
  EXPECT_EQ(map->XMLContent(), "<nonsense");
  EXPECT_TRUE(map->Features().empty());
  ASSERT_EQ(Bodies().size(), 1u);
}

// ---- file URLs ----

class FileRetrievalTest : public RetrievalTest {
 protected:
  void SetUp() override {
    RetrievalTest::SetUp();
    char pattern[] = "/tmp/kdga features XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    RetrievalTest::TearDown();
  }
  // A file of the temporary folder and its URL, the blank written as %20.
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return UrlOf(name);
  }
  std::string UrlOf(const std::string& name) const {
    std::string path = dir_ + "/" + name;
    path.replace(path.find(' '), 1, "%20");
    return "file://" + path;  // file:///tmp/...
  }

  std::string dir_;
};

TEST_F(FileRetrievalTest, LoadsTheFileUnmapped) {
  port_.SetUrl(WriteFile("Device.xml", kMinimalDescription));
  int calls = 0;
  const auto map = Build([&](const std::string&) -> std::optional<std::string> {
    ++calls;
    return std::nullopt;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(map->XMLContent(), kMinimalDescription);
  EXPECT_EQ(map->Features().size(), 1u);
  EXPECT_TRUE(Bodies().empty());
  EXPECT_EQ(port_.Calls("GCReadPort"), 0);
}

TEST_F(FileRetrievalTest, UpperCaseSchemeIsAccepted) {
  std::string url = WriteFile("Device.xml", kMinimalDescription);
  url.replace(0, 4, "FILE");
  port_.SetUrl(url);
  EXPECT_EQ(Build()->XMLContent(), kMinimalDescription);
}

TEST_F(FileRetrievalTest, MissingFileOrFolderGivesNothingWithoutALine) {
  for (const std::string& url : {UrlOf("Missing.xml"), "file://" + dir_}) {
    port_.SetUrl(url);
    const auto map = Build();
    EXPECT_EQ(map->XMLContent(), std::nullopt) << url;
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FileRetrievalTest, ZipFileIsLoadedAsRawTextAndRejected) {
  const std::string zip = ZipBytes({{"Device.xml", kMinimalDescription}});
  port_.SetUrl(WriteFile("Device.zip", zip));
  const auto map = Build();
  // The bytes up to the archive's first zero byte.
  EXPECT_EQ(map->XMLContent(), zip.substr(0, zip.find('\0')));
  EXPECT_TRUE(map->Features().empty());
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], kRejectedPrefix)) << lines[0];
}

// A file is capped like a register block or a zip entry; the error names the limit. The file
// is sparse, so the test costs no disk space.
TEST_F(FileRetrievalTest, FileBeyondTheDescriptionLimitIsRefusedUnread) {
  const std::string url = WriteFile("Huge.xml", "");
  std::filesystem::resize_file(dir_ + "/Huge.xml", 256u * 1024u * 1024u + 1u);
  port_.SetUrl(url);
  const auto map = Build();
  EXPECT_EQ(map->XMLContent(), std::nullopt);
  EXPECT_EQ(Bodies(), std::vector<std::string>{std::string(kRejectedPrefix) +
                                               "the description file holds 268435457 bytes, more "
                                               "than the 268435456 bytes (256 MiB) a description "
                                               "may have."});
}

TEST_F(FileRetrievalTest, RelativePathIsTakenFromTheWorkingDirectory) {
  WriteFile("Relative.xml", kMinimalDescription);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  port_.SetUrl("file:Relative.xml");
  const auto map = Build();
  std::filesystem::current_path(previous);
  EXPECT_EQ(map->XMLContent(), kMinimalDescription);
}

}  // namespace
