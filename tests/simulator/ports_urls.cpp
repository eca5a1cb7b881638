// Description URLs of the module ports: every form as chosen per kind of module, what the URL
// info commands say about it, and that the bytes it names are there (plain, zipped, on disk).
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::QueryText;

namespace {

// Checks the simulator's port URLs end to end: a test chooses a URL form for one kind of module,
// asks the producer for the URL and its info, then follows the URL to the bytes and compares them
// with the simulator's own description text. The choice goes through the control object, while
// URLs and registers are read through the GenTL calls, so the two sides check each other. A chosen
// form stays in force for its kind until another choice or a reset, so it must be set before any
// URL or size is queried. Archives are unpacked with minizip from a temporary file.
std::string Hex(std::uint64_t n) {
  // A 64-bit value has at most 16 hex digits, so with the terminating null 17 of the 20 characters
  // are used.
  char text[20];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(n));
  return text;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string rather than an error, so callers notice it
  // only because the comparison with the expected bytes fails.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The file path a "file://" URL names ("%20" decoded).
std::string PathOfFileUrl(std::string url) {
  url.erase(0, std::string("file://").size());
  for (std::size_t at = url.find("%20"); at != std::string::npos; at = url.find("%20"))
    url.replace(at, 3, " ");
  return url;
}

// The entries of a zip archive, unpacked with minizip; `crcOk` says whether the first entry
// passed its CRC check.
struct Unzipped {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  // Stays false when the archive cannot be opened or has no entries, so a test expecting a good
  // checksum fails then too.
  bool firstCrcOk = false;
};

// The archive is written to a file first because unzOpen takes a path. Failures are recorded with
// EXPECT, not ASSERT, which cannot be used in a function returning a value; the function therefore
// runs on to its cleanup and returns whatever it unpacked.
Unzipped Unzip(const std::vector<std::uint8_t>& archive) {
  // Must be a writable array: mkstemp replaces the X characters in place, and the same name is
  // then used to open and remove the file.
  char path[] = "/tmp/kdsim-zip-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  close(fd);
  Unzipped out;
  unzFile zip = unzOpen(path);
  EXPECT_NE(zip, nullptr);
  // If the archive did not open, the loop starts at the end-of-list code, so no minizip call is
  // made on a null handle.
  for (int rc = zip ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE; rc == UNZ_OK;
       rc = unzGoToNextFile(zip)) {
    unz_file_info info{};
    char name[256] = {};
    EXPECT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    // The buffer takes its size from the entry's header, and the read below must return exactly
    // that many bytes, so an entry that ends early is reported.
    std::string content(info.uncompressed_size, '\0');
    EXPECT_EQ(unzReadCurrentFile(zip, &content[0], static_cast<unsigned>(content.size())),
              static_cast<int>(content.size()));
    // minizip reports a checksum mismatch when the entry is closed, and only if it was read to its
    // end, so the full read above has to come first.
    const int closed = unzCloseCurrentFile(zip);
    // The names list is still empty only during the first entry, which is why this test stands
    // before the push_back calls.
    if (out.names.empty()) out.firstCrcOk = closed == UNZ_OK;
    out.names.push_back(name);
    out.contents.push_back(content);
  }
  if (zip) unzClose(zip);
  std::remove(path);
  return out;
}

// One row of the table the tests loop over; the name serves only failure messages, while the kind
// selects the handle and the form.
struct Port {
  const char* name;
  std::int32_t kind;
  // Base name of the description file, to which the tests add ".xml" or ".zip" when they build the
  // expected URL or path.
  const char* stem;
};
const Port kPorts[] = {{"system", KDSIM_MODULE_SYSTEM, "KdSimSystem"},
                       {"interface", KDSIM_MODULE_INTERFACE, "KdSimInterface"},
                       {"device", KDSIM_MODULE_DEVICE, "KdSimDevice"},
                       {"remote device", KDSIM_MODULE_REMOTE_DEVICE, "KdSimCamera"},
                       {"stream", KDSIM_MODULE_STREAM, "KdSimStream"}};

// Opens one chain of modules before each test and wraps the port calls so that tests address a
// port by its kind instead of its handle.
class PortsUrlTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  // The kind is used directly as an array index, so the module constants must run from 0 to 4 in
  // the order of this list. There is no range check: a kind without an entry here must not be
  // passed.
  void* Handle(std::int32_t kind) const {
    void* const handles[] = {c.tl, c.iface, c.dev, c.port, c.ds};
    return handles[kind];
  }
  // GCGetPortURL has no data type argument, so the first parameter QueryText supplies is ignored
  // here; UrlByInfo passes it on.
  std::string Url(std::int32_t kind) {
    return QueryText([&](auto*, void* b, auto* s) {
      return api.GCGetPortURL(Handle(kind), static_cast<char*>(b), s);
    });
  }
  // Asks for the same text through the info command, for URL index 0, so tests can demand that
  // both calls agree.
  std::string UrlByInfo(std::int32_t kind) {
    return QueryText([&](auto* t, void* b, auto* s) {
      return api.GCGetPortURLInfo(Handle(kind), 0, URL_INFO_URL, t, b, s);
    });
  }
  // Reads one fixed-size info value. An empty result means exactly GC_ERR_NOT_AVAILABLE; any other
  // error fails the test. T must match the command's data type in size, since its address and size
  // are passed as the buffer.
  template <typename T>
  std::optional<T> UrlInfo(std::int32_t kind, std::int32_t cmd, INFO_DATATYPE expectedType) {
    T value{};
    std::size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    const GC_ERROR rc = api.GCGetPortURLInfo(Handle(kind), 0, cmd, &type, &value, &size);
    if (rc == GC_ERR_NOT_AVAILABLE) return std::nullopt;
    EXPECT_EQ(rc, GC_ERR_SUCCESS) << cmd;
    EXPECT_EQ(type, expectedType) << cmd;
    return value;
  }
  // Fetches the whole range with a single GCReadPort call. The size that comes back must equal the
  // one asked for, so a partial read fails instead of leaving unnoticed zeros at the end.
  std::vector<std::uint8_t> ReadRegisters(std::int32_t kind, std::uint64_t address,
                                          std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    std::size_t size = length;
    EXPECT_EQ(api.GCReadPort(Handle(kind), address, bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, length);
    return bytes;
  }
  // The reference text, taken from the control object and not from a port, so that it is
  // independent of the calls under test.
  std::string Description(std::int32_t kind) const { return ports.DescriptionText(kind); }

  const kdsim::Control& ports = sim;
  // The handles opened for the current test; a test that resets the simulator must assign a new
  // chain before it uses a port again.
  Chain c;
};

// Every form, as each kind of port reports it once chosen for that kind.
TEST_F(PortsUrlTest, EveryFormIsReportedAsChosen) {
  struct Form {
    const char* name;
    std::int32_t form;
    // A plain function pointer suffices because the lambdas below capture nothing. The zip size is
    // passed as 0 for the forms that do not use it.
    std::string (*expected)(const Port&, const std::string& description, std::size_t zipSize);
  };
  // The addresses are written out as the hex text a client would see, without a "0x" prefix.
  // Lengths are hex too: a description of 4096 bytes would end in ";1000".
  const Form forms[] = {
      {"local plain", KDSIM_URL_LOCAL_XML,
       [](const Port& p, const std::string& d, std::size_t) {
         return "local:" + std::string(p.stem) + ".xml;100000;" + Hex(d.size());
       }},
      {"local zipped", KDSIM_URL_LOCAL_ZIP,
       [](const Port& p, const std::string&, std::size_t zip) {
         return "local:" + std::string(p.stem) + ".zip;200000;" + Hex(zip);
       }},
      {"two fields", KDSIM_URL_TWO_FIELDS,
       [](const Port& p, const std::string&, std::size_t) {
         return "local:" + std::string(p.stem) + ".xml;100000";
       }},
      {"length 0", KDSIM_URL_LENGTH_ZERO,
       [](const Port& p, const std::string&, std::size_t) {
         return "local:" + std::string(p.stem) + ".xml;100000;0";
       }},
      {"upper-case extension", KDSIM_URL_UPPER_EXTENSION,
       [](const Port& p, const std::string& d, std::size_t) {
         return "local:" + std::string(p.stem) + ".XML;100000;" + Hex(d.size());
       }},
      {"unknown scheme", KDSIM_URL_UNKNOWN_SCHEME,
       [](const Port& p, const std::string&, std::size_t) {
         return "http://kdsim.invalid/" + std::string(p.stem) + ".xml";
       }},
      {"zip with a bad CRC", KDSIM_URL_ZIP_BAD_CRC,
       [](const Port& p, const std::string&, std::size_t zip) {
         return "local:" + std::string(p.stem) + ".zip;300000;" + Hex(zip);
       }},
  };
  for (const Form& f : forms) {
    for (const Port& p : kPorts) {
      // Comes before the size query because URL_INFO_FILE_SIZE is answered for the form in force
      // at that moment.
      ASSERT_EQ(ports.SetUrlForm(p.kind, f.form), GC_ERR_SUCCESS);
      // The zip's size is what the URL info reports; its bytes are checked elsewhere.
      const auto zipSize =
          f.form == KDSIM_URL_LOCAL_ZIP || f.form == KDSIM_URL_ZIP_BAD_CRC
              ? UrlInfo<std::uint64_t>(p.kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64)
              : std::optional<std::uint64_t>(0);
      ASSERT_TRUE(zipSize.has_value());
      const std::string expected = f.expected(p, Description(p.kind), *zipSize);
      EXPECT_EQ(Url(p.kind), expected) << f.name << ", " << p.name;
      EXPECT_EQ(UrlByInfo(p.kind), expected) << f.name << ", " << p.name;
    }
  }
}

TEST_F(PortsUrlTest, FormsAreChosenPerKindUntilReset) {
  ASSERT_EQ(ports.SetUrlForm(KDSIM_MODULE_REMOTE_DEVICE, KDSIM_URL_UNKNOWN_SCHEME), 0);
  EXPECT_EQ(Url(KDSIM_MODULE_REMOTE_DEVICE), "http://kdsim.invalid/KdSimCamera.xml");
  // rfind with position 0 can match only at the very start, so comparing its result with 0 is a
  // "starts with" test. The length field is left out because it depends on the description.
  EXPECT_EQ(Url(KDSIM_MODULE_DEVICE).rfind("local:KdSimDevice.xml;", 0), 0u) << "other kinds";
  // A free text must come back character for character: the capital L, the extra slashes and the
  // trailing semicolon must all survive.
  ASSERT_EQ(ports.SetUrlText(KDSIM_MODULE_STREAM, "Local:///Cam.zip;FFF000;1C00;"), 0);
  EXPECT_EQ(Url(KDSIM_MODULE_STREAM), "Local:///Cam.zip;FFF000;1C00;");
  EXPECT_EQ(UrlByInfo(KDSIM_MODULE_STREAM), "Local:///Cam.zip;FFF000;1C00;");

  sim.Reset();
  // The chain is opened again after the reset so that the queries below use new handles; both
  // kinds must then be back to the plain local form.
  c = OpenChain();
  EXPECT_EQ(Url(KDSIM_MODULE_REMOTE_DEVICE).rfind("local:KdSimCamera.xml;", 0), 0u);
  EXPECT_EQ(Url(KDSIM_MODULE_STREAM).rfind("local:KdSimStream.xml;", 0), 0u);
}

// Tries the values just outside the accepted range, -1 and the form count, along with a null text.
// DescriptionText has no error code to return, so for a kind without a description it answers with
// an empty string.
TEST_F(PortsUrlTest, ControlRefusesUnknownKindsAndForms) {
  EXPECT_EQ(ports.SetUrlForm(KDSIM_MODULE_BUFFER, KDSIM_URL_LOCAL_XML), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(ports.SetUrlForm(-1, KDSIM_URL_LOCAL_XML), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(ports.SetUrlForm(KDSIM_MODULE_SYSTEM, KDSIM_URL_FORM_COUNT), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(ports.SetUrlForm(KDSIM_MODULE_SYSTEM, -1), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(ports.SetUrlText(KDSIM_MODULE_SYSTEM, nullptr), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(ports.DescriptionText(KDSIM_MODULE_BUFFER), "");
}

TEST_F(PortsUrlTest, AnEmptyUrlHasSizeZeroInBothCalls) {
  for (const Port& p : kPorts) {
    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_EMPTY), 0);
    // Starts at 99 so that the zero checked below must have been written by the call and cannot be
    // left over.
    std::size_t size = 99;
    EXPECT_EQ(api.GCGetPortURL(Handle(p.kind), nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 0u) << p.name;
    char text[8] = "unset";
    // The second call passes a real buffer with room to spare; the size must still come back as 0,
    // so not even a terminating null is counted.
    size = sizeof text;
    EXPECT_EQ(api.GCGetPortURL(Handle(p.kind), text, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 0u) << p.name;
    INFO_DATATYPE type = 0;
    size = 99;
    EXPECT_EQ(api.GCGetPortURLInfo(Handle(p.kind), 0, URL_INFO_URL, &type, nullptr, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(size, 0u) << p.name;
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
  }
}

TEST_F(PortsUrlTest, LocalFormsNameTheirBytesInOneRead) {
  for (const Port& p : kPorts) {
    const std::string description = Description(p.kind);
    // Guards the comparisons that follow, which would prove little if both sides were empty or
    // nearly so.
    ASSERT_GT(description.size(), 1000u) << p.name;
    const auto plain = ReadRegisters(p.kind, KDSIM_DESCRIPTION_XML_BASE, description.size());
    EXPECT_EQ(std::string(plain.begin(), plain.end()), description) << p.name;

    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_LOCAL_ZIP), 0);
    // The archive's length is known only from the producer, so it is asked for after choosing the
    // zipped form and then used as the read length.
    const auto zipSize = UrlInfo<std::uint64_t>(p.kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64);
    ASSERT_TRUE(zipSize);
    const Unzipped zip = Unzip(ReadRegisters(p.kind, KDSIM_DESCRIPTION_ZIP_BASE, *zipSize));
    ASSERT_EQ(zip.names.size(), 2u) << p.name << ": the description and a second entry";
    EXPECT_EQ(zip.names[0], std::string(p.stem) + ".xml");
    EXPECT_EQ(zip.contents[0], description) << p.name;
    EXPECT_TRUE(zip.firstCrcOk);
    EXPECT_EQ(zip.contents[1].find("<RegisterDescription"), std::string::npos)
        << "the second entry is no description";

    // The damaged archive has its own base address and its own size, so both the form and the size
    // are set anew before reading.
    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_ZIP_BAD_CRC), 0);
    const auto badSize = UrlInfo<std::uint64_t>(p.kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64);
    ASSERT_TRUE(badSize);
    const Unzipped bad = Unzip(ReadRegisters(p.kind, KDSIM_DESCRIPTION_BAD_CRC_BASE, *badSize));
    ASSERT_EQ(bad.names.size(), 2u) << p.name;
    // The unpacked text must be correct although the checksum is not, so a client can detect the
    // damage only by looking at the result of the CRC check.
    EXPECT_EQ(bad.contents[0], description) << "the entry reads whole";
    EXPECT_FALSE(bad.firstCrcOk) << "but fails its CRC check";

    // One byte past each image is no register.
    std::uint8_t byte = 0;
    std::size_t size = 1;
    EXPECT_EQ(api.GCReadPort(Handle(p.kind), KDSIM_DESCRIPTION_XML_BASE + description.size(), &byte,
                             &size),
              GC_ERR_INVALID_ADDRESS);
  }
}

// No form is chosen here: the three images must refuse writes at their base addresses whatever URL
// the port reports.
TEST_F(PortsUrlTest, DescriptionImagesAreReadOnly) {
  for (const Port& p : kPorts)
    for (const std::uint64_t base :
         {KDSIM_DESCRIPTION_XML_BASE, KDSIM_DESCRIPTION_ZIP_BASE, KDSIM_DESCRIPTION_BAD_CRC_BASE}) {
      const char text[] = "<x/>";
      std::size_t size = sizeof text;
      EXPECT_EQ(api.GCWritePort(Handle(p.kind), base, text, &size), GC_ERR_ACCESS_DENIED)
          << p.name << " at " << Hex(base);
    }
}

TEST_F(PortsUrlTest, FileFormWritesTheDescriptionUnderAPathWithABlank) {
  std::string directory;
  for (const Port& p : kPorts) {
    // The file must be there once the form is chosen and the URL read, since the test opens it
    // straight afterwards.
    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_FILE), 0);
    const std::string url = Url(p.kind);
    ASSERT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_EQ(url.find(' '), std::string::npos) << "blanks are written as %20: " << url;
    EXPECT_NE(url.find("%20"), std::string::npos) << url;
    const std::string path = PathOfFileUrl(url);
    EXPECT_EQ(path.substr(path.rfind('/') + 1), std::string(p.stem) + ".xml");
    EXPECT_EQ(ReadFile(path), Description(p.kind)) << path;
    const std::string dir = path.substr(0, path.rfind('/'));
    // The first port sets the directory and the later ones are compared with it; for the first
    // port itself the comparison holds trivially.
    if (directory.empty()) directory = dir;
    EXPECT_EQ(dir, directory) << "one directory for all";

    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_FILE_ZIP), 0);
    const std::string zipPath = PathOfFileUrl(Url(p.kind));
    EXPECT_EQ(zipPath, dir + "/" + p.stem + ".zip");
    const auto zipSize = UrlInfo<std::uint64_t>(p.kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64);
    ASSERT_TRUE(zipSize);
    // The archive is read through the registers while the file form is in force, so the zip image
    // must stay readable there, and its bytes must equal those on disk.
    const auto zip = ReadRegisters(p.kind, KDSIM_DESCRIPTION_ZIP_BASE, *zipSize);
    EXPECT_EQ(ReadFile(zipPath), std::string(zip.begin(), zip.end())) << "the archive, as is";

    // The third form names a file in the same directory that must not exist, which gives clients a
    // well-formed URL that cannot be opened.
    ASSERT_EQ(ports.SetUrlForm(p.kind, KDSIM_URL_MISSING_FILE), 0);
    const std::string missing = PathOfFileUrl(Url(p.kind));
    EXPECT_EQ(missing, directory + "/KdSimMissing.xml");
    EXPECT_FALSE(Exists(missing));
  }
}

