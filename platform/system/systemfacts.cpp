/*
 * Answers the 16-bit system queries from Linux. LinuxFacts reads uname, the C library version,
 * cpuid, /proc files, statvfs, the passwd entry and the environment, and hands the raw text to the
 * free parsing functions, which are public so they work on any given text. systemFacts() returns
 * the single LinuxFacts instance. Only the USER module exists: LoadString answers only for its
 * handle, and FreeLibrary has nothing to release.
 */
#include "systemfacts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gnu/libc-version.h>
#include <pwd.h>
#include <sstream>
#include <strings.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace sys {

namespace {

// The handle LoadLibrary gives for "USER"; any value from kHinstanceError up would do.
constexpr std::uint16_t kUserModule = 0x1000;
// LoadLibrary's error code for a module that does not exist.
constexpr std::uint16_t kFileNotFound = 2;

// A file that cannot be opened yields an empty text, which availableMemory and freeHandlePercent
// both turn into 0.
std::string readFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The major and minor numbers at the start of a version text, each cut to a byte.
std::pair<unsigned, unsigned> majorMinor(const std::string& release) {
    unsigned major = 0;
    unsigned minor = 0;
    std::istringstream in(release);
    char dot = 0;
    in >> major >> dot >> minor;
    // A text with no dot after the major, such as "6", keeps minor at 0; "5.15.0" gives 5 and 15.
    if (dot != '.')
        minor = 0;
    return {std::min(major, 255u), std::min(minor, 255u)};
}

struct Processor {
    bool fpu;
    int family;
};

Processor processor() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    // Family is bits 8 to 11 of leaf 1's EAX; the value 0xF adds the extended family from bits 20
    // to 27, so 0xF with extended 8 gives 23. EDX bit 0 reports the floating-point unit.
    int family = (eax >> 8) & 0xF;
    if (family == 0xF)
        family += (eax >> 20) & 0xFF;
    return {(edx & 1) != 0, family};
#else
    // Every other processor Linux runs a desktop on has floating point, and no x86 family.
    return {true, 0};
#endif
}

class LinuxFacts : public SystemFacts {
public:
    std::uint32_t GetVersion() override {
        utsname name{};
        uname(&name);
        // A release "6.1.0" gives the low word 0x0106, and a libc "2.35" gives the high word
        // 0x0223.
        return systemVersionWord(name.release) |
               std::uint32_t(libraryVersionWord(gnu_get_libc_version())) << 16;
    }

    std::uint32_t GetWinFlags() override {
        const Processor cpu = processor();
        // Family 4 with a floating-point unit gives WF_80x87 | WF_CPU486, which is 0x0408;
        // families past 4 give the coprocessor bit alone.
        return (cpu.fpu ? WF_80x87 : 0) | cpuClassFlags(cpu.family);
    }

    std::uint64_t GetFreeSpace(std::uint16_t) override {
        return availableMemory(readFile("/proc/meminfo"));
    }

    std::uint16_t GetFreeSystemResources(std::uint16_t) override {
        return freeHandlePercent(readFile("/proc/sys/fs/file-nr"));
    }

    std::int64_t DiskFree(int drive) override {
        const char* root = drive == kDriveC ? "/" : drive == kCurrentDrive ? "." : nullptr;
        struct statvfs fs {};
        if (!root || statvfs(root, &fs) != 0)
            return -1;
        // Blocks free to unprivileged users times the fragment size gives the free space in bytes.
        return std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    }

    std::uint16_t LoadLibrary(const char* name) override {
        return strcasecmp(name, "USER") == 0 ? kUserModule : kFileNotFound;
    }

    int LoadString(std::uint16_t module, unsigned id, char* buffer, int bufferMax) override {
        if (module != kUserModule)
            return 0;
        std::string text;
        if (id == kRegisteredUser) {
            if (const passwd* entry = getpwuid(getuid()))
                text = registeredUser(entry->pw_gecos, entry->pw_name);
        } else if (id == kRegisteredCompany) {
            if (const char* organization = std::getenv("ORGANIZATION"))
                text = organization;
        }
        // With no passwd entry or no ORGANIZATION variable the text stays empty, so only a NUL is
        // written and 0 is returned.
        return copyString(text, buffer, bufferMax);
    }

    void FreeLibrary(std::uint16_t) override {}
};

} // namespace

SystemFacts& systemFacts() {
    static LinuxFacts facts;
    return facts;
}

int copyString(const std::string& text, char* buffer, int bufferMax) {
    if (bufferMax <= 0)
        return 0;
    // With bufferMax 4 and the bytes Z, o, C3, AB, length starts at 3; text[3] is the continuation
    // byte AB, so it backs up to 2 and copies "Zo".
    std::size_t length = std::min(text.size(), std::size_t(bufferMax - 1));
    // Back up over continuation bytes to the start of a sequence that did not fit whole.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return int(length);
}

std::uint16_t systemVersionWord(const std::string& release) {
    const auto [major, minor] = majorMinor(release);
    return std::uint16_t(major | minor << 8);
}

std::uint16_t libraryVersionWord(const std::string& release) {
    const auto [major, minor] = majorMinor(release);
    return std::uint16_t(major << 8 | minor);
}

std::uint32_t cpuClassFlags(int family) {
    switch (family) {
    case 2:
        return WF_CPU286;
    case 3:
        return WF_CPU386;
    case 4:
        return WF_CPU486;
    default:
        return 0;
    }
}

std::uint16_t freeHandlePercent(const std::string& fileNr) {
    std::uint64_t allocated = 0, unused = 0, maximum = 0;
    std::istringstream in(fileNr);
    if (!(in >> allocated >> unused >> maximum) || maximum == 0)
        return 0;
    // Example "1024 0 100000": 1024 handles are in use, so (100000 - 1024) * 100 / 100000 = 98
    // after truncation.
    const std::uint64_t used = allocated > unused ? allocated - unused : 0;
    if (used >= maximum)
        return 0;
    // The maximum may be near 2^63: widen before multiplying.
    return std::uint16_t((unsigned __int128)(maximum - used) * 100 / maximum);
}

std::uint64_t availableMemory(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // Each line is read as a key and a number, and getline drops the rest of the line, such as "
    // kB". Reading stops at the first line not of that shape.
    while (in >> key >> kilobytes) {
        std::getline(in, unit);
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    }
    return 0;
}

std::string registeredUser(const char* gecos, const char* login) {
    // The GECOS field is "full name,room,phone,...".
    const std::string full = gecos ? std::string(gecos).substr(0, std::strcspn(gecos, ",")) : "";
    // A GECOS of a full name followed by ",,," gives that name. An empty name before the first
    // comma falls back to the login, and both null give an empty text.
    return !full.empty() ? full : login ? login : "";
}

} // namespace sys
