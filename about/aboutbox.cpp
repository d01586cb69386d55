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

    // A screen reader goes through the controls in the order of the window's children, which
    // the layout's order of creation does not follow: put them in the order they are seen,
    // top to bottom, each caption before its value. None overlaps another, so raising them
    // changes nothing on the screen.
    const QList<QWidget*> readingOrder = {
        Panel1,     Label8,     UserName,      Label10,     CompanyName, Label1, WinVersion,
        Label2,     DosVersion, Label3,        Coprocessor, Label4,      CPU,    Label5,
        FreeMemory, Label6,     FreeResources, Label9,      FreeDisk,    BitBtn1};
    for (QWidget* control : readingOrder)
        control->raise();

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
