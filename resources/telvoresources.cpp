#include "telvoresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>

// The resource initialiser lives in this library; a static library's initialiser is not
// run by itself, so every user goes through init().
static void initTelvoQrc() {
    Q_INIT_RESOURCE(telvo);
}

namespace {

// Compiled-in pictures are read in the format their names give: left to guess, Qt's reader
// would first load every installed image format plugin to ask each about the file.
void knownFormat(QImageReader& reader, const QString& path) {
    reader.setFileName(path);
    reader.setFormat(QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QImage readPicture(const QString& path) {
    QImageReader reader;
    knownFormat(reader, path);
    return reader.read();
}

QSize pictureSize(const QString& path) {
    QImageReader reader;
    knownFormat(reader, path);
    return reader.size();
}

// An icon made of picture files that decodes, for each request, the one file Qt's own
// file icons would choose, and keeps nothing: the main icon's renders up to 256 x 256 would
// otherwise stay in memory for the whole run, though the window system takes them once,
// when a window is made.
class FileIconEngine : public QIconEngine {
public:
    explicit FileIconEngine(const QStringList& paths) {
        for (const QString& path : paths) {
            const QSize size = pictureSize(path);
            if (size.isValid())
                m_files.push_back({path, size});
        }
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const File* file = fileFor(size);
        if (!file)
            return QPixmap();
        // Other modes are drawn from the picture by the style, as Qt's own icons do (and
        // kept in the pixmap cache); a window icon needs the normal one only.
        if (mode != QIcon::Normal || state != QIcon::Off)
            return QIcon(QPixmap::fromImage(readPicture(file->path))).pixmap(size, mode, state);
        // Read straight from the file: through QIcon the result would stay in the pixmap
        // cache.
        QPixmap picture = QPixmap::fromImage(readPicture(file->path));
        const QSize shown = actualSize(size, mode, state);
        if (picture.size() != shown)
            picture = picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return picture;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const File* file = fileFor(size);
        if (!file)
            return QSize();
        if (file->size.width() > size.width() || file->size.height() > size.height())
            return file->size.scaled(size, Qt::KeepAspectRatio);
        return file->size;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const File& file : m_files)
                sizes << file.size;
        }
        return sizes;
    }
    bool isNull() override { return m_files.isEmpty(); }
    QIconEngine* clone() const override { return new FileIconEngine(*this); }
    QString key() const override { return QStringLiteral("FileIconEngine"); }

private:
    struct File {
        QString path;
        QSize size;
    };

    // The smallest picture that covers the size, else the largest; of two the same size,
    // the later one.
    const File* fileFor(const QSize& size) const {
        const qint64 wanted = qint64(size.width()) * size.height();
        const File* best = nullptr;
        qint64 bestArea = 0;
        for (const File& file : m_files) {
            const qint64 area = qint64(file.size.width()) * file.size.height();
            const bool covers = area >= wanted;
            const bool bestCovers = best && bestArea >= wanted;
            if (!best || (covers && (!bestCovers || area <= bestArea)) ||
                (!covers && !bestCovers && area >= bestArea)) {
                best = &file;
                bestArea = area;
            }
        }
        return best;
    }

    QList<File> m_files;
};

} // namespace

namespace resources {

void init() {
    static const bool done = (initTelvoQrc(), true);
    Q_UNUSED(done);
}

QPixmap LoadBitmap(const QString& name) {
    init();
    return QPixmap::fromImage(readPicture(QStringLiteral(":/bitmaps/%1.xpm").arg(name)));
}

QIcon LoadIcon(const QString& name) {
    init();
    QStringList files{QStringLiteral(":/icons/%1.xpm").arg(name)};
    if (name == QLatin1String("MAINICON")) {
        for (const QString& size : QDir(QStringLiteral(":/icons/hicolor")).entryList())
            files << QStringLiteral(":/icons/hicolor/%1/apps/telvo.png").arg(size);
    }
    return QIcon(new FileIconEngine(files));
}

} // namespace resources
