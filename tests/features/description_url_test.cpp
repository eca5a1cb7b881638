// The description URL grammar, one row per form the retrieval must tell apart.
#include <gtest/gtest.h>

#include "features/DescriptionUrl.h"

namespace {

using KdGenericDeviceAccess::detail::DescriptionPacking;
using KdGenericDeviceAccess::detail::DescriptionUrlForm;
using KdGenericDeviceAccess::detail::PackingOfFileName;
using KdGenericDeviceAccess::detail::ParseDescriptionUrl;

struct LocalRow {
  const char* what;
  const char* url;
  std::uint64_t address;
  std::uint32_t length;
  DescriptionPacking packing;
};

void PrintTo(const LocalRow& row, std::ostream* out) {
  *out << row.what;
}

class LocalUrl : public testing::TestWithParam<LocalRow> {};

TEST_P(LocalUrl, ReadsBlockAndPacking) {
  const LocalRow& row = GetParam();
  const auto parsed = ParseDescriptionUrl(row.url);
  ASSERT_EQ(parsed.form, DescriptionUrlForm::Local) << row.what;
  EXPECT_EQ(parsed.address, row.address);
  EXPECT_EQ(parsed.length, row.length);
  EXPECT_EQ(PackingOfFileName(parsed.fileNameField), row.packing);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LocalUrl,
    testing::Values(
        LocalRow{"plain xml at 400", "local:Device.xml;400;A2F", 0x400, 0xA2F,
                 DescriptionPacking::Xml},
        LocalRow{"capital scheme with /// and zip", "Local:///Cam.zip;FFF000;1C00", 0xFFF000,
                 0x1C00, DescriptionPacking::Zip},
        LocalRow{"upper-case extension matches neither", "local:Cam.XML;400;A2F", 0x400, 0xA2F,
                 DescriptionPacking::Unknown},
        LocalRow{"upper-case ZIP matches neither", "LOCAL:Cam.ZIP;400;A2F", 0x400, 0xA2F,
                 DescriptionPacking::Unknown},
        LocalRow{"trailing separator adds no field", "local:Device.xml;400;A2F;", 0x400, 0xA2F,
                 DescriptionPacking::Xml},
        LocalRow{"0x prefixes and leading blanks", "local:d.xml; 0x10;0X20", 0x10, 0x20,
                 DescriptionPacking::Xml},
        LocalRow{"reading stops at a non-digit", "local:d.xml;10zz;20 bytes", 0x10, 0x20,
                 DescriptionPacking::Xml},
        LocalRow{"no colon needed after local", "localDevice.xml;0;1", 0, 1,
                 DescriptionPacking::Xml},
        LocalRow{"full 64-bit address, 32-bit length", "local:d.xml;FFFFFFFFFFFFFFFF;FFFFFFFF",
                 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu, DescriptionPacking::Xml},
        LocalRow{"other extension", "local:d.txt;0;1", 0, 1, DescriptionPacking::Unknown}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

struct RejectedRow {
  const char* what;
  const char* url;
  DescriptionUrlForm form;
};

void PrintTo(const RejectedRow& row, std::ostream* out) {
  *out << row.what;
}

class RejectedUrl : public testing::TestWithParam<RejectedRow> {};

TEST_P(RejectedUrl, GivesNoBlock) {
  const RejectedRow& row = GetParam();
  EXPECT_EQ(ParseDescriptionUrl(row.url).form, row.form) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RejectedUrl,
    testing::Values(
        RejectedRow{"web address", "http://cam.example/Device.xml",
                    DescriptionUrlForm::Unsupported},
        RejectedRow{"other scheme", "ftp:Device.xml", DescriptionUrlForm::Unsupported},
        RejectedRow{"empty", "", DescriptionUrlForm::Unsupported},
        RejectedRow{"file without colon", "fileDevice.xml", DescriptionUrlForm::Unsupported},
        RejectedRow{"two fields", "local:Device.xml;400", DescriptionUrlForm::MalformedLocal},
        RejectedRow{"four fields", "local:Device.xml;400;A2F;1",
                    DescriptionUrlForm::MalformedLocal},
        RejectedRow{"empty middle field counts", "local:Device.xml;;400;A2F",
                    DescriptionUrlForm::MalformedLocal},
        RejectedRow{"length 0", "local:Device.xml;400;0", DescriptionUrlForm::MalformedLocal},
        RejectedRow{"length without digits", "local:Device.xml;400;zz",
                    DescriptionUrlForm::MalformedLocal},
        RejectedRow{"address without digits", "local:Device.xml;;A2F",
                    DescriptionUrlForm::MalformedLocal},
        RejectedRow{"length beyond 32 bits", "local:Device.xml;400;100000000",
                    DescriptionUrlForm::MalformedLocal},
        RejectedRow{"address beyond 64 bits", "local:d.xml;10000000000000000;1",
                    DescriptionUrlForm::MalformedLocal}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

struct FileRow {
  const char* what;
  const char* url;
  const char* path;
};

void PrintTo(const FileRow& row, std::ostream* out) {
  *out << row.what;
}

class FileUrl : public testing::TestWithParam<FileRow> {};

TEST_P(FileUrl, FormsPath) {
  const FileRow& row = GetParam();
  const auto parsed = ParseDescriptionUrl(row.url);
  ASSERT_EQ(parsed.form, DescriptionUrlForm::File) << row.what;
  EXPECT_EQ(parsed.path, row.path) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FileUrl,
    testing::Values(FileRow{"drive letter and %20", "file:///C|/Program%20Files/Cam/Device.xml",
                            "C:/Program Files/Cam/Device.xml"},
                    FileRow{"relative to the working directory", "file:Device.xml", "Device.xml"},
                    FileRow{"absolute path after ///", "file:///tmp/My%20Cam/d.zip",
                            "/tmp/My Cam/d.zip"},
                    FileRow{"four slashes", "file:////tmp/d.xml", "/tmp/d.xml"},
                    FileRow{"two slashes are part of the path", "file://d.xml", "//d.xml"},
                    FileRow{"upper-case scheme, case of the path kept", "FILE:Dir/Device.XML",
                            "Dir/Device.XML"},
                    FileRow{"only %20 is decoded", "file:a%41%20b%2", "a%41 b%2"},
                    FileRow{"%20%20 twice", "file:a%20%20b", "a  b"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(DescriptionUrlFileName, ShorterThanThreeCharactersIsAFailure) {
  EXPECT_THROW(PackingOfFileName("xm"), std::invalid_argument);
  EXPECT_EQ(PackingOfFileName("xml"), DescriptionPacking::Xml);
}

TEST(DescriptionUrlBuffer, TextEndsAtFirstZeroOrBufferEnd) {
  using KdGenericDeviceAccess::detail::UrlTextFromBuffer;
  const char withZero[] = {'a', 'b', '\0', 'c'};
  const char withoutZero[] = {'a', 'b', 'c'};
  EXPECT_EQ(UrlTextFromBuffer(withZero, sizeof withZero), "ab");
  EXPECT_EQ(UrlTextFromBuffer(withoutZero, sizeof withoutZero), "abc");
}

}  // namespace
