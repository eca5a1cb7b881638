// The peer engine's side, through its node API, over a device whose memory is the image.
#include <arv.h>

#include <cstring>
#include <map>
#include <vector>

#include "Engines.h"

namespace differential {
namespace {

// A device with nothing but memory reads, answered from the image.
struct ImageDevice {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent, and the casts below rely on that.
  ArvDevice parent;
  // Borrowed, not owned. The caller keeps the image alive for as long as the device is used.
  const RegisterImage* image;
};
// The class structure follows the same rule, with the parent's structure first, so that the
// inherited function pointers sit where the library looks for them.
struct ImageDeviceClass {
  ArvDeviceClass parent_class;
};

// Declared ahead because the macro below only defines it. The macro also expects image_device_init
// and image_device_class_init under exactly these names.
GType image_device_get_type();
G_DEFINE_TYPE(ImageDevice, image_device, ARV_TYPE_DEVICE)

gboolean ReadMemory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError**) {
  // The unchecked cast holds because this function is installed only in the class of ImageDevice.
  // The image must be set by then, as it is not tested for null.
  reinterpret_cast<ImageDevice*>(device)->image->Read(buffer, address, size);
  return TRUE;
}

// Register reads are used for 4-byte registers of older schemas; the engine stores the word
// little-endian, so decoding the image bytes that way gives both sides the same bytes.
gboolean ReadRegister(ArvDevice* device, guint64 address, guint32* value, GError**) {
  // Image bytes 78 56 34 12 become the word 0x12345678, whatever the byte order of the machine
  // running the comparison.
  guint8 bytes[4];
  reinterpret_cast<ImageDevice*>(device)->image->Read(bytes, address, 4);
  *value = guint32(bytes[0]) | guint32(bytes[1]) << 8 | guint32(bytes[2]) << 16 |
           guint32(bytes[3]) << 24;
  return TRUE;
}

// Refuses in the GLib manner, with FALSE and a filled error, so a description that triggers a
// write during reading gets an error and the image stays the same for both engines.
gboolean RefuseWrite(ArvDevice*, guint64, guint32, void*, GError** error) {
  g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT,
              "the comparison image is read-only");
  return FALSE;
}

gboolean RefuseRegisterWrite(ArvDevice*, guint64, guint32, GError** error) {
  // The device, address and value play no part in the refusal, so placeholders are enough; only
  // the error pointer has to be passed on.
  return RefuseWrite(nullptr, 0, 0, nullptr, error);
}

void image_device_init(ImageDevice* device) {
  // The device starts without an image; whoever creates it must set one before the first read.
  device->image = nullptr;
}

void image_device_class_init(ImageDeviceClass* klass) {
  // GObject runs this once, before the first instance exists. The four pointers set here are how
  // the library's generic device calls reach the functions above.
  ArvDeviceClass* device_class = ARV_DEVICE_CLASS(klass);
  device_class->read_memory = ReadMemory;
  device_class->write_memory = RefuseWrite;
  device_class->read_register = ReadRegister;
  device_class->write_register = RefuseRegisterWrite;
}

// The peer's node classes by kind.
const std::map<std::string, std::string> kKindByClass = {
    {"ArvGcIntegerNode", "Integer"},
    {"ArvGcIntRegNode", "Integer"},
    {"ArvGcMaskedIntRegNode", "Integer"},
    {"ArvGcIntSwissKnifeNode", "Integer"},
    {"ArvGcIntConverterNode", "Integer"},
    {"ArvGcStructEntryNode", "Integer"},
    {"ArvGcFloatNode", "Float"},
    {"ArvGcFloatRegNode", "Float"},
    {"ArvGcSwissKnifeNode", "Float"},
    {"ArvGcConverterNode", "Float"},
    {"ArvGcFloatConverterNode", "Float"},
    {"ArvGcStringNode", "String"},
    {"ArvGcStringRegNode", "String"},
    {"ArvGcRegisterNode", "Register"},
    {"ArvGcEnumeration", "Enumeration"},
    {"ArvGcBoolean", "Boolean"},
    {"ArvGcCommand", "Command"},
    {"ArvGcCategory", "Category"},
    {"ArvGcPort", "Port"},
};

