/*
 * A list of folders: the current folder's chain of ancestors, then its subfolders one indent level
 * deeper. setDirectory lists the new folder before changing any state, then refills through fill,
 * passes the folder to a linked file list and emits Change. setDrive reopens the folder last shown
 * on a drive, remembered per drive root, and folders opened by the user go through openFromUser,
 * which reports errors instead of throwing them.
 */
#include "directorylistbox.h"

#include "controlerror.h"
#include "filelistbox.h"
#include "folders.h"
#include "itemheight.h"
#include "pixels.h"
#include "telvoresources.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int PathRole = Qt::UserRole;
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QListWidget(parent), m_delegate(new controls::ItemHeightDelegate(this)),
      m_source(controls::mountedDrives) {
    resources::init();
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    const QString start = controls::currentFolder();
    // If the start folder cannot be listed the error is reported and the root folder is tried; a
    // failure there too is reported and leaves the list empty.
    if (!controls::runReportingErrors([&] { setDirectory(start); }))
        controls::runReportingErrors([&] { setDirectory(QStringLiteral("/")); });
}

void TDirectoryListBox::setDirectory(const QString& folder) {
    const QString clean = controls::cleanFolder(folder);
    QStringList subfolders;
    try {
        subfolders = controls::listSubfolders(clean);
    } catch (const controls::ControlError&) {
        // Show what is left of the old folder rather than a list that may be stale.
        if (!m_directory.isEmpty()) {
            try {
                fill(controls::listSubfolders(m_directory));
            } catch (const controls::ControlError&) {
                fill({});
            }
        }
        // The error still reaches the caller, with m_directory and m_drive unchanged.
        throw;
    }
    m_directory = clean;
    m_drive = controls::driveRootOf(clean, m_source());
    m_driveFolders.insert(m_drive, clean);
    fill(subfolders);
    if (m_fileList)
        m_fileList->ApplyFilePath(m_directory);
    emit Change();
}

void TDirectoryListBox::setDrive(const QString& root) {
    const QString drive = controls::cleanFolder(root);
    if (drive == m_drive)
        return;
    const QString remembered = m_driveFolders.value(drive, drive);
    if (remembered != drive) {
        try {
            setDirectory(remembered);
            return;
        } catch (const controls::ControlError&) {
            // A remembered folder that can no longer be listed is forgotten and the drive's root
            // is opened instead; an error there reaches the caller.
            m_driveFolders.remove(drive);
        }
    }
    setDirectory(drive);
}

void TDirectoryListBox::setFileList(TFileListBox* list) {
    m_fileList = list;
    if (m_fileList && !m_directory.isEmpty())
        m_fileList->ApplyFilePath(m_directory);
}

void TDirectoryListBox::setDriveSource(DriveSource source) {
    m_source = std::move(source);
    // Remembered folders belong to the old source's drives, so they are dropped and only the
    // current folder is kept, under its drive in the new source.
    m_driveFolders.clear();
    m_drive = controls::driveRootOf(m_directory, m_source());
    m_driveFolders.insert(m_drive, m_directory);
}

int TDirectoryListBox::ItemHeight() const {
    return m_delegate->itemHeight();
}

void TDirectoryListBox::setItemHeight(int height) {
    m_delegate->setItemHeight(height);
    // Rows are laid out again so that the new height also applies to rows already shown.
    doItemsLayout();
}

QString TDirectoryListBox::ItemPath(int i) const {
    return item(i)->data(PathRole).toString();
}

void TDirectoryListBox::OpenItem(int i) {
    setDirectory(ItemPath(i));
}

void TDirectoryListBox::fill(const QStringList& subfolders) {
    static const QIcon open =
        pixels::pictureIcon(resources::LoadBitmap(QStringLiteral("FOLDEROPEN")));
    static const QIcon closed =
        pixels::pictureIcon(resources::LoadBitmap(QStringLiteral("FOLDERCLOSED")));
    // Updates stay off while the rows are rebuilt, so the list is repainted once rather than for
    // each added row.
    setUpdatesEnabled(false);
    clear();
    const QStringList chain =
        m_directory.isEmpty() ? QStringList() : controls::folderChain(m_directory);
    for (int level = 0; level < chain.size(); ++level) {
        auto* entry =
            new QListWidgetItem(open, controls::shownName(controls::folderName(chain[level])));
        entry->setData(PathRole, chain[level]);
        entry->setData(controls::ItemHeightDelegate::IndentRole, level);
        addItem(entry);
    }
    for (const QString& name : subfolders) {
        auto* entry = new QListWidgetItem(closed, controls::shownName(name));
        entry->setData(PathRole, controls::joinPath(m_directory, name));
        // With a chain of three folders, the subfolders get indent 3 and row 2, the current
        // folder, becomes the current row.
        entry->setData(controls::ItemHeightDelegate::IndentRole, chain.size());
        addItem(entry);
    }
    // A new list starts at its top, scrolled only as far as it takes to show the current
    // folder.
    scrollToTop();
    if (!chain.isEmpty())
        setCurrentRow(int(chain.size()) - 1);
    setUpdatesEnabled(true);
}

void TDirectoryListBox::openFromUser(int row) {
    // No row, or the row of the folder already shown, opens nothing.
    if (row < 0 || ItemPath(row) == m_directory)
        return;
    controls::runReportingErrors([&] { OpenItem(row); });
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Only a left double-click on an item opens it; the base class still handles every
        // double-click first.
        if (QListWidgetItem* hit = itemAt(event->position().toPoint()))
            openFromUser(row(hit));
    }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openFromUser(currentRow());
        // Return and Enter are consumed here and never reach the base class.
        return;
    }
    QListWidget::keyPressEvent(event);
}
