# Installation discovery and the company database it reads (no Qt). Kept in a library of its own
# beside the file run's.
add_library(daltra_discovery_run STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CompanyDatabase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstallationDiscovery.cpp)
target_link_libraries(daltra_discovery_run PUBLIC daltra_core daltra_db daltra_scripts_run)
