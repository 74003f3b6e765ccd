// The MySQL client library stays loaded while a connection uses it and is unloaded when the last
// one closes, so the main window's close step can delete its private copy (Windows refuses to
// delete a loaded DLL). Runs against the private MariaDB server of the test fixture.
#include "MariadbFixturePort.h"
#include "ScratchFolder.h"
#include "db/DbError.h"
#include "db/MysqlConnection.h"
#include "platform/LibraryNames.h"
#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

db::ParamList loginParams(const std::string& password) {
    const std::string port = mariadbFixturePort();
    return db::ParamList{"Database=mssistema",   std::string("User_Name=") + DAU_MARIADB_USER,
                         "Password=" + password, "Server=127.0.0.1",
                         "DriverID=MySQL",       "Port=" + port};
}

bool isLoaded(const std::string& path) {
#ifdef _WIN32
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#endif
}

// A private copy of the system's client, as the main window makes one beside the program.
std::string privateCopy(const ScratchFolder& folder) {
#ifdef _WIN32
    const std::string system = platform::kMysqlDefaultClient;
#else
    const std::string system =
        "/usr/lib/x86_64-linux-gnu/" + std::string(platform::kMysqlDefaultClient);
#endif
    const std::string copy = folder.file(platform::kMysqlPrivateCopyFile);
    std::filesystem::copy_file(system, copy);
    return copy;
}

} // namespace

TEST(MysqlLibraryUnload, LastClosedConnectionUnloadsTheLibrarySoItsFileCanGo) {
    ScratchFolder folder;
    const std::string copy = privateCopy(folder);
    db::MysqlConnection first(loginParams(DAU_MARIADB_PASSWORD));
    db::MysqlConnection second(loginParams(DAU_MARIADB_PASSWORD));
    first.setClientLibrary(copy);
    second.setClientLibrary(copy);

    first.open();
    second.open();
    first.close();
    ASSERT_TRUE(isLoaded(copy)) << "unloaded under an open connection";
    EXPECT_EQ(second.query("SELECT 1").size(), 1u);

    second.close();
    EXPECT_FALSE(isLoaded(copy));
    EXPECT_TRUE(platform::deleteFile(copy));

    // Loaded anew for a later connection, which works as before.
    const std::string again = privateCopy(folder);
    first.setClientLibrary(again);
    first.open();
    EXPECT_EQ(first.query("SELECT 1").size(), 1u);
    first.close();
    EXPECT_FALSE(isLoaded(again));
}

TEST(MysqlLibraryUnload, FailedLoginLeavesNothingLoaded) {
    ScratchFolder folder;
    const std::string copy = privateCopy(folder);
    db::MysqlConnection connection(loginParams("wrong password"));
    connection.setClientLibrary(copy);
    EXPECT_THROW(connection.open(), db::DbError);
    EXPECT_FALSE(isLoaded(copy));
    EXPECT_TRUE(platform::deleteFile(copy));
}
