#include "aboutdlg.h"

#include "aboutbox.h"

#include <QApplication>
#include <cstring>

namespace {

// Texts are at most 255 characters long.
QString shortString(const QString& text) {
    return text.left(255);
}

} // namespace

TAboutBoxDlg::TAboutBoxDlg(QObject* owner) : QObject(owner), m_facts(&sys::systemFacts()) {}

bool TAboutBoxDlg::Execute() {
    QPointer<TAboutBox> box = new TAboutBox;
    AboutBox = box;

    box->ProductName->setText(shortString(ProductName));
    box->Version->setText(shortString(Version));
    box->Copyright->setText(shortString(Copyright));
    box->Comments->setText(shortString(Comments));
    box->setWindowTitle(shortString("About " + ProductName));

    WinVersionWord = std::uint16_t(m_facts->GetVersion());
    DosVersionWord = std::uint16_t(m_facts->GetVersion() >> 16);
    box->WinVersion->setText(QString("%1.%2").arg(WinVersionWord & 0xFF).arg(WinVersionWord >> 8));
    box->DosVersion->setText(QString("%1.%2").arg(DosVersionWord >> 8).arg(DosVersionWord & 0xFF));

    WinFlags = m_facts->GetWinFlags();
    box->Coprocessor->setText(WinFlags & sys::WF_80x87 ? "Present" : "Not Present");
    if (WinFlags & sys::WF_CPU486)
        box->CPU->setText("486");
    else if (WinFlags & sys::WF_CPU386)
        box->CPU->setText("386");
    else if (WinFlags & sys::WF_CPU286)
        box->CPU->setText("286");
    else
        box->CPU->setText("586");

    // Byte counts are 64-bit: today's memory and disks overflow 32 bits many times over.
    // 1000 bytes make a KB and 1000000 a MB here.
    box->FreeMemory->setText(QString::number(m_facts->GetFreeSpace(0) / 1000) + " KB");
    box->FreeResources->setText(
        QString::number(m_facts->GetFreeSystemResources(sys::GFSR_SYSTEMRESOURCES)) + "%");
    // An invalid drive gives -1, which shows as 0 MB.
    box->FreeDisk->setText(QString::number(m_facts->DiskFree(sys::kDriveC) / 1000000) + " MB");

    UserModule = m_facts->LoadLibrary("USER");
    if (UserModule >= sys::kHinstanceError) {
        if (m_facts->LoadString(UserModule, sys::kRegisteredUser, NameBuffer, sizeof NameBuffer))
            box->UserName->setText(nameBufferText());
        if (m_facts->LoadString(UserModule, sys::kRegisteredCompany, NameBuffer, sizeof NameBuffer))
            box->CompanyName->setText(nameBufferText());
        m_facts->FreeLibrary(UserModule);
    }

    box->ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(box->ProgramIcon->size()));

    const bool ok = box->exec() == QDialog::Accepted;
    if (box)
        box->deleteLater();
    return ok;
}

// The name just loaded: the buffer up to its first NUL, and never past its end.
QString TAboutBoxDlg::nameBufferText() const {
    return QString::fromLocal8Bit(NameBuffer, strnlen(NameBuffer, sizeof NameBuffer));
}
