# Writes OUTPUT, a C++ source holding the page's files as byte arrays (PageFiles.h).
# Called as cmake -DOUTPUT=... -DPAGE_DIR=... -P EmbedPage.cmake.
set(arrays "")
set(table "")
set(index 0)
set(names index.html viewer.js viewer.css)
set(paths / /viewer.js /viewer.css)
set(types text/html text/javascript text/css)
foreach(name path type IN ZIP_LISTS names paths types)
  file(READ ${PAGE_DIR}/${name} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes} 0};\n")
  string(APPEND table
         "    {\"${path}\", \"${type}; charset=utf-8\", kFile${index}, sizeof kFile${index} - 1},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from tools/kdga/view/page by EmbedPage.cmake.
#include \"PageFiles.h\"

namespace kdga::view {
namespace {

${arrays}
const PageFile kFiles[] = {
${table}};

}  // namespace

const PageFile* FindPageFile(const std::string& path) {
  for (const auto& file : kFiles) {
    if (path == file.path) return &file;
  }
  return nullptr;
}

}  // namespace kdga::view
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
