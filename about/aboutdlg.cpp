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

TAboutBoxDlg::TAboutBoxDlg(QObject* owner) : QObject(owner), facts_(&sys::systemFacts()) {}

bool TAboutBoxDlg::Execute() {
    QPointer<TAboutBox> box = new TAboutBox;
    AboutBox = box;

    box->ProductName->setText(shortString(ProductName));
    box->Version->setText(shortString(Version));
    box->Copyright->setText(shortString(Copyright));
    box->Comments->setText(shortString(Comments));
    box->setWindowTitle(shortString("About " + ProductName));

    WinVersionWord = std::uint16_t(facts_->GetVersion());
    DosVersionWord = std::uint16_t(facts_->GetVersion() >> 16);
    box->WinVersion->setText(QString("%1.%2").arg(WinVersionWord & 0xFF).arg(WinVersionWord >> 8));
    box->DosVersion->setText(QString("%1.%2").arg(DosVersionWord >> 8).arg(DosVersionWord & 0xFF));

    WinFlags = facts_->GetWinFlags();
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
    box->FreeMemory->setText(QString::number(facts_->GetFreeSpace(0) / 1000) + " KB");
    box->FreeResources->setText(
        QString::number(facts_->GetFreeSystemResources(sys::GFSR_SYSTEMRESOURCES)) + "%");
    // An invalid drive gives -1, which shows as 0 MB.
    box->FreeDisk->setText(QString::number(facts_->DiskFree(sys::kDriveC) / 1000000) + " MB");

    UserModule = facts_->LoadLibrary("USER");
    if (UserModule >= sys::kHinstanceError) {
        if (facts_->LoadString(UserModule, sys::kRegisteredUser, NameBuffer, sizeof NameBuffer))
            box->UserName->setText(nameBufferText());
        if (facts_->LoadString(UserModule, sys::kRegisteredCompany, NameBuffer, sizeof NameBuffer))
            box->CompanyName->setText(nameBufferText());
        facts_->FreeLibrary(UserModule);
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