// Runs one read; a GError makes the property "error".
template <class Read>
void Take(NodeReading& reading, const std::string& property, Read read) {
  // GLib requires the error to be null before it is handed to a call that may fail.
  GError* error = nullptr;
  // Some callbacks store a value without looking at the error first, so the error is examined
  // after they return and its outcome is recorded last.
  read(&error);
  if (error) {
    // A bound the engine does not compute for a node kind is no answer rather than an error.
    const bool unanswered = g_error_matches(error, ARV_GC_ERROR, ARV_GC_ERROR_PROPERTY_NOT_DEFINED);
    reading.Set(property, unanswered ? kNoAnswer : kError);
    // The error belongs to this function once the callback returns, and is freed here after it was
    // classified.
    g_error_free(error);
  }
}

// Works out the mode from the outside in: implemented, then available, then locked, then the
// node's own mode. A node that is not implemented is NI whatever its other properties say. The
// error is looked at after each step, so a later call does not start with one already set.
std::string AccessMode(ArvGcFeatureNode* node, GError** error) {
  // A failed check may also end here as "NI"; the error is still set then, and Take records that
  // instead.
  if (!arv_gc_feature_node_is_implemented(node, error)) return "NI";
  if (*error) return kError;
  if (!arv_gc_feature_node_is_available(node, error)) return "NA";
  if (*error) return kError;
  const bool locked = arv_gc_feature_node_is_locked(node, error);
  if (*error) return kError;
  // A lock takes away writing and nothing else: RW becomes RO, while WO has no access left and
  // becomes NA. RO is not affected.
  switch (arv_gc_feature_node_get_actual_access_mode(node)) {
    case ARV_GC_ACCESS_MODE_RO:
      return "RO";
    case ARV_GC_ACCESS_MODE_WO:
      return locked ? "NA" : "WO";
    case ARV_GC_ACCESS_MODE_RW:
      return locked ? "RO" : "RW";
    default:
      return "undefined";
  }
}

void ReadEntries(ArvGcEnumeration* enumeration, NodeReading& reading) {
  // The list is only walked, not freed.
  for (const GSList* item = arv_gc_enumeration_get_entries(enumeration); item; item = item->next) {
    auto* entry = static_cast<ArvGcFeatureNode*>(item->data);
    // Items of another type are passed over before the entry cast below is used on them.
    if (!ARV_IS_GC_ENUM_ENTRY(entry)) continue;
    const std::string property = std::string("entry ") + arv_gc_feature_node_get_name(entry);
    Take(reading, property, [&](GError** error) {
      std::string text =
          std::to_string(arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(entry), error));
      // Returning without storing anything is enough, since Take sees the error and records it
      // under the same property.
      if (*error) return;
      const std::string mode = AccessMode(entry, error);
      if (*error) return;
      // The same form as on our side: "3" for an available entry, "3 NA" for one that is not.
      if (mode == "NI" || mode == "NA") text += " " + mode;
      reading.Set(property, text);
    });
  }
}

// The register a String's text comes from, following pValue, or nullptr.
ArvGcNode* TextRegister(ArvGcFeatureNode* node) {
  ArvGcNode* current = ARV_GC_NODE(node);
  // The same limit of 16 steps as on our side, so both give up at the same depth and a circle of
  // references ends.
  for (int depth = 0; current && depth < 16; ++depth) {
    if (ARV_IS_GC_REGISTER(current)) return current;
    // Reset for each node, so a node without a pValue child ends the search with nullptr. With
    // several such children the last one counts.
    ArvGcNode* next = nullptr;
    for (ArvDomNode* child = arv_dom_node_get_first_child(ARV_DOM_NODE(current)); child;
         child = arv_dom_node_get_next_sibling(child))
      if (ARV_IS_GC_PROPERTY_NODE(child) && arv_gc_property_node_get_node_type(ARV_GC_PROPERTY_NODE(
                                                child)) == ARV_GC_PROPERTY_NODE_TYPE_P_VALUE)
        next = arv_gc_property_node_get_linked_node(ARV_GC_PROPERTY_NODE(child));
    current = next;
  }
  return nullptr;
}

