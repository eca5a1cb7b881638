#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace differential {

// One answer: its text, and whether it is a floating-point number (compared with a relative
// tolerance, as two engines may evaluate the same formula in a different order).
struct Answer {
  std::string text;
  bool real = false;
};

// What one engine answered for one node, by property. Properties a side did not read (the
// value of a node it holds unreadable) are absent. "error" stands for any raised error; the
// message is engine-specific and not compared.
struct NodeReading {
  std::map<std::string, Answer> properties;
  void Set(const std::string& property, const std::string& text) {
    properties[property] = {text, false};
  }
  void SetReal(const std::string& property, double value);
};

// Node name to reading; a node the engine does not have is absent from the map.
using FileReadings = std::map<std::string, NodeReading>;

// One description loaded and read by one engine: error is empty when it loaded.
struct LoadResult {
  std::string error;
  FileReadings nodes;
};

inline const char* const kError = "error";
inline const char* const kAbsent = "absent";
// A property an engine does not compute for this kind of node, or a register too long to
// read here: not compared, only counted.
inline const char* const kNoAnswer = "no answer";

// Register contents as hex, long ones cut to their first 64 bytes and their length.
std::string HexText(const unsigned char* bytes, std::size_t length);

// A string value with bytes outside printable ASCII written as \xNN (random register fills).
std::string PrintableText(const std::string& text);

bool SameAnswer(const Answer& ours, const Answer& theirs);

}  // namespace differential
