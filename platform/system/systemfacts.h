#pragma once

#include <cstdint>
#include <string>

// Facts about the running system, in the word and flag layouts of the 16-bit desktop that
// the About window reads. The real layer answers from Linux; tests put a stand-in of their
// own behind the same interface to feed any words and flags.
namespace sys {

// GetWinFlags bits.
constexpr std::uint32_t WF_CPU286 = 0x0002;
constexpr std::uint32_t WF_CPU386 = 0x0004;
constexpr std::uint32_t WF_CPU486 = 0x0008;
constexpr std::uint32_t WF_80x87 = 0x0400;

constexpr std::uint16_t GFSR_SYSTEMRESOURCES = 0;

// Drive numbers of DiskFree: 0 is the current drive, 3 is C:.
constexpr int kCurrentDrive = 0;
constexpr int kDriveC = 3;

// A module handle below this is an error code of LoadLibrary.
constexpr std::uint16_t kHinstanceError = 32;

// Strings of the USER module: the name and the company the system is registered to.
constexpr unsigned kRegisteredUser = 514;
constexpr unsigned kRegisteredCompany = 515;

class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    // Low word: system version, major in the low byte, minor in the high byte.
    // High word: C library version, major in the high byte, minor in the low byte.
    virtual std::uint32_t GetVersion() = 0;
    // WF_* bits of the processor.
    virtual std::uint32_t GetWinFlags() = 0;
    // Free memory in bytes.
    virtual std::uint64_t GetFreeSpace(std::uint16_t flags) = 0;
    // Percentage of system resources still free, 0 to 100.
    virtual std::uint16_t GetFreeSystemResources(std::uint16_t which) = 0;
    // Bytes free for the user on a drive, -1 when the drive is not valid.
    virtual std::int64_t DiskFree(int drive) = 0;

    // A handle for the named module, or an error code below kHinstanceError.
    virtual std::uint16_t LoadLibrary(const char* name) = 0;
    // Copies string id of module into buffer, at most bufferMax - 1 bytes and a NUL, and
    // returns the number of bytes copied; 0 when the string does not exist or is empty.
    virtual int LoadString(std::uint16_t module, unsigned id, char* buffer, int bufferMax) = 0;
    virtual void FreeLibrary(std::uint16_t module) = 0;
};

// The facts of this machine.
SystemFacts& systemFacts();

// LoadString's copy: text into buffer as a NUL-terminated string of at most bufferMax - 1
// bytes, cut before a UTF-8 sequence that would not fit whole. Returns the bytes copied.
int copyString(const std::string& text, char* buffer, int bufferMax);

// The version word of a "major.minor..." text, as GetVersion's low word lays it out.
std::uint16_t systemVersionWord(const std::string& release);
// The version word of a "major.minor..." text, as GetVersion's high word lays it out.
std::uint16_t libraryVersionWord(const std::string& release);

// GetWinFlags' processor class bits for an x86 family number; none for later families.
std::uint32_t cpuClassFlags(int family);

// GetFreeSystemResources of the contents of /proc/sys/fs/file-nr: allocated handles, free
// allocated handles, maximum.
std::uint16_t freeHandlePercent(const std::string& fileNr);

// GetFreeSpace of the contents of /proc/meminfo: MemAvailable in bytes, 0 when absent.
std::uint64_t availableMemory(const std::string& meminfo);

// The registered user of a passwd entry: the full name of its GECOS field, else the login.
std::string registeredUser(const char* gecos, const char* login);

} // namespace sys