// Mirrors our engine's ReadNode: the same property names, the same order of checks and the same
// read limit, because the two results are compared property by property. The branch is picked by
// the kind's name rather than by interface.
NodeReading ReadNode(ArvGcFeatureNode* node) {
  NodeReading reading;
  const std::string type = G_OBJECT_TYPE_NAME(node);
  auto kind = kKindByClass.find(type);
  // A class missing from the table is recorded under its own type name. It then shows up as a
  // difference in kind, and as no branch below matches it, no values are read.
  const std::string kindName = kind == kKindByClass.end() ? type : kind->second;
  reading.Set("kind", kindName);
  // Left empty or non-readable when the access check fails, so the test further down stops before
  // any value is read.
  std::string mode;
  Take(reading, "access", [&](GError** error) {
    mode = AccessMode(node, error);
    if (!*error) reading.Set("access", mode);
  });
  // Before the readability check, as on our side, so entries are also compared for an enumeration
  // whose value cannot be read.
  if (ARV_IS_GC_ENUMERATION(node)) ReadEntries(ARV_GC_ENUMERATION(node), reading);
  if (mode != "RO" && mode != "RW") return reading;

  if (kindName == "Integer") {
    auto* value = ARV_GC_INTEGER(node);
    Take(reading, "value", [&](GError** e) {
      reading.Set("value", std::to_string(arv_gc_integer_get_value(value, e)));
    });
    Take(reading, "min",
         [&](GError** e) { reading.Set("min", std::to_string(arv_gc_integer_get_min(value, e))); });
    Take(reading, "max",
         [&](GError** e) { reading.Set("max", std::to_string(arv_gc_integer_get_max(value, e))); });
    Take(reading, "inc",
         [&](GError** e) { reading.Set("inc", std::to_string(arv_gc_integer_get_inc(value, e))); });
  } else if (kindName == "Float") {
    auto* value = ARV_GC_FLOAT(node);
    Take(reading, "value",
         [&](GError** e) { reading.SetReal("value", arv_gc_float_get_value(value, e)); });
    Take(reading, "min",
         [&](GError** e) { reading.SetReal("min", arv_gc_float_get_min(value, e)); });
    Take(reading, "max",
         [&](GError** e) { reading.SetReal("max", arv_gc_float_get_max(value, e)); });
    // The engine answers DBL_MIN for a float without an increment.
    Take(reading, "inc", [&](GError** e) {
      const double inc = arv_gc_float_get_inc(value, e);
      // Nothing is stored for the marker value, which matches our side leaving out "inc" when
      // there is no increment.
      if (inc != G_MINDOUBLE) reading.SetReal("inc", inc);
    });
  } else if (kindName == "Enumeration") {
    auto* value = ARV_GC_ENUMERATION(node);
    Take(reading, "value", [&](GError** e) {
      const char* symbolic = arv_gc_enumeration_get_string_value(value, e);
      // A null name stands for a value that matches no entry or a failed read; both count as an
      // error, as a missing current entry does on our side.
      reading.Set("value", symbolic ? symbolic : kError);
    });
    Take(reading, "int", [&](GError** e) {
      reading.Set("int", std::to_string(arv_gc_enumeration_get_int_value(value, e)));
    });
  } else if (kindName == "Boolean") {
    Take(reading, "value", [&](GError** e) {
      reading.Set("value", arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), e) ? "1" : "0");
    });
  } else if (kindName == "String") {
    auto* value = ARV_GC_STRING(node);
    Take(reading, "value", [&](GError** e) {
      // The engine's text of a register with no NUL in it is not terminated: never read past
      // the register's length.
      std::size_t limit = std::string::npos;
      // With a register behind the text, strnlen stops at its length: eight bytes without a NUL
      // give eight characters, while "abc" followed by a NUL gives three. Without one the limit
      // stays at npos and the text has to end by itself.
      if (ArvGcNode* bytes = TextRegister(node)) {
        const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(bytes), e);
        if (*e) return;
        // Checked before the text is requested, so an oversized register gets the same "no answer"
        // as on our side.
        if (length > kRegisterReadCap) return reading.Set("value", kNoAnswer);
        limit = length;
      }
      const char* text = arv_gc_string_get_value(value, e);
      // No text and no error is taken as an empty string, since a std::string cannot be built from
      // null.
      if (!text) return reading.Set("value", "");
      reading.Set("value", PrintableText(std::string(text, strnlen(text, limit))));
    });
    Take(reading, "maxlen", [&](GError** e) {
      reading.Set("maxlen", std::to_string(arv_gc_string_get_max_length(value, e)));
    });
  } else if (kindName == "Register") {
    auto* value = ARV_GC_REGISTER(node);
    Take(reading, "length", [&](GError** e) {
      reading.Set("length", std::to_string(arv_gc_register_get_length(value, e)));
    });
    Take(reading, "value", [&](GError** e) {
      const guint64 length = arv_gc_register_get_length(value, e);
      if (*e) return;
      if (length > kRegisterReadCap) return reading.Set("value", kNoAnswer);
      std::vector<unsigned char> bytes(length);
      // A zero-length register is not read at all, as the empty vector may have no storage to
      // point to; its value is then the text of zero bytes.
      if (length > 0) arv_gc_register_get(value, bytes.data(), length, e);
      if (!*e) reading.Set("value", HexText(bytes.data(), bytes.size()));
    });
  }
  return reading;
}