// The URL info commands besides the URL, per form (the remote device's port).
TEST_F(PortsUrlTest, UrlInfoDescribesWhatTheUrlNames) {
  const std::int32_t kind = KDSIM_MODULE_REMOTE_DEVICE;
  const std::uint64_t xmlSize = Description(kind).size();
  struct Case {
    const char* name;
    std::int32_t form;
    // An empty scheme or address means the command must answer GC_ERR_NOT_AVAILABLE, which UrlInfo
    // turns into an empty optional, so the two can be compared directly.
    std::optional<std::int32_t> scheme;
    std::optional<std::uint64_t> address;
    bool hasSize;
  };
  // Schemes are 0 for local, 1 for http and 2 for file. Only local forms have a register address.
  // The two-field URL has no size, whereas a length field of 0 still counts as having one.
  const Case cases[] = {
      {"local plain", KDSIM_URL_LOCAL_XML, 0, KDSIM_DESCRIPTION_XML_BASE, true},
      {"local zipped", KDSIM_URL_LOCAL_ZIP, 0, KDSIM_DESCRIPTION_ZIP_BASE, true},
      {"file", KDSIM_URL_FILE, 2, std::nullopt, true},
      {"file zipped", KDSIM_URL_FILE_ZIP, 2, std::nullopt, true},
      {"two fields", KDSIM_URL_TWO_FIELDS, 0, KDSIM_DESCRIPTION_XML_BASE, false},
      {"length 0", KDSIM_URL_LENGTH_ZERO, 0, KDSIM_DESCRIPTION_XML_BASE, true},
      {"unknown scheme", KDSIM_URL_UNKNOWN_SCHEME, 1, std::nullopt, false},
      {"missing file", KDSIM_URL_MISSING_FILE, 2, std::nullopt, false},
      {"empty", KDSIM_URL_EMPTY, std::nullopt, std::nullopt, false},
      {"text", KDSIM_URL_TEXT, std::nullopt, std::nullopt, false},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(ports.SetUrlForm(kind, k.form), 0);
    EXPECT_EQ(UrlInfo<std::int32_t>(kind, URL_INFO_SCHEME, INFO_DATATYPE_INT32), k.scheme)
        << k.name;
    EXPECT_EQ(UrlInfo<std::uint64_t>(kind, URL_INFO_FILE_REGISTER_ADDRESS, INFO_DATATYPE_UINT64),
              k.address)
        << k.name;
    const auto size = UrlInfo<std::uint64_t>(kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64);
    EXPECT_EQ(size.has_value(), k.hasSize) << k.name;
    // Versions describe the description itself, whatever the URL.
    EXPECT_EQ(UrlInfo<std::int32_t>(kind, URL_INFO_SCHEMA_VER_MAJOR, INFO_DATATYPE_INT32), 1)
        << k.name;
    EXPECT_EQ(UrlInfo<std::int32_t>(kind, URL_INFO_SCHEMA_VER_MINOR, INFO_DATATYPE_INT32), 1);
    EXPECT_EQ(UrlInfo<std::int32_t>(kind, URL_INFO_FILE_VER_MAJOR, INFO_DATATYPE_INT32), 1);
    EXPECT_EQ(UrlInfo<std::int32_t>(kind, URL_INFO_FILE_VER_MINOR, INFO_DATATYPE_INT32), 2);
  }
  // The loop checks only whether a size exists; its exact value is compared here for the plain
  // form, along with the file name.
  ASSERT_EQ(ports.SetUrlForm(kind, KDSIM_URL_LOCAL_XML), 0);
  EXPECT_EQ(UrlInfo<std::uint64_t>(kind, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64), xmlSize);
  EXPECT_EQ(QueryText([&](auto* t, void* b, auto* s) {
              return api.GCGetPortURLInfo(c.port, 0, URL_INFO_FILENAME, t, b, s);
            }),
            "KdSimCamera.xml");
  // A SHA-1 digest is 20 bytes long, so the buffer is large enough and the refusal cannot be due
  // to its size.
  std::size_t size = 20;
  std::uint8_t hash[20];
  EXPECT_EQ(api.GCGetPortURLInfo(c.port, 0, URL_INFO_FILE_SHA1_HASH, nullptr, hash, &size),
            GC_ERR_NOT_AVAILABLE);
  // Command 11 must be refused as an invalid parameter, a different answer from the hash command,
  // which is recognised but has no value to give.
  EXPECT_EQ(api.GCGetPortURLInfo(c.port, 0, 11, nullptr, hash, &size), GC_ERR_INVALID_PARAMETER);
}

