#pragma once

#include "ui_about.h"

#include <QDialog>
#include <QPointer>

// The About window: a framed panel with the program's icon and the product lines, the
// system facts below it, and an OK button. TAboutBoxDlg::Execute fills and shows it.
class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// The window of the latest Execute, until it is destroyed.
extern QPointer<TAboutBox> AboutBox;
