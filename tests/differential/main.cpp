// Loads every description of the corpus into our engine and into a peer engine over the same
// register images, reads every node on both sides and prints where they agree and every
// difference. A difference not in the judged list fails the check.
//
//   differential_check [--all] CORPUS_DIR JUDGED_TSV [FILE.xml ...]
//
// --all also prints every reading on which the engines agree ("same" lines), for looking
// into a difference.
//
// Exit status: 0 agreement up to judged differences, 1 an unjudged difference, 2 bad usage
// or judged list, 77 corpus absent (skipped).
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "Engines.h"
#include "JudgedList.h"

using namespace differential;

namespace {

// Seed 0 gives the all-zero image, 1 and 2 give pseudo-random fills. Every file is loaded and read
// once per seed on each side, so another seed lengthens the run accordingly.
const std::uint64_t kSeeds[] = {0, 1, 2};

// Properties read only when the node is readable on both sides.
const std::set<std::string> kReadProperties = {"value", "int",    "min",   "max",
                                               "inc",   "maxlen", "length"};

// Figures are kept by group of property.
std::string GroupOf(const std::string& property) {
  // The order of the tests doesn't matter, but the last return takes whatever no test matched:
  // "min" and "length" land in "bounds", while "entry Mono8" goes to "entries" by its prefix.
  if (property == "kind" || property == "node") return "kind";
  if (property == "access") return "access";
  if (property == "value" || property == "int") return "value";
  if (property.compare(0, 6, "entry ") == 0) return "entries";
  return "bounds";
}

struct Tally {
  long compared = 0, agreed = 0;
  void Add(bool agree) {
    ++compared;
    agreed += agree;
  }
};

// An empty tally shows as 100.00 %, which also avoids dividing by zero; 199 agreed of 200 gives
// "99.50 %".
std::string Percent(const Tally& tally) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%",
                tally.compared ? 100.0 * tally.agreed / tally.compared : 100.0);
  return text;
}

