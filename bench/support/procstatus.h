#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// A field of a process's /proc status in kB ("VmRSS", "VmHWM", ...), for "self" or a pid;
// -1 when it cannot be read.
inline long procStatusKb(const std::string& process, const std::string& field) {
    std::ifstream status("/proc/" + process + "/status");
    const std::string key = field + ':';
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}
