/*
 * Reads drives, folders and files straight from the OS for the drive, folder and file lists. Paths
 * are converted to and from native bytes through paths, so file names and masks are matched as
 * bytes. Each listing opens the folder with opendir, skips names that start with a dot, tests each
 * entry's kind through entryIs and sorts the names with nameLess. mountedDrives filters the
 * QStorageInfo volumes with isPseudoFileSystem, and driveRootOf picks the longest root that holds
 * a path; both rely on isUnder.
 */
#include "folders.h"

#include "controlerror.h"
#include "nativepath.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace controls {

namespace {

// The test is made on whole path parts: root "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not
// "/mnt/ab". The "/" root holds every absolute path.
bool isUnder(const QString& path, const QString& root) {
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle openFolder(const QString& folder) {
    DirHandle dir(opendir(paths::toNative(folder).constData()));
    if (!dir) {
        // errno is saved at once, because building the message may call functions that set it
        // again.
        const int err = errno;
        throw ControlError(QStringLiteral("Cannot open folder %1: %2")
                               .arg(folder, QString::fromLocal8Bit(std::strerror(err))));
    }
    return dir;
}

// The entry's kind, following a symbolic link; the d_type shortcut saves a stat for the
// common cases.
bool entryIs(const QByteArray& folderPrefix, const dirent* entry, mode_t kind) {
    // d_type settles regular files and folders without a stat, and every other known kind (device,
    // socket, pipe) is neither. Only links and entries whose file system reports no type need a
    // stat. stat follows a link, so a link to a folder counts as a folder, and a broken link gives
    // false.
    switch (entry->d_type) {
    case DT_REG:
        return kind == S_IFREG;
    case DT_DIR:
        return kind == S_IFDIR;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return false;
    }
    struct stat st;
    if (stat((folderPrefix + entry->d_name).constData(), &st) != 0)
        return false;
    return (st.st_mode & S_IFMT) == kind;
}

// The native folder with exactly one trailing separator, so entry names can be appended directly;
// "/" stays "/".
QByteArray folderPrefix(const QString& folder) {
    QByteArray prefix = paths::toNative(folder);
    if (!prefix.endsWith('/'))
        prefix += '/';
    return prefix;
}

} // namespace

// A listed type is left out unless it is mounted at "/". A root file system on an overlay, as in a
// container, therefore still shows as a drive.
bool isPseudoFileSystem(const QByteArray& type, const QString& root) {
    static const char* const pseudo[] = {
        "proc",        "sysfs",           "cgroup",    "cgroup2",    "devpts",      "devtmpfs",
        "mqueue",      "debugfs",         "tracefs",   "securityfs", "pstore",      "bpf",
        "configfs",    "fusectl",         "hugetlbfs", "autofs",     "binfmt_misc", "efivarfs",
        "overlay",     "squashfs",        "nsfs",      "ramfs",      "rpc_pipefs",  "selinuxfs",
        "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"};
    for (const char* p : pseudo) {
        if (type == p)
            return root != QLatin1String("/");
    }
    // tmpfs counts as pseudo only under the system folders: a tmpfs at /tmp stays a drive, while
    // one under /run/user is left out.
    if (type == "tmpfs") {
        return root != QLatin1String("/") &&
               (isUnder(root, QStringLiteral("/run")) || isUnder(root, QStringLiteral("/dev")) ||
                isUnder(root, QStringLiteral("/sys")) || isUnder(root, QStringLiteral("/proc")));
    }
    // Snap packages mount one squashfs each; bind mounts of /proc and /sys parts too.
    return isUnder(root, QStringLiteral("/proc")) || isUnder(root, QStringLiteral("/sys")) ||
           isUnder(root, QStringLiteral("/snap"));
}

std::vector<Drive> mountedDrives() {
    // "/" is added first with an empty label, so it is present even when no volume reports it.
    // Sorting from begin() + 1 keeps it first.
    std::vector<Drive> drives{{QStringLiteral("/"), QString()}};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = cleanFolder(volume.rootPath());
        if (isPseudoFileSystem(volume.fileSystemType(), root))
            continue;
        // A root listed more than once, as with bind or stacked mounts, keeps a single entry. A
        // later volume only fills a label that is still empty.
        auto same = [&](const Drive& d) { return d.root == root; };
        auto it = std::find_if(drives.begin(), drives.end(), same);
        if (it == drives.end())
            drives.push_back({root, volume.name()});
        else if (it->label.isEmpty())
            it->label = volume.name();
    }
    std::sort(drives.begin() + 1, drives.end(),
              [](const Drive& a, const Drive& b) { return nameLess(a.root, b.root); });
    return drives;
}