// A directory that can't be opened gives an empty list, just like one without descriptions, and
// main turns both into exit status 77. The names are sorted because readdir promises no order, and
// reports of two runs should be comparable line by line.
std::vector<std::string> CorpusFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* handle = opendir(dir.c_str())) {
    while (dirent* entry = readdir(handle)) {
      std::string name = entry->d_name;
      // The size test keeps the start of substr in range and leaves out a file named just ".xml".
      if (name.size() > 4 && name.substr(name.size() - 4) == ".xml") files.push_back(name);
    }
    closedir(handle);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A node without an "access" answer counts as unreadable, as does one with a text other than "RO"
// or "RW".
bool Readable(const NodeReading& reading) {
  auto access = reading.properties.find("access");
  return access != reading.properties.end() &&
         (access->second.text == "RO" || access->second.text == "RW");
}

// Gathers the results of all files and fills. Compare walks the two results down to single
// properties, and Record is the one place that counts and prints an outcome. Summarize belongs
// after the last Compare, since it reports the totals gathered so far. The judged list is held by
// reference and must outlive this object.
class Check {
 public:
  Check(JudgedList& judged, bool printAgreement)
      : judged_(judged), printAgreement_(printAgreement) {}

  void Compare(const std::string& file, const std::string& fill, const LoadResult& ours,
               const LoadResult& peer) {
    // Two failed loads agree whatever their messages say; a single failed load is a difference,
    // recorded under the node name "-". In both cases there are no two node sets to compare, so
    // the file ends here for this fill.
    if (!ours.error.empty() || !peer.error.empty()) {
      const bool agree = !ours.error.empty() && !peer.error.empty();
      Record({file, "-", "load"}, fill, agree, ours.error.empty() ? "loaded" : ours.error,
             peer.error.empty() ? "loaded" : peer.error);
      return;
    }
    // The union of both sides' names is walked, so a node missing on either side is still visited,
    // and once only.
    std::set<std::string> names;
    for (const auto& [name, reading] : ours.nodes) names.insert(name);
    for (const auto& [name, reading] : peer.nodes) names.insert(name);
    for (const std::string& name : names) {
      auto a = ours.nodes.find(name);
      auto b = peer.nodes.find(name);
      // A node held by one side gives a single "node" difference rather than one for each of its
      // properties. The side that has it shows its kind, and at() throws without one, so every
      // reading must carry a "kind" property.
      if (a == ours.nodes.end() || b == peer.nodes.end()) {
        Record({file, name, "node"}, fill, false,
               a == ours.nodes.end() ? kAbsent : a->second.properties.at("kind").text,
               b == peer.nodes.end() ? kAbsent : b->second.properties.at("kind").text);
        continue;
      }
      CompareNode(file, name, fill, a->second, b->second);
    }
  }

  // Prints the figures and stale judgements; returns the number of unjudged differences.
  long Summarize(const std::set<std::string>& files) {
    std::printf("\nagreement by property group (all files, all fills):\n");
    Tally all;
    for (const auto& [group, tally] : groups_) {
      std::printf("  %-8s %7ld of %7ld  %s", group.c_str(), tally.agreed, tally.compared,
                  Percent(tally).c_str());
      // Indexing adds a zero entry for a group that had no unanswered property, which then prints
      // nothing.
      if (unanswered_[group])
        std::printf("  (and %ld not compared: no answer on one side)", unanswered_[group]);
      std::printf("\n");
      all.compared += tally.compared;
      all.agreed += tally.agreed;
    }
    std::printf("  %-8s %7ld of %7ld  %s\n", "all", all.agreed, all.compared, Percent(all).c_str());
    std::printf("differences: %ld judged, %ld not judged\n", judgedCount_, unjudgedCount_);
    // When only some files are named on the command line, entries for the others had no chance to
    // differ and aren't reported as stale. Stale entries are printed but leave the returned count,
    // and so the exit status, unchanged.
    for (const Place& place : judged_.Stale())
      if (files.count(place.file))
        std::printf("STALE judged entry no longer differs: %s %s %s\n", place.file.c_str(),
                    place.node.c_str(), place.property.c_str());
    return unjudgedCount_;
  }

  // A file with nothing recorded gets an empty tally here, which Percent shows as 100.00 %.
  Tally& FileTally(const std::string& file) { return files_[file]; }

 private:
  void CompareNode(const std::string& file, const std::string& name, const std::string& fill,
                   const NodeReading& ours, const NodeReading& peer) {
    const bool bothReadable = Readable(ours) && Readable(peer);
    std::set<std::string> properties;
    for (const auto& [property, answer] : ours.properties) properties.insert(property);
    for (const auto& [property, answer] : peer.properties) properties.insert(property);
    for (const std::string& property : properties) {
      // If one side calls the node "RO" and the other "NA", the "access" property already records
      // that difference; comparing the value, limits and length as well would repeat it several
      // times.
      if (kReadProperties.count(property) && !bothReadable) continue;
      auto a = ours.properties.find(property);
      auto b = peer.properties.find(property);
      // Stands in for a property that one side lacks. It must live as long as x and y, which may
      // refer to it.
      const Answer none{kAbsent, false};
      const Answer& x = a == ours.properties.end() ? none : a->second;
      const Answer& y = b == peer.properties.end() ? none : b->second;
      // This comes before Record so that an unanswered property changes neither the tallies nor
      // the judged counts.
      if (x.text == kNoAnswer || y.text == kNoAnswer) {
        ++unanswered_[GroupOf(property)];
        continue;
      }
      Record({file, name, property}, fill, SameAnswer(x, y), x.text, y.text);
    }
  }

  void Record(const Place& place, const std::string& fill, bool agree, const std::string& ours,
              const std::string& peer) {
    // Judged differences count as disagreement too, so the percentages can stay below 100 in a run
    // that passes.
    groups_[GroupOf(place.property)].Add(agree);
    files_[place.file].Add(agree);
    if (agree) {
      if (printAgreement_)
        std::printf("same %s %s %s %s: %s\n", fill.c_str(), place.file.c_str(), place.node.c_str(),
                    place.property.c_str(), ours.c_str());
      return;
    }
    // The place holds file, node and property but not the fill, so one judgement covers the
    // difference under all seeds. A null reason means the difference isn't judged.
    const std::string* reason = judged_.Reason(place);
    (reason ? judgedCount_ : unjudgedCount_)++;
    std::printf("%s %s %s %s %s: ours=%s peer=%s%s%s\n", reason ? "judged" : "DIFFERS",
                fill.c_str(), place.file.c_str(), place.node.c_str(), place.property.c_str(),
                ours.c_str(), peer.c_str(), reason ? " -- " : "", reason ? reason->c_str() : "");
  }

  JudgedList& judged_;
  bool printAgreement_;
  std::map<std::string, Tally> groups_;
  std::map<std::string, Tally> files_;
  std::map<std::string, long> unanswered_;
  long judgedCount_ = 0, unjudgedCount_ = 0;
};

// Returns false only when the file can't be opened; an empty file gives an empty text and true.
// Binary mode hands the bytes to both engines unchanged.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // After the shift, argv[1] is the corpus directory and argv[2] the judged list, with or without
  // the option.
  const bool printAgreement = argc > 1 && std::string(argv[1]) == "--all";
  if (printAgreement) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--all] CORPUS_DIR JUDGED_TSV [FILE.xml ...]\n", argv[0]);
    return 2;
  }
  const std::string corpus = argv[1];
  // The argc test above guarantees that argv + 3 is not past the end; with no file named the range
  // is empty and the whole corpus is taken.
  std::vector<std::string> files(argv + 3, argv + argc);
  if (files.empty()) files = CorpusFiles(corpus);
  if (files.empty()) {
    std::printf("SKIPPED: no descriptions in %s (the shared corpus is absent)\n", corpus.c_str());
    return 77;
  }
  JudgedList judged;
  std::string error;
  // The list is loaded only once there are files to check, so an absent corpus is reported as
  // skipped even if the list is bad.
  if (!judged.Load(argv[2], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  Check check(judged, printAgreement);
  double ourSeconds = 0, peerSeconds = 0;
  for (const std::string& file : files) {
    std::string text;
    // One unreadable file ends the run with status 2 and no summary, even after others were
    // compared.
    if (!ReadFile(corpus + "/" + file, text)) {
      std::fprintf(stderr, "%s/%s cannot be read\n", corpus.c_str(), file.c_str());
      return 2;
    }
    for (std::uint64_t seed : kSeeds) {
      // Both engines get the same text and the same image, so a difference can't come from their
      // input.
      const RegisterImage image(seed);
      auto start = std::chrono::steady_clock::now();
      const LoadResult ours = ReadWithOurEngine(text, image);
      ourSeconds += Seconds(start);
      start = std::chrono::steady_clock::now();
      const LoadResult peer = ReadWithPeerEngine(text, image);
      peerSeconds += Seconds(start);
      check.Compare(file, image.Name(), ours, peer);
    }
  }

  std::printf("\nagreement by file (readings over %zu fills):\n", std::size(kSeeds));
  for (const std::string& file : files) {
    const Tally& tally = check.FileTally(file);
    std::printf("  %-60s %6ld of %6ld  %s\n", file.c_str(), tally.agreed, tally.compared,
                Percent(tally).c_str());
  }
  // Only the files of this run are passed, which limits the stale report to them.
  const long unjudged = check.Summarize(std::set<std::string>(files.begin(), files.end()));
  std::printf("load and read time: ours %.2f s, peer %.2f s\n", ourSeconds, peerSeconds);
  std::printf("the peer engine logged %ld warnings of its own\n", PeerEngineMessages());
  if (unjudged) {
    std::printf("FAILED: %ld differences are not in %s\n", unjudged, argv[2]);
    return 1;
  }
  std::printf("PASSED\n");
  return 0;
}
