#pragma once

#include <QAccessibleWidget>

class KVMarque;

// What assistive technology sees of the marquee: a label that reads its caption. Only a new
// caption is announced; the animation's frames send nothing.
namespace marqueaccess {

// Installs the factory that gives marquees this interface; once is enough.
void install();

class MarqueAccessible : public QAccessibleWidget {
public:
    explicit MarqueAccessible(KVMarque* marque);

    QString text(QAccessible::Text t) const override;
};

} // namespace marqueaccess
