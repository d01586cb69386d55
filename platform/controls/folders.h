#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Widget-free pieces of the drive, folder and file lists. Paths are QStrings made with
// paths::fromNative, so names that are not valid UTF-8 survive the round trip to the OS.
namespace controls {

// A drive is a mounted file system: its root folder and its label (may be empty).
struct Drive {
    QString root;
    QString label;
};

// True for the kernel's and the desktop's own file systems, which hold no user files:
// proc, sysfs, cgroups, devices, tmpfs under /run and /dev, container overlays and so on.
bool isPseudoFileSystem(const QByteArray& type, const QString& root);

// The mounted drives, pseudo file systems left out, "/" always first.
std::vector<Drive> mountedDrives();

// The drive text shown in a drive list: the root, and the label in brackets if any.
QString driveText(const Drive& drive);

// The root of the drive that holds path: the longest root that is path or one of its
// ancestors; "/" when none is.
QString driveRootOf(const QString& path, const std::vector<Drive>& drives);

// An absolute folder path in its plain form: no "." or ".." parts, no doubled or
// trailing separator; only "/" ends in one.
QString cleanFolder(const QString& path);

// folder and name joined with exactly one separator.
QString joinPath(const QString& folder, const QString& name);

// The folder and each of its ancestors, root first: "/a/b" gives "/", "/a", "/a/b".
QStringList folderChain(const QString& folder);

// The last part of a folder path; "/" for the root.
QString folderName(const QString& folder);

// A file mask: ";"-separated wildcard patterns ("*.avi;*.wav;*.mid"), matched against
// file names without regard to case (ASCII letters).
class FileMask {
public:
    explicit FileMask(const QString& mask);
    bool matches(const QByteArray& name) const;

private:
    QList<QByteArray> m_suffixes; // "*.avi" kept as ".avi": a suffix compare is quickest
    QList<QByteArray> m_patterns; // anything else, for fnmatch
};

// The names of the regular files in folder that match mask (symbolic links followed,
// hidden names left out), sorted. Throws ControlError when the folder cannot be read.
QStringList listMatchingFiles(const QString& folder, const QString& mask);

// The names of the subfolders of folder (symbolic links followed, hidden names left out),
// sorted. Throws ControlError when the folder cannot be read.
QStringList listSubfolders(const QString& folder);

// The process's current folder.
QString currentFolder();

// A name as the lists show it: bytes that are not UTF-8 (kept as lone surrogates by
// paths::fromNative) become the replacement character; surrogate pairs (characters beyond
// the Basic Multilingual Plane) stay whole.
QString shownName(const QString& name);

// Sort order of names in the lists: without regard to case, then by case.
bool nameLess(const QString& a, const QString& b);

} // namespace controls
