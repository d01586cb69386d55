#include "telvoresources.h"

#include <QDir>
#include <QFile>

// The resource initialiser lives in this library; a static library's initialiser is not
// run by itself, so every user goes through init().
static void initTelvoQrc() {
    Q_INIT_RESOURCE(telvo);
}

namespace resources {

void init() {
    static const bool done = (initTelvoQrc(), true);
    Q_UNUSED(done);
}

QPixmap LoadBitmap(const QString& name) {
    init();
    return QPixmap(QStringLiteral(":/bitmaps/%1.xpm").arg(name));
}

QIcon LoadIcon(const QString& name) {
    init();
    QIcon icon(QStringLiteral(":/icons/%1.xpm").arg(name));
    if (name == QLatin1String("MAINICON")) {
        for (const QString& size : QDir(QStringLiteral(":/icons/hicolor")).entryList())
            icon.addFile(QStringLiteral(":/icons/hicolor/%1/apps/telvo.png").arg(size));
    }
    return icon;
}

} // namespace resources
