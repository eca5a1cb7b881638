// Build-time program: writes the two archives the simulated producer serves for one
// description, so that loading the producer builds none.
// Usage: kdsim_zip_description <Stem.xml> <Stem.zip> <Stem.badcrc.zip>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZipArchive.h"

namespace {

// The archive's second entry: a consumer that takes it instead of the first fails to load.
constexpr std::string_view kSecondEntry =
    "This archive's first entry is the description; this entry is not one.\n";

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: kdsim_zip_description <Stem.xml> <Stem.zip> <Stem.badcrc.zip>\n";
    return 2;
  }
  try {
    const std::string input = argv[1];
    std::ifstream in(input, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + input);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string name = input.substr(input.find_last_of('/') + 1);
    std::vector<std::uint8_t> zip =
        kdsim::ZipArchive({{name, text}, {"KdSimNotes.txt", kSecondEntry}});
    Write(argv[2], zip);
    kdsim::BreakFirstEntryCrc(zip);
    Write(argv[3], zip);
  } catch (const std::exception& error) {
    std::cerr << "kdsim_zip_description: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
