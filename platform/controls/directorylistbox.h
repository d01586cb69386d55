#pragma once

#include "folders.h"

#include <QHash>
#include <QListWidget>

#include <functional>
#include <vector>

class TFileListBox;
namespace controls {
class ItemHeightDelegate;
}

// The current folder's ancestors as an indented chain of open folders, then its
// subfolders; a double-click or Enter on an item opens that folder. Each drive remembers
// its current folder. Change() is raised after every change of folder, once the items
// and the linked file list are up to date.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The current folder: a full path, only "/" ends in a separator.
    QString Directory() const { return m_directory; }
    // Opens folder. Throws ControlError when it cannot be read; the list then keeps its
    // folder (its items are read again, in case the old folder has gone too).
    void setDirectory(const QString& folder);

    // The root of the drive that holds the current folder.
    QString Drive() const { return m_drive; }
    // Switches to the remembered current folder of the drive with this root (its root if
    // none is remembered or the remembered one has gone); the same drive changes nothing.
    void setDrive(const QString& root);

    TFileListBox* FileList() const { return m_fileList; }
    void setFileList(TFileListBox* list);

    // Where the drives come from: mountedDrives() unless replaced.
    using DriveSource = std::function<std::vector<controls::Drive>()>;
    void setDriveSource(DriveSource source);

    int ItemHeight() const;
    void setItemHeight(int height);

    // Item i's full folder path.
    QString ItemPath(int i) const;
    // Opens item i, as a double-click does.
    void OpenItem(int i);

signals:
    void Change();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(const QStringList& subfolders);
    void openFromUser(int row);

    controls::ItemHeightDelegate* m_delegate;
    DriveSource m_source;
    TFileListBox* m_fileList = nullptr;
    QString m_directory;
    QString m_drive;
    QHash<QString, QString> m_driveFolders;
};
