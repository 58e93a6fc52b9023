#include "app/widgets/QuorvantisApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    CQuorvantisApp app;
    return app.Run();
}
