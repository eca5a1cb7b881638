# cmake -P script of the package test: install, configure and build the host, run it.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

foreach(component library dev)
  run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
      --component ${component})
endforeach()
run("host configure" ${CMAKE_COMMAND} -S "${HOST_SOURCE_DIR}" -B "${WORK_DIR}/host"
    -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
    -DKDGA_VERSION=${VERSION}
    "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}")
run("host build" ${CMAKE_COMMAND} --build "${WORK_DIR}/host")
run("host run" "${WORK_DIR}/host/package_host" "${PRODUCER}")
message("${last_output}")
if(NOT last_output MATCHES "producer ID: KdSimTL\n.*frame: 640 x 480")
  message(FATAL_ERROR "the host did not print the simulated producer's ID and a frame")
endif()
