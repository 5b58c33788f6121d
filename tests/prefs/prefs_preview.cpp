// Opens the preferences window over a private store, to look at it:
//   prefs_preview [--press NAME] [--quit-after MS]
// --press holds the mouse down on the named swatch, to show the pressed look.

#include "prefs/ColorSwatch.h"
#include "prefs/winPrefs.h"

#include "core/AppCore.h"
#include "core/UserDefaults.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    AppCore app;
    AppCore::Register(&app);
    app.SetUpPreferences(
        std::make_shared<UserDefaults>(dir.filePath(QStringLiteral("preview.ini"))));

    winPrefs *w = winPrefs::instance();
    w->show();

    const QStringList args = qapp.arguments();
    const qsizetype press = args.indexOf(QStringLiteral("--press"));
    if (press > 0 && press + 1 < args.size()) {
        if (auto *s = w->control<ColorSwatch>(args[press + 1])) {
            QTimer::singleShot(300, s, [s] {
                QMouseEvent e(QEvent::MouseButtonPress, QPointF(50, 10),
                              s->mapToGlobal(QPointF(50, 10)), Qt::LeftButton, Qt::LeftButton, {});
                QApplication::sendEvent(s, &e);
            });
        }
    }
    const qsizetype quit = args.indexOf(QStringLiteral("--quit-after"));
    if (quit > 0 && quit + 1 < args.size())
        QTimer::singleShot(args[quit + 1].toInt(), &qapp, [w] { w->close(); });

    const int rc = qapp.exec();
    AppCore::Register(nullptr);
    return rc;
}
