/*
 * Keeps a combo box of drive roots in step with a linked folder list. Items come from the drive
 * source, and each item holds its root as item data. Refresh rebuilds the items when the popup
 * opens or the source changes, and showDrive selects an item by root with signals blocked, so only
 * a user's choice reaches onActivated. A user's choice goes through setDrive, which moves the
 * folder list before m_drive changes and before Change is raised. The list's own Change comes back
 * through followDirList.
 */
#include "drivecombobox.h"

#include "controlerror.h"
#include "directorylistbox.h"
#include "pixels.h"
#include "telvoresources.h"

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent), m_source(controls::mountedDrives) {
    setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
    // m_drive is set before Refresh, so the showDrive inside Refresh selects the drive that holds
    // the process's current folder.
    m_drive = controls::driveRootOf(controls::currentFolder(), m_source());
    Refresh();
    connect(this, &QComboBox::activated, this, &TDriveComboBox::onActivated);
}

void TDriveComboBox::setDrive(const QString& root) {
    Refresh();
    // The check runs after Refresh, so a drive that was unmounted since the items were built is
    // refused. If the list's setDrive throws, m_drive keeps its old value.
    if (findData(root) < 0)
        throw controls::ControlError(QStringLiteral("Drive %1 is not available").arg(root));
    if (m_dirList)
        m_dirList->setDrive(root);
    m_drive = root;
    showDrive(root);
    emit Change();
}

void TDriveComboBox::setDirList(TDirectoryListBox* list) {
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = list;
    if (m_dirList) {
        // The list gets the same source, so both widgets work from one set of drives.
        m_dirList->setDriveSource(m_source);
        connect(m_dirList, &TDirectoryListBox::Change, this, &TDriveComboBox::followDirList);
        followDirList();
    }
}

void TDriveComboBox::Refresh() {
    static const QIcon icon = pixels::pictureIcon(resources::LoadBitmap(QStringLiteral("DRIVE")));
    const std::vector<controls::Drive> drives = m_source();
    QSignalBlocker quiet(this);
    clear();
    for (const controls::Drive& d : drives)
        addItem(icon, controls::shownName(controls::driveText(d)), d.root);
    showDrive(m_drive);
}

void TDriveComboBox::setDriveSource(DriveSource source) {
    m_source = std::move(source);
    if (m_dirList)
        m_dirList->setDriveSource(m_source);
    Refresh();
    if (m_dirList)
        followDirList();
}

void TDriveComboBox::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

void TDriveComboBox::showDrive(const QString& root) {
    QSignalBlocker quiet(this);
    setCurrentIndex(findData(root));
}

void TDriveComboBox::onActivated(int index) {
    const QString root = itemData(index).toString();
    if (root == m_drive)
        return;
    // The activated item is already current, so when the switch does not succeed the box goes back
    // to showing the drive it had.
    if (!controls::runReportingErrors([&] { setDrive(root); }))
        showDrive(m_drive);
}

// The folder list can climb out of the chosen drive (to the folder a drive is mounted
// on): the box then shows the drive that holds the list's folder.
void TDriveComboBox::followDirList() {
    if (m_dirList->Drive() == m_drive)
        return;
    m_drive = m_dirList->Drive();
    showDrive(m_drive);
}
