# For a top-level CMakeLists.txt that does not add bench/ yet: passed as CMAKE_PROJECT_INCLUDE,
# it adds this folder right after the top-level project() call.
include_guard(GLOBAL)
if(CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/bench)
endif()
