#include "app/FlexApp.h"

int main(int argc, char *argv[])
{
    std::unique_ptr<FlexApp> app = FlexApp::_EarlyStartup(argc, argv);
    const QStringList files = FlexApp::commandLineFiles(app->arguments().mid(1));
    // Flexigraph runs already for this user on this display: it opens the files, and this
    // launch ends.
    if (const std::optional<int> status = app->_HandToRunningProgram(files))
        return *status;
    return app->Run(files);
}
