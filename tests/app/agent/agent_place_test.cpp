// Where the service's agent keeps its identity on Windows, worked out from the environment it
// is started with.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/agent/agent_place.h"

namespace {

struct PlaceCase
{
    const char *name;
    std::map<std::string, QString> env;
    QString expected;
};

QString dir_for(const std::map<std::string, QString> &env)
{
    return machine_data_dir([&env](const char *name) {
        const auto it = env.find(name);
        return it == env.end() ? QString() : it->second;
    });
}

} // namespace

TEST(MachineDataDir, FollowsTheSystemsFoldersAndPassesOverUnusableOnes)
{
    const PlaceCase cases[] = {
        {"ProgramData", {{"ProgramData", "C:\\ProgramData"}}, "C:/ProgramData/Quorvel"},
        {"another drive, trailing separators",
            {{"ProgramData", "D:\\Veri\\\\"}, {"ALLUSERSPROFILE", "C:\\ProgramData"}},
            "D:/Veri/Quorvel"},
        {"forward slashes and blanks", {{"ProgramData", "  E:/ProgramData  "}},
            "E:/ProgramData/Quorvel"},
        {"a drive's root", {{"ProgramData", "F:\\"}}, "F:/Quorvel"},
        {"ProgramData empty", {{"ProgramData", ""}, {"ALLUSERSPROFILE", "C:\\ProgramData"}},
            "C:/ProgramData/Quorvel"},
        {"a network share", {{"ProgramData", "\\\\sunucu\\paylasim"}, {"SystemDrive", "D:"}},
            "D:/ProgramData/Quorvel"},
        {"a device path", {{"ProgramData", "\\\\?\\C:\\ProgramData"}}, "C:/ProgramData/Quorvel"},
        {"relative", {{"ProgramData", "ProgramData"}, {"ALLUSERSPROFILE", "Veri\\Ortak"}},
            "C:/ProgramData/Quorvel"},
        {"climbing out", {{"ProgramData", "C:\\ProgramData\\..\\Users\\Public"}},
            "C:/ProgramData/Quorvel"},
        {"SystemDrive only", {{"SystemDrive", "e:"}}, "E:/ProgramData/Quorvel"},
        {"SystemDrive not a drive", {{"SystemDrive", "C:\\Windows"}}, "C:/ProgramData/Quorvel"},
        {"nothing set", {}, "C:/ProgramData/Quorvel"},
    };
    for (const PlaceCase &c : cases)
        EXPECT_EQ(dir_for(c.env), c.expected) << c.name;
}
