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

// The texts are in by now. The stand-in face is wider than the one the layout was measured
// with: a text that overflows its label is condensed to show whole in the layout's box.
void TAboutBox::showEvent(QShowEvent* event) {
    for (QLabel* label : findChildren<QLabel*>())
        label->setFont(
            fonts::fittedFont(label->font(), label->text(), label->contentsRect().width()));
    QDialog::showEvent(event);
}

void TAboutBox::BitBtn1Click() {
    accept();
}
