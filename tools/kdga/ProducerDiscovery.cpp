#include "ProducerDiscovery.h"

#include <filesystem>
#include <system_error>

#include "Session.h"
#include "Text.h"
#include "ToolError.h"

namespace kdga {
namespace {

// Whether the session's producer lists the device (any device without a name).
bool HasDevice(Session& session, const std::optional<std::string>& device) {
  try {
    session.FindDevice(device);
    return true;
  } catch (const ToolError&) {
    return false;
  }
}

}  // namespace

std::vector<ProducerChoice> ProducerCandidates(const std::optional<std::string>& explicitPath,
                                               const ProducerSearch& search) {
  if (explicitPath) {
    // The loader searches its library path for a bare name; a file here is meant.
    std::error_code error;
    bool local = explicitPath->find('/') == std::string::npos &&
                 std::filesystem::exists(*explicitPath, error);
    return {{local ? "./" + *explicitPath : *explicitPath, "--producer"}};
  }
  std::size_t onSearchPath = 0;
  for (const auto& entry : search.searchPath) onSearchPath += entry.producers.size();
  if (search.variableValue && onSearchPath == 0) {
    throw ToolError(search.variableName + " is set ('" + *search.variableValue +
                    "') but holds no producer (.cti file): name one with --producer PATH, or "
                    "unset it to use the bundled simulated camera");
  }
  // The order of CProducerDiscovery::Producers, over the same search.
  std::vector<ProducerChoice> candidates;
  for (const auto& entry : search.searchPath) {
    for (const auto& path : entry.producers) candidates.push_back({path, search.variableName});
  }
  if (candidates.empty()) {
    for (const auto& path : search.installed.producers) candidates.push_back({path, "installed"});
  }
  if (candidates.empty() && search.bundled) candidates.push_back({*search.bundled, "bundled"});
  if (candidates.empty()) {
    throw ToolError("no producer found: name one with --producer PATH or set " +
                    search.variableName + " (the bundled simulated producer is missing)");
  }
  return candidates;
}

std::unique_ptr<Session> OpenFirstProducer(const std::vector<ProducerChoice>& candidates,
                                           const std::optional<std::string>& device) {
  std::vector<std::string> failures;
  std::unique_ptr<Session> firstOpened;
  for (const auto& candidate : candidates) {
    std::unique_ptr<Session> session;
    try {
      session = std::make_unique<Session>(candidate.path);
    } catch (const ToolError& error) {
      failures.push_back(error.what());
      continue;
    }
    // One producer alone is used as it is; among several, the first with the device wins.
    if (candidates.size() == 1 || HasDevice(*session, device)) return session;
    if (!firstOpened) firstOpened = std::move(session);
  }
  if (firstOpened) return firstOpened;
  if (failures.size() == 1) throw ToolError(failures.front());
  // A search path may hold very many broken files: the first few say enough.
  constexpr std::size_t kShown = 3;
  const std::size_t total = failures.size();
  std::string more;
  if (total > kShown) {
    failures.resize(kShown);
    more = "; and " + std::to_string(total - kShown) + " more";
  }
  throw ToolError("none of the " + std::to_string(total) +
                  " producers found opens: " + Join(failures, "; ") + more);
}

ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search,
                              const std::optional<std::string>& device) {
  const std::vector<ProducerChoice> candidates = ProducerCandidates(explicitPath, search);
  if (candidates.size() == 1) return candidates.front();
  auto session = OpenFirstProducer(candidates, device);
  for (const auto& candidate : candidates) {
    if (candidate.path == session->ProducerPath()) return candidate;
  }
  return candidates.front();
}

}  // namespace kdga
