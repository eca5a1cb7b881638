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

#include "DescriptionLimit.h"
#include "DescriptionUrl.h"
#include "ZipUnpack.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {
namespace {

constexpr std::string_view kContext = "CFeatureMap ReadXMLDescription";

// Cuts a text at its first zero byte, in place.
void CutAtZero(std::string& text) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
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
  // Lent to the node map as its own string type and given back even when the load fails, so
  // that a description of hundreds of megabytes is not copied only to make the call.
  struct GiveBack {
    std::string& owner;
    GenICam::gcstring lent;
    ~GiveBack() { owner = std::move(static_cast<std::string&>(lent)); }
  } text{*map.xmlContent, GenICam::gcstring(std::move(*map.xmlContent))};
  map.nodeMap._LoadXMLFromString(text.lent);
}

bool LoadFromRegisters(FeatureMapState& map, const DescriptionUrl& url,
                       const EntryPoint<GenTL::PGCReadPort>& readPort,
                       const StringMapping& xmlTransformation) {
  // Refused before the producer is asked, so that a forged length costs no memory.
  RequireWithinDescriptionLimit(url.length, "the description URL names");
  // One extra byte so the block always ends in a zero byte.
  std::string block(static_cast<std::size_t>(url.length) + 1, '\0');
  std::size_t size = url.length;
  readPort.Call(kContext, map.portHandle, url.address, block.data(), &size);
  block[std::min<std::size_t>(size, url.length)] = '\0';

  switch (PackingOfFileName(url.fileNameField)) {
    case DescriptionPacking::Unknown:
      return false;
    case DescriptionPacking::Zip: {
      // The unpacked entry replaces the packed block: only one copy of the text is kept.
      std::string entry =
          UnpackZip(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
      if (entry.empty()) {
        LogMessage("strCouldNotUnpackZIP", {});
        return false;
      }
      block = std::move(entry);
      break;
    }
    case DescriptionPacking::Xml:
      break;
  }

  CutAtZero(block);
  if (xmlTransformation) {
    std::optional<std::string> mapped = xmlTransformation(block);
    std::string().swap(block);  // the mapped text alone goes on
    StoreAndLoad(map, std::move(mapped));
  } else {
    StoreAndLoad(map, std::move(block));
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
  RequireWithinDescriptionLimit(static_cast<std::uint64_t>(length), "the description file holds");
  std::string text(static_cast<std::size_t>(length), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  CutAtZero(text);
  // The mapping is for register-held text only; a file is loaded as it is, never unpacked.
  StoreAndLoad(map, std::move(text));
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
