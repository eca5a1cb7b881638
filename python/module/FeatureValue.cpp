#include "FeatureValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;
using FeaturePtr = std::shared_ptr<kda::CFeature>;

namespace kdga_python {
namespace {

struct KindText {
  const char* name;     // as Feature.kind gives it
  const char* article;  // "a" or "an", for messages
  const char* takes;    // what a write takes, in Python's terms
};

const std::map<Kind, KindText> kKinds{
    {Kind::BOOLEAN, {"boolean", "a", "True or False"}},
    {Kind::COMMAND, {"command", "a", "nothing (use execute())"}},
    {Kind::ENUMERATION, {"enumeration", "an", "an entry name (str) or an entry's integer value"}},
    {Kind::ENUMERATIONENTRY, {"entry", "an", "nothing"}},
    {Kind::FLOAT, {"float", "a", "an int or a float"}},
    {Kind::INTEGER, {"integer", "an", "an int"}},
    {Kind::STRING, {"string", "a", "a str"}},
    {Kind::CATEGORY, {"category", "a", "nothing"}},
    {Kind::INVALID, {"invalid", "an", "nothing"}}};

const KindText& KindOf(const kda::CFeature& feature) {
  auto it = kKinds.find(feature.FeatureType());
  return it == kKinds.end() ? kKinds.at(Kind::INVALID) : it->second;
}

// "Width is an integer feature", the start of every type complaint.
std::string Subject(kda::CFeature& feature) {
  const KindText& kind = KindOf(feature);
  return FeatureName(feature) + " is " + kind.article + " " + kind.name + " feature";
}

// The value as a message shows it: its repr, cut short.
std::string Shown(const py::handle& value) {
  std::string text = py::repr(value).cast<std::string>();
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return text;
  std::size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return text.substr(0, cut) + "...";
}

[[noreturn]] void RaiseWrongType(kda::CFeature& feature, const py::handle& value) {
  throw py::type_error(Subject(feature) + ": it takes " + KindOf(feature).takes + ", not " +
                       Py_TYPE(value.ptr())->tp_name + " " + Shown(value));
}

bool IsBool(const py::handle& value) {
  if (PyBool_Check(value.ptr())) return true;
  static const py::handle numpyBool =
      py::object(py::module_::import("numpy").attr("bool_")).release();
  return py::isinstance(value, numpyBool);
}

bool IsText(const py::handle& value) {
  return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) ||
         PyByteArray_Check(value.ptr());
}

// An int, or anything with __index__ such as numpy's integers; bool is no number here.
struct Integer {
  enum class Form { kNotInteger, kOutOfRange, kInRange } form = Form::kNotInteger;
  std::int64_t value = 0;
};

Integer IntegerOf(const py::handle& value) {
  Integer result;
  if (IsBool(value) || !PyIndex_Check(value.ptr())) return result;
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  static_assert(sizeof(long long) == sizeof(std::int64_t));
  result.value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (result.value == -1 && PyErr_Occurred()) throw py::error_already_set();
  result.form = overflow != 0 ? Integer::Form::kOutOfRange : Integer::Form::kInRange;
  return result;
}

[[noreturn]] void RaiseOverflow(const std::string& message) {
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

std::int64_t RequireInteger(kda::CFeature& feature, const py::handle& value) {
  const Integer number = IntegerOf(value);
  if (number.form == Integer::Form::kNotInteger) RaiseWrongType(feature, value);
  if (number.form == Integer::Form::kOutOfRange) {
    RaiseOverflow(Subject(feature) + ": " + Shown(value) +
                  " is outside the 64-bit range it takes (-2**63 to 2**63-1)");
  }
  return number.value;
}

double RequireFloat(kda::CFeature& feature, const py::handle& value) {
  if (IsBool(value) || IsText(value) || !PyNumber_Check(value.ptr()) ||
      PyComplex_Check(value.ptr())) {
    RaiseWrongType(feature, value);
  }
  const double number = PyFloat_AsDouble(value.ptr());
  if (number == -1.0 && PyErr_Occurred()) {
    const bool tooLarge = PyErr_ExceptionMatches(PyExc_OverflowError);
    PyErr_Clear();
    if (tooLarge)
      RaiseOverflow(Subject(feature) + ": " + Shown(value) + " is too large for a float");
    RaiseWrongType(feature, value);
  }
  return number;
}

// The UTF-8 bytes of a str, surrogate escapes back to the bytes they stand for.
std::string RequireString(kda::CFeature& feature, const py::handle& value) {
  if (!PyUnicode_Check(value.ptr())) RaiseWrongType(feature, value);
  const py::object bytes = py::reinterpret_steal<py::object>(
      PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
  if (!bytes) throw py::error_already_set();
  std::string text(PyBytes_AS_STRING(bytes.ptr()),
                   static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
  if (text.find('\0') != std::string::npos) {
    throw py::value_error(Subject(feature) +
                          ": its text cannot hold a NUL character ('\\0'), which would end it");
  }
  return text;
}

// The name of the entry whose integer value is `number`.
std::string EntryNamed(kda::CFeature& feature, std::int64_t number) {
  OperationScope scope;
  const auto entries = feature.GetEnumerationNodes();
  if (!entries) scope.Raise("cannot read the entries of " + FeatureName(feature));
  std::string known;
  for (const auto& entry : *entries) {
    const std::string name = entry->GetEnumEntryName().value_or("?");
    const std::int64_t entryValue = entry->GetEnumEntryValue();
    if (entryValue == number) return name;
    known += (known.empty() ? "" : ", ") + name + " (" + std::to_string(entryValue) + ")";
  }
  throw py::value_error(FeatureName(feature) + " has no entry of value " + std::to_string(number) +
                        "; its entries: " + known);
}

std::string RequireEntry(kda::CFeature& feature, const py::handle& value) {
  if (PyUnicode_Check(value.ptr())) return RequireString(feature, value);
  const Integer number = IntegerOf(value);
  if (number.form == Integer::Form::kNotInteger) RaiseWrongType(feature, value);
  if (number.form == Integer::Form::kOutOfRange) {
    throw py::value_error(FeatureName(feature) + " has no entry of value " + Shown(value));
  }
  return EntryNamed(feature, number.value);
}

}  // namespace

py::str Text(const std::string& text) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

const char* KindName(const kda::CFeature& feature) {
  return KindOf(feature).name;
}

std::string FeatureName(kda::CFeature& feature) {
  return feature.GetName().value_or("?");
}

py::object FeatureValue(const FeaturePtr& feature) {
  OperationScope scope;
  py::object value;
  auto text = [](const std::optional<std::string>& read) {
    return read ? py::object(Text(*read)) : py::object(py::none());
  };
  switch (feature->FeatureType()) {
    case Kind::BOOLEAN:
      value = py::bool_(feature->GetBooleanValue());
      break;
    case Kind::INTEGER:
      value = py::int_(feature->GetIntegerValue());
      break;
    case Kind::FLOAT:
      value = py::float_(feature->GetFloatValue());
      break;
    case Kind::STRING:
      value = text(feature->GetStringValue());
      break;
    case Kind::ENUMERATION:
      value = text(feature->GetEnumerationValue());
      break;
    case Kind::ENUMERATIONENTRY:
      value = text(feature->GetEnumEntryName());
      break;
    default:
      throw py::type_error(Subject(*feature) + ": it has no value");
  }
  scope.RaiseIfFailed("cannot read " + FeatureName(*feature));
  return value;
}

void SetFeatureValue(const FeaturePtr& feature, const py::handle& value, const std::string& note) {
  kda::CFeature& f = *feature;
  // The value is checked before anything is written: a wrong type is not the feature's refusal.
  std::function<bool()> write;
  switch (f.FeatureType()) {
    case Kind::BOOLEAN: {
      if (!IsBool(value)) RaiseWrongType(f, value);
      write = [&f, flag = PyObject_IsTrue(value.ptr()) == 1] { return f.SetBooleanValue(flag); };
      break;
    }
    case Kind::INTEGER:
      write = [&f, number = RequireInteger(f, value)] { return f.SetIntegerValue(number); };
      break;
    case Kind::FLOAT:
      write = [&f, number = RequireFloat(f, value)] { return f.SetFloatValue(number); };
      break;
    case Kind::STRING:
      write = [&f, text = RequireString(f, value)] { return f.SetStringValue(text); };
      break;
    case Kind::ENUMERATION:
      write = [&f, entry = RequireEntry(f, value)] { return f.SetEnumerationValue(entry); };
      break;
    default:
      throw py::type_error(Subject(f) + ": it has no value to set");
  }
  OperationScope scope;
  if (!write()) scope.Raise("cannot set " + FeatureName(f) + " to " + Shown(value) + note);
}

}  // namespace kdga_python
