#pragma once

#include "folders.h"

#include <QComboBox>

#include <functional>
#include <vector>

class TDirectoryListBox;

// The mounted drives, each shown with its root and label. When the user chooses a drive,
// the linked folder list is switched to it first and Change() is raised after.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    using DriveSource = std::function<std::vector<controls::Drive>()>;

    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The chosen drive's root.
    QString Drive() const { return m_drive; }
    // Chooses the drive with this root: the folder list follows, then Change() is raised.
    // Throws ControlError for a drive that is not mounted (the list is read again).
    void setDrive(const QString& root);

    TDirectoryListBox* DirList() const { return m_dirList; }
    // Links the folder list; the box then shows the drive of the list's folder.
    void setDirList(TDirectoryListBox* list);

    // Reads the mounted drives again, keeping the chosen one if it is still there.
    void Refresh();
    // Where the drives come from: mountedDrives() unless replaced.
    void setDriveSource(DriveSource source);

    void showPopup() override;

signals:
    void Change();

private:
    void showDrive(const QString& root);
    void onActivated(int index);
    void followDirList();

    DriveSource m_source;
    TDirectoryListBox* m_dirList = nullptr;
    QString m_drive;
};
