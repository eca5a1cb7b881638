// Every formula of the real device descriptions compiles, with the variable names its
// element declares (pVariable, Constant and Expression siblings, and a converter's FROM or TO).
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

namespace fs = std::filesystem;
using GenApi::formula::Formula;
using GenApi::formula::FormulaError;
using GenApi::formula::Value;

const char* const kFormulaElements[] = {"Formula", "FormulaTo", "FormulaFrom", "Expression"};
const char* const kVariableElements[] = {"pVariable", "Constant", "Expression"};

bool IsOneOf(const char* name, const char* const* first, const char* const* last) {
  for (; first != last; ++first)
    if (std::strcmp(name, *first) == 0) return true;
  return false;
}

// The files are kept as producers deliver them: text before the XML, a trailing NUL.
bool LoadDescription(const fs::path& path, pugi::xml_document& document) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  const std::size_t start = bytes.find('<');
  if (start == std::string::npos) return false;
  return document.load_buffer(bytes.data() + start, bytes.size() - start);
}

struct CorpusFormula {
  std::string file;
  std::string owner;  // element holding the formula
  std::string text;
  std::vector<std::string> names;
  bool integer;
};

void Collect(const pugi::xml_node& node, const std::string& file, std::vector<CorpusFormula>& out) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (IsOneOf(child.name(), std::begin(kFormulaElements), std::end(kFormulaElements)) &&
        (std::strcmp(child.name(), "Expression") != 0 || child.attribute("Name"))) {
      CorpusFormula f;
      f.file = file;
      f.owner = std::string(node.name()) + " " + node.attribute("Name").value();
      f.text = child.child_value();
      f.integer = std::strncmp(node.name(), "Int", 3) == 0;
      for (const pugi::xml_node& sibling : node.children())
        if (sibling.type() == pugi::node_element &&
            IsOneOf(sibling.name(), std::begin(kVariableElements), std::end(kVariableElements)) &&
            sibling.attribute("Name"))
          f.names.push_back(sibling.attribute("Name").value());
      // A converter's formulas also see the value being converted.
      if (std::strcmp(child.name(), "FormulaTo") == 0) f.names.push_back("FROM");
      if (std::strcmp(child.name(), "FormulaFrom") == 0) f.names.push_back("TO");
      out.push_back(std::move(f));
    }
    Collect(child, file, out);
  }
}

TEST(FormulaCorpus, EveryFormulaOfTheRealDescriptionsCompiles) {
  const fs::path folder = KDGA_GENICAM_XML_DIR;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no description corpus at " << folder;

  std::vector<CorpusFormula> formulas;
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".xml") continue;
    pugi::xml_document document;
    ASSERT_TRUE(LoadDescription(entry.path(), document)) << entry.path();
    Collect(document, entry.path().filename().string(), formulas);
    ++files;
  }
  ASSERT_GT(files, 0);
  ASSERT_GT(formulas.size(), 1000u);  // the corpus holds a few thousand

  for (const CorpusFormula& f : formulas) {
    try {
      const Formula compiled = Formula::Compile(f.text, f.names, f.integer);
      // Evaluating with every variable 1 must not crash; an integer division by zero is the
      // only error it may report.
      const std::vector<Value> ones(f.names.size(), Value::Int(1));
      try {
        compiled.EvaluateInteger(ones.data());
        compiled.EvaluateFloat(ones.data());
      } catch (const FormulaError& e) {
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
      }
    } catch (const FormulaError& e) {
      ADD_FAILURE() << f.file << ", " << f.owner << ": " << e.what() << "\n  formula: " << f.text;
    }
  }
}

}  // namespace
