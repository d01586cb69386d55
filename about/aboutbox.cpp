#include "aboutbox.h"

#include "fonts.h"

QPointer<TAboutBox> AboutBox;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 313);

    // Designer keeps font sizes in points; the layout's character heights are pixels. The
    // labels' boldness comes from the layout, so it is read before the window's bold font
    // is set.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setFont(fonts::layoutFont("MS Sans Serif", 11,
                                         label->font().bold() ? fonts::Bold : fonts::Plain));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    setFont(fonts::layoutFont("System", 13));

    BitBtn1->setFocus();
    connect(BitBtn1, &TBitBtn::Click, this, &TAboutBox::BitBtn1Click);
}

void TAboutBox::BitBtn1Click() {
    accept();
}
