# Compiles each attempt of host_attempts.cpp as a host would, against the public headers only:
# attempt 0 must compile; every other one must be refused for the access rules, not a slip.
set(reason "private|no matching|incomplete type")
foreach(attempt RANGE 0 11)
  execute_process(
    COMMAND ${CXX_COMPILER} -std=c++17 -fsyntax-only -I${INCLUDE_DIR} -DATTEMPT=${attempt}
            ${SOURCE}
    RESULT_VARIABLE result ERROR_VARIABLE diagnostics OUTPUT_QUIET)
  if(attempt EQUAL 0)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the public face does not compile:\n${diagnostics}")
    endif()
  elseif(result EQUAL 0)
    message(FATAL_ERROR "attempt ${attempt} compiled: a host can reach the library's internals")
  elseif(NOT diagnostics MATCHES "${reason}")
    message(FATAL_ERROR "attempt ${attempt} failed for another reason:\n${diagnostics}")
  endif()
endforeach()
