#include "DescriptionRetrieval.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DescriptionUrl.h"
#include "ZipUnpack.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {
namespace {

constexpr std::string_view kContext = "CFeatureMap ReadXMLDescription";

// The bytes before the first zero byte.
std::string TextUpToZero(const std::vector<char>& bytes) {
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

// The port's first URL through GCGetPortURLInfo, falling back to GCGetPortURL when the producer
// lacks it or its size query fails. No text when the producer reports a size of 0.
std::optional<std::string> FetchUrl(void* port, GenTL::PGCGetPortURLInfo getUrlInfo,
                                    const EntryPoint<GenTL::PGCGetPortURL>& getUrl) {
  if (getUrlInfo) {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    std::size_t size = 0;
    GenTL::GC_ERROR result = getUrlInfo(port, 0, GenTL::URL_INFO_URL, &type, nullptr, &size);
    if (result == GenTL::GC_ERR_SUCCESS) {
      if (size == 0) return std::nullopt;
      std::vector<char> buffer(size, '\0');
      result = getUrlInfo(port, 0, GenTL::URL_INFO_URL, &type, buffer.data(), &size);
      if (result != GenTL::GC_ERR_SUCCESS) FailGenTLError(result, "GCGetPortURLInfo", kContext);
      return UrlTextFromBuffer(buffer.data(), buffer.size());
    }
    ReportGenTLError(result, "GCGetPortURLInfo", kContext);
  }
  return QueryTwoCallText(getUrl.name, kContext, [&](char* buffer, std::size_t* size) {
    return getUrl.function(port, buffer, size);
  });
}

// Stores the description text and hands it to the node map; GenApi raises when it rejects it.
void StoreAndLoad(FeatureMapState& map, std::optional<std::string> description) {
  map.xmlContent = std::move(description);
  if (!map.xmlContent) throw std::invalid_argument("the description mapping returned no text");
  map.nodeMap._LoadXMLFromString(*map.xmlContent);
}

bool LoadFromRegisters(FeatureMapState& map, const DescriptionUrl& url,
                       const EntryPoint<GenTL::PGCReadPort>& readPort,
                       const StringMapping& xmlTransformation) {
  // A length no description comes near (a corrupt or hostile URL) would cost gigabytes of
  // zero-filled memory before the producer is even asked: refused like an unpacked zip entry
  // of that size.
  if (url.length > kMaxUnpackedDescriptionBytes) {
    throw std::length_error("the description URL names " + std::to_string(url.length) +
                            " bytes, more than a description may have");
  }
  // One extra byte so the block always ends in a zero byte.
  std::vector<char> block(static_cast<std::size_t>(url.length) + 1, '\0');
  std::size_t size = url.length;
  readPort.Call(kContext, map.portHandle, url.address, block.data(), &size);
  block[std::min<std::size_t>(size, url.length)] = '\0';

  switch (PackingOfFileName(url.fileNameField)) {
    case DescriptionPacking::Unknown:
      return false;
    case DescriptionPacking::Zip: {
      const std::vector<std::uint8_t> entry =
          UnpackZip(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
      if (entry.empty()) {
        LogMessage("strCouldNotUnpackZIP", {});
        return false;
      }
      block.assign(entry.begin(), entry.end());
      break;
    }
    case DescriptionPacking::Xml:
      break;
  }

  std::string text = TextUpToZero(block);
  if (xmlTransformation) {
    StoreAndLoad(map, xmlTransformation(text));
  } else {
    StoreAndLoad(map, std::move(text));
  }
  return true;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool LoadFromFile(FeatureMapState& map, const DescriptionUrl& url) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(url.path.c_str(), "r"));
  if (!file) return false;
  // A directory opens on this platform but is no description file.
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) return false;

  if (std::fseek(file.get(), 0, SEEK_END) != 0) throw std::runtime_error("cannot seek " + url.path);
  const long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot find the length of " + url.path);
  }
  std::vector<char> bytes(static_cast<std::size_t>(length), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  // The mapping is for register-held text only; a file is loaded as it is, never unpacked.
  StoreAndLoad(map, TextUpToZero(bytes));
  return true;
}

}  // namespace

bool ReadXMLDescription(FeatureMapState& map, const StringMapping& xmlTransformation) noexcept {
  return RunOperation(kContext, [&] {
    const auto getUrl = RequireEntryPoint<GenTL::PGCGetPortURL>(map.library, "GCGetPortURL");
    const auto getUrlInfo =
        ResolveEntryPoint<GenTL::PGCGetPortURLInfo>(map.library, "GCGetPortURLInfo");
    if (!getUrlInfo) ReportMissingEntryPoint("GCGetPortURLInfo");  // a notice: go on without it
    const auto readPort = RequireEntryPoint<GenTL::PGCReadPort>(map.library, "GCReadPort");

    const std::optional<std::string> urlText = FetchUrl(map.portHandle, getUrlInfo, getUrl);
    if (!urlText) return false;
    const DescriptionUrl url = ParseDescriptionUrl(*urlText);
    switch (url.form) {
      case DescriptionUrlForm::Local:
        return LoadFromRegisters(map, url, readPort, xmlTransformation);
      case DescriptionUrlForm::File:
        return LoadFromFile(map, url);
      case DescriptionUrlForm::Unsupported:
      case DescriptionUrlForm::MalformedLocal:
        break;
    }
    return false;
  });
}

}  // namespace KdGenericDeviceAccess::detail
