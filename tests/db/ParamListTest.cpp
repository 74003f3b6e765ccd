/*
 * Checks db::ParamList, a fixed list of "Key=Value" strings: set replaces an entry by index, and
 * value looks up a key in any case, giving an empty string when the key is blank or absent.
 */
#include "db/ParamList.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(ParamList, ReplacesByPositionAndReadsValuesByKey) {
    db::ParamList params{"Database=mssistema", "User_Name=",     "Password=",
                         "Server=a=b",         "DriverID=MySQL", "Port=3306"};
    params.set(1, "User_Name=root");
    params.set(5, "Port=5000");
    EXPECT_EQ(params.at(1), "User_Name=root");
    EXPECT_EQ(params.value("user_name"), "root");
    EXPECT_EQ(params.value("Port"), "5000");
    EXPECT_EQ(params.value("Server"), "a=b"); // split at the first '='
    EXPECT_EQ(params.value("Password"), "");
    EXPECT_EQ(params.value("PageSize"), "");
    EXPECT_EQ(params.size(), 6u);
    // Index 6 is one past the six entries.
    EXPECT_THROW(params.set(6, "Extra=1"), std::out_of_range);
}
