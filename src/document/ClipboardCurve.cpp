#include "document/ClipboardCurve.h"

#include "core/AppCore.h"
#include "menus/MainMenuBar.h"
#include "model/CurveFile.h"
#include "model/cCurve.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>

namespace ClipboardCurve {

namespace {

bool isJsonBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

// Keeps holdsCurve()'s answer between clipboard changes; lives as long as the application.
class Watcher : public QObject
{
public:
    explicit Watcher(QObject *parent) : QObject(parent)
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            connect(clipboard, &QClipboard::dataChanged, this, [this] {
                known = false;
                // Shortcuts act only on enabled items: Paste must follow at once.
                if (AppCore *app = App()) {
                    if (MainMenuBar *bar = app->MenuBar())
                        bar->refresh();
                }
            });
        }
        // Another program may have changed the clipboard while this one was in the background
        // (not every platform reports that); the menus update on the activation that follows.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        known = false;
                });
    }

    bool known = false;
    bool holds = false;
};

QPointer<Watcher> watcher;

} // namespace

Reading fromText(const QString &text)
{
    Reading r;
    r.outcome = Outcome::Unreadable;
    // Every UTF-16 unit is at least one byte of UTF-8.
    if (text.size() > MaxTextBytes)
        return r;
    qsizetype first = 0;
    while (first < text.size() && isJsonBlank(text.at(first)))
        ++first;
    if (first == text.size() || text.at(first) != QLatin1Char('{'))
        return r;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxTextBytes)
        return r;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    const QJsonObject o = doc.object();

    const QJsonValue object = o.value(QLatin1String("object"));
    if (object.isUndefined())
        return r;
    if (!object.isString() || object.toString() != QLatin1String("FlexigraphCurve")) {
        r.outcome = Outcome::Foreign;
        return r;
    }
    switch (CurveFile::CheckCurveVersion(o)) {
    case CurveFile::CurveVersion::Readable:
        break;
    case CurveFile::CurveVersion::Missing:
        return r;
    case CurveFile::CurveVersion::Newer:
        r.outcome = Outcome::Newer;
        return r;
    }
    r.outcome = Outcome::Accepted;
    r.object = o;
    return r;
}

Reading fromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return {};
    return fromText(data->text());
}

void watch()
{
    if (!watcher && qGuiApp)
        watcher = new Watcher(qGuiApp);
}

std::optional<QJsonObject> pasteable()
{
    const Reading r = fromClipboard();
    if (r.outcome != Outcome::Accepted)
        return std::nullopt;
    // Read in full before anything takes it: a curve that stops half way would be pasted half.
    cCurve scratch;
    if (!scratch.CreateFromJSON(QJsonValue(r.object)))
        return std::nullopt;
    return r.object;
}

bool holdsCurve()
{
    watch();
    if (!watcher)
        return pasteable().has_value();
    if (!watcher->known) {
        watcher->holds = pasteable().has_value();
        watcher->known = true;
    }
    return watcher->holds;
}

} // namespace ClipboardCurve
