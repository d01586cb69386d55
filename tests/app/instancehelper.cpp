// A stand-in for a copy of the program: tells on stdout whether it became the first copy
// and each time a later copy asks it to come forward or to open paths. Arguments: the
// folder, the key, then the paths a later copy hands over.
#include "singleinstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    QStringList paths;
    for (int i = 3; i < argc; ++i)
        paths << QString::fromLocal8Bit(argv[i]);
    if (!instance.tryBecomePrimary(paths)) {
        std::printf("secondary\n");
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        std::printf("activated\n");
        std::fflush(stdout);
    });
    QObject::connect(&instance, &SingleInstance::openRequested, [](const QStringList& opened) {
        std::printf("opened %s\n", opened.join('|').toLocal8Bit().constData());
        std::fflush(stdout);
    });
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}
