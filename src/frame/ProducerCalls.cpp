#include "frame/ProducerCalls.h"
#include "frame/InternalAccess.h"

#include <string>

#include "KdGenericDeviceAccess/Globals.h"
#include "frame/FailureText.h"
#include "frame/MessageTable.h"

namespace KdGenericDeviceAccess::detail {

void LogMessage(const char* messageKey,
                std::initializer_list<std::string_view> arguments) noexcept {
  try {
    std::vector<std::string_view> values;
    values.reserve(arguments.size() + 1);
    const std::string dateTime = LocalDateTime();
    values.push_back(dateTime);
    values.insert(values.end(), arguments.begin(), arguments.end());
    const std::string messageTemplate = CGlobals::GetResource(messageKey).value_or(std::string());
    detail::InternalAccess::Log(FillTemplate(messageTemplate, values.data(), values.size()));
  } catch (...) {
    // A line that cannot be built is lost; the operation's outcome stays as it is.
  }
}

void ReportMissingEntryPoint(std::string_view name) noexcept {
  LogMessage("strErrCouldNotFindProcedure", {name});
}

void ReportGenTLError(GenTL::GC_ERROR result, std::string_view name,
                      std::string_view context) noexcept {
  try {
    const std::string code = std::to_string(result);
    LogMessage("strErrGeneralMessage", {code, name, context});
  } catch (...) {
  }
}

void ReportCaughtFailure(std::string_view context) noexcept {
  const std::exception_ptr failure = CaptureCurrentFailure();
  try {
    detail::InternalAccess::LogException(failure, "strErrException", std::string(context));
  } catch (...) {
  }
}

void FailMissingEntryPoint(std::string_view name) {
  ReportMissingEntryPoint(name);
  throw ReportedFailure{};
}

void FailGenTLError(GenTL::GC_ERROR result, std::string_view name, std::string_view context) {
  ReportGenTLError(result, name, context);
  throw ReportedFailure{};
}

}  // namespace KdGenericDeviceAccess::detail
