// libFuzzer target: a curve file of any bytes, read as the opener reads it and then opened as the
// program opens a file the desktop hands over. Nothing may crash, hang or leak; a file that is
// refused opens nothing and says why; whatever opened is closed again before the next input.
#include "model/CurveFile.h"
#include "app/FlexApp.h"
#include "core/UserDefaults.h"
#include "ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

FlexApp *app = nullptr;
QTemporaryDir *scratch = nullptr;

void check(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "check failed: %s\n", what);
        abort();
    }
}

// Deletes every window but the menus; a window may take others with it.
void closeEverything()
{
    QList<QPointer<QWidget>> tops;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Popup)
            tops.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(tops))
        delete w.data();
    app->RemoveClosingWindows();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FLEXIGRAPH_NO_SPLASH", "1");
    qputenv("FLEXIGRAPH_NO_UPDATE_CHECK", "1");
    static int argc = 1;
    static char name[] = "fuzz_curve_open";
    static char *argv[] = {name, nullptr};
    scratch = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", scratch->filePath(QStringLiteral("config")).toUtf8());
    app = FlexApp::_EarlyStartup(argc, argv).release();
    const QString ini = scratch->filePath(QStringLiteral("prefs.ini"));
    app->preferenceStore = [ini] { return std::make_shared<UserDefaults>(ini); };
    app->Event_Open();
    // The first windows load fonts and styles once for the whole process; that happens here, not
    // inside the first input.
    app->Event_NewDocument();
    QCoreApplication::processEvents();
    closeEverything();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // The reader alone: every verdict is whole.
    const CurveFileRead r = CurveFile::parse(bytes);
    switch (r.kind) {
    case CurveFileRead::Kind::Rejected:
        check(!r.message.isEmpty(), "a refused file says why");
        break;
    case CurveFileRead::Kind::Curve:
        check(r.curve != nullptr && !r.object.isEmpty(), "a curve file gives its curve");
        break;
    case CurveFileRead::Kind::Collection:
        check(r.curves.size() + r.unreadable == r.entries, "every entry is read or counted");
        check((r.unreadable > 0) == !r.message.isEmpty(), "unreadable entries are told");
        break;
    }

    // The whole opening path, from a file on disk.
    const QString path = scratch->filePath(QStringLiteral("input.curv"));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file");
        f.write(bytes);
    }
    ScriptedDialogs dialogs;
    const qsizetype before = app->windows.size();
    const bool opened = app->OpenFile(path);
    if (!opened) {
        check(app->windows.size() == before, "a refused file opens no window");
        check(dialogs.messages().size() == 1, "a refused file gives one message");
    }
    check(opened == (r.kind != CurveFileRead::Kind::Rejected), "reader and opener agree");

    closeEverything();
    check(app->windows.isEmpty(), "closed windows leave the list");
    return 0;
}
