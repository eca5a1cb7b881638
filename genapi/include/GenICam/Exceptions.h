#pragma once

#include <exception>
#include <string>

#include "GenICam/GCString.h"

namespace GenICam {

// Base of every failure the engine raises. what() is the description, which names the node
// (and, for load errors, the XML line) the failure is about.
class GenericException : public std::exception {
 public:
  explicit GenericException(std::string description) : description_(std::move(description)) {}
  const char* what() const noexcept override { return description_.c_str(); }
  const char* GetDescription() const noexcept { return description_.c_str(); }

 private:
  std::string description_;
};

// A failure of the device or the description at run time (bad register data, a formula fault,
// a description that does not load).
class RuntimeException : public GenericException {
 public:
  using GenericException::GenericException;
};

// The node's access mode forbids the operation, or the node map is not there.
class AccessException : public GenericException {
 public:
  using GenericException::GenericException;
};

// A programming fault on the caller's side (null pointer, wrong use of an interface).
class LogicalErrorException : public GenericException {
 public:
  using GenericException::GenericException;
};

// A value outside the node's min/max/inc or an index outside its range.
class OutOfRangeException : public GenericException {
 public:
  using GenericException::GenericException;
};

// An argument that is not acceptable (unknown enumeration symbolic, text too long, bad size).
class InvalidArgumentException : public GenericException {
 public:
  using GenericException::GenericException;
};

}  // namespace GenICam
