#pragma once
// One camera whose IR-cut mode the timetable keeps; texts are 8-bit, system code page.
#include <string>

struct DEVICE_INFO {
    std::string name;
    std::string ip;
    int httpPort = 0;
    std::string user;
    std::string password;
};
