#include "application.h"
#include "mainform.h"
#include "singleinstance.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);

    // One copy per desktop: a second one brings the first forward and ends.
    SingleInstance instance;
    if (!instance.tryBecomePrimary())
        return 0;

    auto* Form1 = new TForm1;
    QObject::connect(&instance, &SingleInstance::activationRequested, Form1,
                     [Form1] { SingleInstance::bringForward(Form1); });
    // Closing the player window ends the program, whatever other windows are open; the
    // window's controls, the media device among them, go with it.
    Form1->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(Form1, &QObject::destroyed, &app, &QCoreApplication::quit);
    Form1->show();
    return app.exec();
}
