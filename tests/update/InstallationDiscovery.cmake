# Installation discovery without a window, against real files, a real alias store and the
# embedded Firebird engine.
add_executable(discovery_run_tests ${CMAKE_CURRENT_LIST_DIR}/InstallationDiscoveryTest.cpp)
target_include_directories(discovery_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)
target_link_libraries(discovery_run_tests PRIVATE daltra_discovery_run GTest::gtest
                                                  GTest::gtest_main)
gtest_discover_tests(discovery_run_tests DISCOVERY_MODE PRE_TEST
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
