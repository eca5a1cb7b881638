// Descriptions fetched from the simulated producer's transport-layer port, in every URL form
// the producer can be told to report.
#include <gtest/gtest.h>

#include <KdSimLoader.h>
#include <KdSimRegisters.h>

#include <GenTL/GenTL.h>
#include "KdGenericDeviceAccess/Feature.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "RecordingLog.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerLibrary.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using KdGenericDeviceAccess::CFeatureMap;
using KdGenericDeviceAccess::detail::LibraryShare;
using KdGenericDeviceAccess::detail::ProducerLibrary;

// The producer stays loaded for the whole test program: it keeps its simulated world for the
// life of the process, and unloading it between tests would only make that memory unreachable.
const kdsim::Control& Producer() {
  static const kdsim::Control* const control = new kdsim::Control(KDSIM_PRODUCER_PATH);
  return *control;
}

// The producer loaded, initialised, with its transport layer open.
class SimulatedPortTest : public kdga_test::LoggingTest {
 protected:
  void SetUp() override {
    kdga_test::LoggingTest::SetUp();
    control_.Reset();
    ASSERT_TRUE(library_);
    auto initLib = reinterpret_cast<GenTL::PGCInitLib>(library_->Symbol("GCInitLib"));
    auto tlOpen = reinterpret_cast<GenTL::PTLOpen>(library_->Symbol("TLOpen"));
    ASSERT_EQ(initLib(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(tlOpen(&tl_), GenTL::GC_ERR_SUCCESS);
  }
  void TearDown() override {
    reinterpret_cast<GenTL::PGCCloseLib>(library_->Symbol("GCCloseLib"))();
    kdga_test::LoggingTest::TearDown();
  }

  std::unique_ptr<CFeatureMap> Build(KdGenericDeviceAccess::StringMapping mapping = {}) const {
    return std::make_unique<CFeatureMap>(InternalAccess::Key(), tl_, library_, std::move(mapping));
  }

  const kdsim::Control& control_ = Producer();
  const kdsim::Control& ports_ = control_;
  LibraryShare library_ = ProducerLibrary::Load(KDSIM_PRODUCER_PATH);
  GenTL::TL_HANDLE tl_ = nullptr;
};

struct FormRow {
  const char* what;
  std::int32_t form;
  bool loads;
  std::vector<std::string> lines;
};

void PrintTo(const FormRow& row, std::ostream* out) {
  *out << row.what;
}

const FormRow kForms[] = {
    {"local plain", KDSIM_URL_LOCAL_XML, true, {}},
    {"local zipped", KDSIM_URL_LOCAL_ZIP, true, {}},
    {"file with a blank in its path", KDSIM_URL_FILE, true, {}},
    {"two fields", KDSIM_URL_TWO_FIELDS, false, {}},
    {"length 0", KDSIM_URL_LENGTH_ZERO, false, {}},
    {"upper-case extension", KDSIM_URL_UPPER_EXTENSION, false, {}},
    {"unknown scheme", KDSIM_URL_UNKNOWN_SCHEME, false, {}},
    {"missing file", KDSIM_URL_MISSING_FILE, false, {}},
    {"URL of size 0", KDSIM_URL_EMPTY, false, {}},
    {"zip with a bad CRC",
     KDSIM_URL_ZIP_BAD_CRC,
     false,
     {"Could not unpack the description zip file."}},
};

class SimulatedPortForm : public SimulatedPortTest, public testing::WithParamInterface<FormRow> {};

TEST_P(SimulatedPortForm, LoadsAsTheUrlSays) {
  const FormRow& row = GetParam();
  ASSERT_EQ(ports_.SetUrlForm(KDSIM_MODULE_SYSTEM, row.form), 0);
  const auto map = Build();
  EXPECT_EQ(Bodies(), row.lines);
  if (row.loads) {
    EXPECT_EQ(map->XMLContent(), ports_.DescriptionText(KDSIM_MODULE_SYSTEM));
    EXPECT_FALSE(map->Features().empty());
  } else {
    EXPECT_EQ(map->XMLContent(), std::nullopt);
    EXPECT_TRUE(map->Features().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SimulatedPortForm, testing::ValuesIn(kForms),
                         [](const auto& info) { return "Form" + std::to_string(info.param.form); });

TEST_F(SimulatedPortTest, FeaturesReadTheProducersRegisters) {
  const auto map = Build();
  const auto vendor = map->Find("TLVendorName");
  ASSERT_TRUE(vendor);
  EXPECT_EQ(vendor->GetStringValue(), "KdSim");
  EXPECT_FALSE(vendor->IsWriteable());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(SimulatedPortTest, MappingSeesTheRegisterTextButNotAFile) {
  int calls = 0;
  const auto mapping = [&](const std::string& text) -> std::optional<std::string> {
    ++calls;
    return text;
  };
  Build(mapping);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(ports_.SetUrlForm(KDSIM_MODULE_SYSTEM, KDSIM_URL_FILE), 0);
  EXPECT_FALSE(Build(mapping)->Features().empty());
  EXPECT_EQ(calls, 1);
}

}  // namespace
