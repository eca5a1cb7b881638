// The message table: the seven templates, the data file's grammar and placeholder filling.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "KdGenericDeviceAccess/Globals.h"
#include "frame/MessageTable.h"

namespace {

using KdGenericDeviceAccess::CGlobals;
namespace detail = KdGenericDeviceAccess::detail;

struct MessageEntry {
  const char* key;
  const char* messageTemplate;
};

const MessageEntry kMessages[] = {
    {"strErrCouldNotLoadDLL", "{0} - Could not load the system dll '{1}'."},
    {"strErrCouldNotFindProcedure", "{0} - Could not find the procedure '{1}'."},
    {"strErrGeneralMessage", "{0} - Error '{1}' after execution of procedure '{2}' in '{3}'."},
    {"strErrException", "{0} - Exception in '{1}', error is '{2}."},
    {"strErrNoFeaturesDefined", "{0} - No features could be found for the module '{1}'."},
    {"strNoBufferHandleFound", "{0} - No buffer could be found for the handle '{1}' in '{2}'."},
    {"strCouldNotUnpackZIP", "{0} - Could not unpack the description zip file."},
};

TEST(MessageTable, GetResourceReturnsEachTemplateUnfilled) {
  for (const MessageEntry& entry : kMessages) {
    EXPECT_EQ(CGlobals::GetResource(entry.key), std::optional<std::string>(entry.messageTemplate))
        << entry.key;
  }
}

TEST(MessageTable, HoldsExactlyTheSevenEntries) {
  const detail::MessageTable* table = detail::OpenedMessageTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Size(), std::size(kMessages));
}

TEST(MessageTable, UnknownKeyGivesNoText) {
  EXPECT_EQ(CGlobals::GetResource("strNoSuchMessage"), std::nullopt);
  EXPECT_EQ(CGlobals::GetResource(""), std::nullopt);
  // Keys are matched exactly, case included.
  EXPECT_EQ(CGlobals::GetResource("strerrgeneralmessage"), std::nullopt);
}

TEST(MessageTable, ConcurrentFirstUseSeesOneTable) {
  std::vector<std::thread> threads;
  std::vector<const detail::MessageTable*> seen(16, nullptr);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = detail::OpenedMessageTable(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const detail::MessageTable* table : seen) EXPECT_EQ(table, seen.front());
}

TEST(MessageTableParse, SkipsCommentsAndBlankLinesAndKeepsTemplatesVerbatim) {
  const detail::MessageTable table =
      detail::MessageTable::Parse("# comment\n\nkeyA\t{0} - a 'b' {1}.\r\nkeyB\t\n  keyC\t x\ty ");
  EXPECT_EQ(table.Size(), 3u);
  EXPECT_EQ(table.Find("keyA"), std::optional<std::string>("{0} - a 'b' {1}."));
  EXPECT_EQ(table.Find("keyB"), std::optional<std::string>(""));
  EXPECT_EQ(table.Find("  keyC"), std::optional<std::string>(" x\ty "));
}

TEST(MessageTableParse, RejectsMalformedTables) {
  for (const char* text : {"no tab here\n", "\tno key\n", "same\ta\nsame\tb\n"}) {
    EXPECT_THROW(detail::MessageTable::Parse(text), std::runtime_error) << text;
  }
}

struct FillCase {
  const char* messageTemplate;
  std::vector<std::string_view> arguments;
  const char* expected;
};

TEST(FillTemplate, ReplacesNumberedPlaceholdersOnly) {
  const FillCase cases[] = {
      {"{0} - x '{1}'.", {"D", "arg"}, "D - x 'arg'."},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{2} stays", {"a"}, "{2} stays"},
      {"{x} {} {-1} {0", {"a"}, "{x} {} {-1} {0"},
      {"{0}", {"{1}"}, "{1}"},  // arguments are inserted unchanged, not filled again
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
      {"", {"a"}, ""},
      {"no placeholders", {}, "no placeholders"},
  };
  for (const FillCase& c : cases) {
    EXPECT_EQ(detail::FillTemplate(c.messageTemplate, c.arguments.data(), c.arguments.size()),
              c.expected)
        << c.messageTemplate;
  }
}

}  // namespace