// A producer instance of its own, so that unloading it really ends it.
TEST(PortsUrlUnload, TheFileDirectoryGoesAwayWithTheProducer) {
  // Declared outside the block because it is needed after the control object and the producer's
  // API table have been destroyed.
  std::string directory;
  {
    kdsim::Control sim(KDSIM_PRODUCER_WITHOUT_DSGetBufferInfo_PATH);
    const kdsim::Control& ports = sim;
    kdga_test::ProducerApi api(sim.Library());
    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE tl = nullptr;
    ASSERT_EQ(api.TLOpen(&tl), GC_ERR_SUCCESS);
    ASSERT_EQ(ports.SetUrlForm(KDSIM_MODULE_SYSTEM, KDSIM_URL_FILE), 0);
    const std::string url = QueryText(
        [&](auto*, void* b, auto* s) { return api.GCGetPortURL(tl, static_cast<char*>(b), s); });
    const std::string path = PathOfFileUrl(url);
    // Without this check the final one would also pass if the directory had never been created.
    ASSERT_TRUE(Exists(path)) << path;
    directory = path.substr(0, path.rfind('/'));
    // At the end of the block the objects are destroyed in reverse order, so the API table goes
    // before the control object whose library it was built from.
    sim.Reset();
  }
  EXPECT_FALSE(Exists(directory)) << directory;
}

}  // namespace
