// Every real description of the corpus loads, and every node answers kind, access mode and,
// where readable, value, bounds and entries over a zero-filled register space, with nothing
// but GenICam exceptions (a documented answer such as "division by zero") coming out.
#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <string>
#include <vector>

#include "support/Load.h"

using namespace GenApi;

namespace {

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  if (DIR* dir = opendir(GENAPI_CORPUS_DIR)) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".xml") files.push_back(name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) files.push_back("");  // one test that reports the corpus as missing
  return files;
}

struct WalkCounts {
  int nodes = 0;
  int readable = 0;
  int genicamErrors = 0;
};

// Reads everything a host would read from one node. GenICam exceptions are answers; any
// other exception fails the test.
void Visit(INode* node, WalkCounts& counts) {
  ++counts.nodes;
  try {
    EInterfaceType kind = node->GetPrincipalInterfaceType();
    EXPECT_GE(kind, intfIValue);
    EXPECT_LE(kind, intfIPort);
    node->GetDisplayName();
    node->GetVisibility();
    NodeList_t related;
    node->GetParents(related);
    node->GetChildren(related);
    EAccessMode mode = node->GetAccessMode();
    EXPECT_LE(mode, RW) << node->GetName();
    if (mode != RO && mode != RW) return;
    ++counts.readable;
    if (CIntegerPtr p = node) {
      p->GetValue();
      p->GetMin();
      p->GetMax();
      p->GetInc();
      p->ToString();
    } else if (CFloatPtr f = node) {
      f->GetValue();
      f->GetMin();
      f->GetMax();
      f->ToString();
    } else if (CEnumerationPtr e = node) {
      NodeList_t entries;
      e->GetEntries(entries);
      StringList_t symbolics;
      e->GetSymbolics(symbolics);
      e->GetIntValue();
      e->GetCurrentEntry();
      **e;
    } else if (CBooleanPtr b = node) {
      b->GetValue();
    } else if (CStringPtr s = node) {
      s->GetValue();
      s->GetMaxLength();
    } else if (CCommandPtr c = node) {
      c->IsDone();
    } else if (CRegisterPtr r = node) {
      r->ToString();
    } else if (CCategoryPtr c = node) {
      FeatureList_t features;
      c->GetFeatures(features);
    } else if (CEnumEntryPtr entry = node) {
      entry->GetSymbolic();
      entry->GetValue();
    }
  } catch (const GenICam::GenericException& error) {
    ++counts.genicamErrors;
    EXPECT_NE(std::string(error.what()), "") << node->GetName();
  } catch (const std::exception& error) {
    ADD_FAILURE() << node->GetName() << ": non-GenICam exception: " << error.what();
  }
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, LoadsAndWalksCleanly) {
  if (GetParam().empty()) GTEST_SKIP() << "corpus folder " << GENAPI_CORPUS_DIR << " is absent";
  const std::string path = std::string(GENAPI_CORPUS_DIR) + "/" + GetParam();
  CNodeMapRef map;
  ASSERT_NO_THROW(map._LoadXMLFromFile(path)) << path;
  genapi_test::MemoryPort port;
  genapi_test::ConnectAll(map, port);
  NodeList_t nodes;
  map._GetNodes(nodes);
  WalkCounts counts;
  for (INode* node : nodes) Visit(node, counts);
  // Walking never writes to the device.
  EXPECT_EQ(port.writes, 0);
  RecordProperty("nodes", counts.nodes);
  RecordProperty("readable", counts.readable);
  RecordProperty("genicam_errors", counts.genicamErrors);
}

// The real descriptions' features that once refused every write or answered the wrong access
// mode, over a zero-filled register space.
struct CorpusMap {
  CNodeMapRef map;
  genapi_test::MemoryPort port;
  explicit CorpusMap(const char* file) {
    map._LoadXMLFromFile(std::string(GENAPI_CORPUS_DIR) + "/" + file);
    genapi_test::ConnectAll(map, port);
  }
};

TEST(CorpusCases, ConverterOfNoDirectionTakesWhatItsRegisterTakes) {
  if (CorpusFiles().front().empty()) GTEST_SKIP() << "corpus folder is absent";
  CorpusMap basler("adg__Basler-acA1920-25gm.xml");
  CIntegerPtr lookup = basler.map._GetNode("N164");
  ASSERT_TRUE(lookup);
  EXPECT_NO_THROW(lookup->SetValue(0x01080001));
  EXPECT_EQ(lookup->GetValue(), 0x01080001);

  CorpusMap teledyne("adg__Teledyne_ShadoBox.xml");
  CIntegerPtr splitter = teledyne.map._GetNode("registerStreamingSplitter");
  ASSERT_TRUE(splitter);
  EXPECT_EQ(splitter->GetMin(), 0);
  EXPECT_EQ(splitter->GetMax(), 0xFFFFFFFF);
  EXPECT_NO_THROW(splitter->SetValue(16));
  CFloatPtr megabytes = teledyne.map._GetNode("PacketResendBufferSizeConverter");
  ASSERT_TRUE(megabytes);
  ASSERT_TRUE(megabytes->HasInc());
  EXPECT_DOUBLE_EQ(megabytes->GetInc(), 1.0 / (1024 * 1024));
}

TEST(CorpusCases, NotImplementedWinsOverNotAvailable) {
  if (CorpusFiles().front().empty()) GTEST_SKIP() << "corpus folder is absent";
  CorpusMap basler("adg__Basler-acA1920-25gm.xml");
  EXPECT_EQ(basler.map._GetNode("SequenceControlSelector")->GetAccessMode(), NI);
  EXPECT_EQ(basler.map._GetNode("SequenceControl")->GetAccessMode(), NI);
  CorpusMap euresys("adg__Euresys_Coaxlink_TLInterface.xml");
  EXPECT_EQ(euresys.map._GetNode("LineSelector")->GetAccessMode(), NI);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.empty() ? "Missing" : info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
