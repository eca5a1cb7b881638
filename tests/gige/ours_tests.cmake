# The producer against our own GigE Vision device, started from its library in the test's
# network namespace.
kdga_add_test_suite(kdgige_ours_tests gige ours_producer_test.cpp ours_events_test.cpp
                    GevSession.cpp NetworkNamespace.cpp)
target_link_libraries(kdgige_ours_tests PRIVATE KdGenericDeviceAccess kdgev_objects kdgige_device)
target_compile_definitions(kdgige_ours_tests PRIVATE
    KDGEV_PRODUCER_PATH="$<TARGET_FILE:KdGevProducer>")
add_dependencies(kdgige_ours_tests KdGevProducer)
if(KDGA_SANITIZE)
  target_compile_definitions(kdgige_ours_tests PRIVATE KDGEV_SANITIZED=1)
endif()
