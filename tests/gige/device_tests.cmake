# Our GigE Vision device through raw GVCP and GVSP, and the third-party consumer against it.
kdga_add_test_suite(kdgige_device_tests gige
  device_control_test.cpp device_features_test.cpp device_stream_test.cpp device_aravis_test.cpp)
target_link_libraries(kdgige_device_tests PRIVATE kdgige_device genapi)
target_compile_definitions(kdgige_device_tests PRIVATE
  KDGEV_DEVICE_PROGRAM="$<TARGET_FILE:kdga-gev-device>")
add_dependencies(kdgige_device_tests kdga-gev-device)

# Debian's GigE Vision consumer as a separate program: a test peer, never linked into what we
# ship, and built without the sanitizers (its own allocations are not ours to judge).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KDGEV_ARAVIS IMPORTED_TARGET aravis-0.8)
if(KDGEV_ARAVIS_FOUND)
  add_executable(kdgige_device_aravis_peer device_aravis_peer.c)
  target_link_libraries(kdgige_device_aravis_peer PRIVATE PkgConfig::KDGEV_ARAVIS)
  target_compile_options(kdgige_device_aravis_peer PRIVATE -fno-sanitize=all)
  target_link_options(kdgige_device_aravis_peer PRIVATE -fno-sanitize=all)
  add_dependencies(kdgige_device_tests kdgige_device_aravis_peer)
  target_compile_definitions(kdgige_device_tests PRIVATE
    KDGEV_ARAVIS_PEER="$<TARGET_FILE:kdgige_device_aravis_peer>")
endif()
if(KDGA_SANITIZE)
  target_compile_definitions(kdgige_device_tests PRIVATE KDGEV_SANITIZED=1)
endif()
