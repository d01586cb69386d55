#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks for: `telvo [FILE|FOLDER...]`, `--help`, `--version`.
struct CommandLine {
    enum Action { Run, Help, Version, Invalid };
    Action action = Run;
    // Files and folders to open, as absolute paths in their plain form, in the order given.
    QStringList paths;
    // For Invalid: what was wrong, for the user.
    QString error;
};

// Reads the arguments after the program's name. Relative paths are taken from
// workingFolder; "file:" URLs (as some launchers pass) become their local paths. Names keep
// their bytes (paths::fromNative). "--" ends the options.
CommandLine parseCommandLine(const QList<QByteArray>& arguments, const QString& workingFolder);

// The arguments after the program's name in argv.
QList<QByteArray> commandLineArguments(int argc, char** argv);

// The texts printed for --help and --version.
QString usageText();
QString versionText();
