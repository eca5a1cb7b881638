# Writes the message table file into a C++ source as one raw string literal.
# Usage: cmake -DINPUT=<table file> -DOUTPUT=<generated .cpp> -P EmbedResource.cmake
file(READ "${INPUT}" content)
string(FIND "${content}" ")kdga_table\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the literal's closing delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "namespace KdGenericDeviceAccess::detail {\n"
  "extern const char kMessageTableText[];\n"
  "const char kMessageTableText[] = R\"kdga_table(${content})kdga_table\";\n"
  "}  // namespace KdGenericDeviceAccess::detail\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
