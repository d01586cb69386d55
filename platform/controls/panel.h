#pragma once

#include <QFrame>

// A panel: a face in the button colour with an outer and an inner bevel and a caption
// drawn centred in the panel's font and text colour. Assistive technology sees a pane of
// the controls on it or, with none, a text that reads the caption (controlaccess.h).
class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(PanelBevel BevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(PanelBevel BevelInner READ BevelInner WRITE setBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    enum PanelBevel { bvNone, bvLowered, bvRaised };
    Q_ENUM(PanelBevel)

    explicit TPanel(QWidget* parent = nullptr);

    PanelBevel BevelOuter() const { return m_outer; }
    void setBevelOuter(PanelBevel bevel);
    PanelBevel BevelInner() const { return m_inner; }
    void setBevelInner(PanelBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    PanelBevel m_outer = bvRaised;
    PanelBevel m_inner = bvNone;
    int m_bevelWidth = 1;
    QString m_caption;
};
