#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flexigraph"));
    QApplication::setOrganizationName(QStringLiteral("Flexigraph"));
    std::fputs("Flexigraph: the curve model is built; there is no window to show yet.\n", stdout);
    return 0;
}
