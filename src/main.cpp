#include "app/FlexApp.h"

int main(int argc, char *argv[])
{
    FlexApp app(argc, argv);
    app.Event_Open();
    return app.exec();
}
