#include "app/FlexApp.h"

int main(int argc, char *argv[])
{
    return FlexApp::_EarlyStartup(argc, argv)->Run();
}