// Every feature node the engine registered by name, wherever it sits in the document.
void Collect(ArvGc* genicam, ArvDomNode* parent, std::vector<ArvGcFeatureNode*>& nodes) {
  for (ArvDomNode* child = arv_dom_node_get_first_child(parent); child;
       child = arv_dom_node_get_next_sibling(child)) {
    // Entries are left out because they are read as part of their enumeration.
    if (ARV_IS_GC_FEATURE_NODE(child) && !ARV_IS_GC_ENUM_ENTRY(child)) {
      const char* name = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(child));
      // The lookup by name must lead back to this very node. If two nodes carry the same name,
      // only the registered one is kept, so the result has one reading per name.
      if (name && arv_gc_get_node(genicam, name) == ARV_GC_NODE(child))
        nodes.push_back(ARV_GC_FEATURE_NODE(child));
    }
    // Descends into every child, also into those not collected, because feature nodes can sit
    // inside grouping elements.
    Collect(genicam, child, nodes);
  }
}

// Never reset, so it grows over all descriptions read in the process. The messages of one
// description are the difference between the counts before and after it.
long peerMessages = 0;

// The engine logs its own failed checks (a zero-length register, an undefined reference)
// while reading; they are counted rather than printed one by one.
void CountMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {
  ++peerMessages;
}

}  // namespace

long PeerEngineMessages() {
  return peerMessages;
}

LoadResult ReadWithPeerEngine(const std::string& text, const RegisterImage& image) {
  // A static is initialised once, so the handler is installed on the first call and stays for the
  // rest of the process.
  static const GLogFunc previous = g_log_set_default_handler(CountMessage, nullptr);
  (void)previous;
  LoadResult result;
  auto* device = static_cast<ImageDevice*>(g_object_new(image_device_get_type(), nullptr));
  // Set before the description is loaded, so the image is in place for any read the engine makes
  // through the device.
  device->image = &image;
  ArvGc* genicam = arv_gc_new(ARV_DEVICE(device), text.data(), text.size());
  // A description that could not be parsed and one without a root element both end up as a null
  // root, and are reported with the same message.
  ArvDomElement* root =
      genicam ? arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam)) : nullptr;
  if (!root) {
    result.error = "no document";
  } else {
    // The pointers are borrowed from the document, so they are used up before it is released
    // below. The readings hold their own strings and stay valid afterwards.
    std::vector<ArvGcFeatureNode*> nodes;
    Collect(genicam, ARV_DOM_NODE(root), nodes);
    for (ArvGcFeatureNode* node : nodes)
      result.nodes[arv_gc_feature_node_get_name(node)] = ReadNode(node);
  }
  // g_object_unref does not accept null, hence the check. The document goes before the device it
  // was created over.
  if (genicam) g_object_unref(genicam);
  g_object_unref(device);
  return result;
}

}  // namespace differential