QString driveText(const Drive& drive) {
    if (drive.label.isEmpty())
        return drive.root;
    return QStringLiteral("%1 [%2]").arg(drive.root, drive.label);
}

QString driveRootOf(const QString& path, const std::vector<Drive>& drives) {
    // The result starts at "/" and is replaced only by a strictly longer root that holds path. For
    // "/mnt/usb/docs" with roots "/", "/mnt" and "/mnt/usb", the result is "/mnt/usb".
    QString best = QStringLiteral("/");
    for (const Drive& d : drives) {
        if (isUnder(path, d.root) && d.root.size() > best.size())
            best = d.root;
    }
    return best;
}

QString cleanFolder(const QString& path) {
    QString clean = QDir::cleanPath(path);
    // A relative or empty path is resolved against the process's current folder. For example,
    // "docs/../x" in "/home/u" gives "/home/u/x".
    if (clean.isEmpty() || !clean.startsWith(QLatin1Char('/')))
        clean = QDir::cleanPath(joinPath(currentFolder(), clean));
    return clean;
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QStringList folderChain(const QString& folder) {
    // The input must already be a clean folder. Tracing "/a/b": the slash at 2 gives "/a", then no
    // slash remains, so the end gives "/a/b". For "/" the loop never runs.
    QStringList chain{QStringLiteral("/")};
    int from = 1;
    while (from < folder.size()) {
        int slash = folder.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = folder.size();
        chain << folder.left(slash);
        from = slash + 1;
    }
    return chain;
}

QString folderName(const QString& folder) {
    if (folder == QLatin1String("/"))
        return folder;
    return folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
}

FileMask::FileMask(const QString& mask) {
    // Each part is trimmed. A "*" followed by literal text becomes a suffix, so "*.avi; *.W?V"
    // gives the suffix ".avi" and the pattern "*.W?V". A bare "*" has empty rest and goes to
    // fnmatch. Empty parts are dropped, so the mask ";" matches nothing.
    for (const QByteArray& pattern : paths::toNative(mask).split(';')) {
        const QByteArray p = pattern.trimmed();
        const QByteArray rest = p.mid(1);
        if (p.startsWith('*') && !rest.isEmpty() && !rest.contains('*') && !rest.contains('?') &&
            !rest.contains('[') && !rest.contains('\\'))
            m_suffixes << rest;
        else if (!p.isEmpty())
            m_patterns << p;
    }
}

bool FileMask::matches(const QByteArray& name) const {
    for (const QByteArray& suffix : m_suffixes) {
        // The name's tail is compared to the suffix with strncasecmp, so only ASCII case is
        // ignored.
        if (name.size() >= suffix.size() &&
            strncasecmp(name.constData() + name.size() - suffix.size(), suffix.constData(),
                        suffix.size()) == 0)
            return true;
    }
    for (const QByteArray& pattern : m_patterns) {
        // FNM_CASEFOLD ignores case the same way the suffix compare does.
        if (fnmatch(pattern.constData(), name.constData(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

QStringList listMatchingFiles(const QString& folder, const QString& mask) {
    const DirHandle dir = openFolder(folder);
    const QByteArray prefix = folderPrefix(folder);
    const FileMask fileMask(mask);
    QStringList names;
    // The dot test also skips "." and "..".
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        // fromRawData wraps the dirent's buffer, which is valid only until the next readdir. The
        // mask is tested before entryIs, so names that do not match cost no stat.
        const QByteArray name = QByteArray::fromRawData(entry->d_name, std::strlen(entry->d_name));
        if (fileMask.matches(name) && entryIs(prefix, entry, S_IFREG))
            names << paths::fromNative(name);
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

QStringList listSubfolders(const QString& folder) {
    const DirHandle dir = openFolder(folder);
    const QByteArray prefix = folderPrefix(folder);
    QStringList names;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue;
        if (entryIs(prefix, entry, S_IFDIR))
            names << paths::fromNative(QByteArray(entry->d_name));
    }
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

QString currentFolder() {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too small, and the buffer then doubles until the
    // path fits. Any other failure, such as a removed current folder, gives "/".
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return QStringLiteral("/");
        buffer.resize(buffer.size() * 2);
    }
    return paths::fromNative(QByteArray(buffer.data()));
}

QString shownName(const QString& name) {
    QString shown = name; // shares name's text until a character is replaced
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A pair stands for one character beyond the Basic Multilingual Plane.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

bool nameLess(const QString& a, const QString& b) {
    // Names that are equal without regard to case are ordered by case, so std::sort gets a strict
    // order: "a", "B", "b".
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace controls
