#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button with a glyph. Its kind gives the caption, the glyph and what a click
// does: a close-kind button closes the window that holds it; the others raise Click()
// and then, with a modal result, end the dialog that holds them with it. Handlers
// connect to Click(), not to QAbstractButton::clicked.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(BitBtnKind Kind READ Kind WRITE setKind)
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE setGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE setNumGlyphs)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE setModalResult)
public:
    enum BitBtnKind { bkCustom, bkOK, bkClose, bkHelp, bkRetry };
    Q_ENUM(BitBtnKind)

    explicit TBitBtn(QWidget* parent = nullptr);

    BitBtnKind Kind() const { return m_kind; }
    // Sets the kind's caption, glyph and modal result.
    void setKind(BitBtnKind kind);

    // The glyph: NumGlyphs square images side by side (normal, then disabled). The
    // colour of its lower-left pixel is drawn transparent.
    QPixmap Glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);

    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    // The glyph image shown for the button's state, transparency applied.
    QPixmap shownGlyph(bool enabled) const;

signals:
    void Click();

private:
    void onClicked();
    void updateIcon();

    BitBtnKind m_kind = bkCustom;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
    int m_modalResult = 0;
};
