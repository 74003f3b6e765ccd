// The client-library loader: the file the program chose is the one loaded, failures name the file
// and the system's reason, and a library file can be deleted once its last user let go of it.
#include "db/DynamicLibrary.h"
#include "ScratchFolder.h"
#include "db/DbError.h"
#include "platform/LibraryNames.h"
#include "platform/Platform.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// The test program starts in its build folder, beside the two test libraries.
const fs::path kBuildFolder = fs::current_path();

#ifdef _WIN32
const char* const kFirebirdClient = "fbclient.dll";
#else
const char* const kFirebirdClient = "libfbclient.so";
#endif

// Copies test library `tag` (1 or 2) into `folder` under `name`; answers the copy's path.
std::string placeLibrary(const ScratchFolder& folder, int tag, const std::string& name) {
    const fs::path built = kBuildFolder / (tag == 1 ? DAU_TEST_CLIENT_1 : DAU_TEST_CLIENT_2);
    const std::string target = folder.file(name);
    fs::copy_file(built, target, fs::copy_options::overwrite_existing);
    return target;
}

int tagOf(const db::DynamicLibrary& library) {
    int (*tag)() = nullptr;
    library.bind(tag, "dau_library_tag");
    return tag();
}

// The text of the DbError that `load` throws; empty when it throws none.
template <class Action> std::string errorOf(Action load) {
    try {
        load();
    } catch (const db::DbError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(DynamicLibrary, LoadsTheFileAtTheChosenPathNotOneOfTheSameNameFoundBySearch) {
    // The current folder holds one fbclient, another folder the chosen one: a search by name
    // would find the current folder's (on Windows the current folder is on the search list).
    ScratchFolder current(true);
    ScratchFolder chosenFolder;
    placeLibrary(current, 1, kFirebirdClient);
    const std::string chosen = placeLibrary(chosenFolder, 2, kFirebirdClient);

    db::DynamicLibrary library(chosen, kFirebirdClient);
    EXPECT_EQ(library.name(), chosen);
    EXPECT_EQ(tagOf(library), 2);

    // Both files of the same name loaded side by side stay two libraries.
    db::DynamicLibrary other(current.file(kFirebirdClient), kFirebirdClient);
    EXPECT_EQ(tagOf(other), 1);
    EXPECT_EQ(tagOf(library), 2);
}

TEST(DynamicLibrary, EmptyPathLoadsTheDefaultName) {
    ScratchFolder folder;
    const std::string path = placeLibrary(folder, 1, kFirebirdClient);
    db::DynamicLibrary library("", path);
    EXPECT_EQ(library.name(), path);
    EXPECT_EQ(tagOf(library), 1);
}

TEST(DynamicLibrary, MissingEntryPointNamesLibraryEntryAndReason) {
    ScratchFolder folder;
    const std::string path = placeLibrary(folder, 1, kFirebirdClient);
    db::DynamicLibrary library(path, kFirebirdClient);

    const std::string message = errorOf([&] { library.symbol("isc_no_such_entry"); });
    EXPECT_EQ(message.rfind("client library " + path + " lacks isc_no_such_entry: ", 0), 0u)
        << message;
#ifdef _WIN32
    EXPECT_NE(message.find("(error 127)"), std::string::npos) << message; // ERROR_PROC_NOT_FOUND
#endif
}

TEST(DynamicLibrary, MissingFileNamesTheFileAndTheReason) {
    ScratchFolder folder;
    const std::string path = folder.file(kFirebirdClient);

    const std::string message = errorOf([&] { db::DynamicLibrary library(path, kFirebirdClient); });
    EXPECT_EQ(message.rfind("cannot load client library " + path + ": ", 0), 0u) << message;
    EXPECT_GT(message.size(), ("cannot load client library " + path + ": ").size()) << message;
#ifdef _WIN32
    EXPECT_NE(message.find("(error 126)"), std::string::npos) << message; // ERROR_MOD_NOT_FOUND
#endif

    // A file that is no library at all fails the same way, naming it.
    const std::string text = folder.write(kFirebirdClient, "not a library");
    const std::string notLibrary =
        errorOf([&] { db::DynamicLibrary library(text, kFirebirdClient); });
    EXPECT_EQ(notLibrary.rfind("cannot load client library " + text + ": ", 0), 0u) << notLibrary;
#ifdef _WIN32
    // ERROR_BAD_EXE_FORMAT, whose text has a place for the file: filled, not left as "%1".
    EXPECT_NE(notLibrary.find("(error 193)"), std::string::npos) << notLibrary;
    EXPECT_EQ(notLibrary.find("%1"), std::string::npos) << notLibrary;
    EXPECT_NE(notLibrary.find(text, notLibrary.find(": ")), std::string::npos) << notLibrary;
#endif
}

TEST(DynamicLibrary, LastUserGoneTheFileCanBeDeleted) {
    ScratchFolder folder;
    const std::string copy = placeLibrary(folder, 1, platform::kMysqlPrivateCopyFile);
    {
        db::DynamicLibrary first(copy, platform::kMysqlDefaultClient);
        {
            db::DynamicLibrary second(copy, platform::kMysqlDefaultClient);
            EXPECT_EQ(tagOf(second), 1);
        }
        // One user left: still loaded and still answering.
        EXPECT_EQ(tagOf(first), 1);
#ifdef _WIN32
        // Windows refuses to delete the file of a loaded DLL (wine too); POSIX would unlink it.
        EXPECT_FALSE(platform::deleteFile(copy));
        EXPECT_TRUE(platform::exists(copy));
#endif
    }
    EXPECT_TRUE(platform::deleteFile(copy));
    EXPECT_FALSE(platform::exists(copy));
}
