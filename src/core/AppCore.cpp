/*
 * Keeps the one registered application object behind App() and stores the editor's layer colours
 * in the preference store, four integer keys per layer. SetUpPreferences must run first: it
 * installs the store and writes any missing unit and colour defaults. EditorColor and
 * SetEditorColor then pack and unpack 0xAARRGGBB values through those keys. The named accessors
 * only forward their layer's key prefix to those two methods. Before a store is set, reads give 0
 * and writes do nothing.
 */
#include "core/AppCore.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The object App() returns. Register overwrites it, and the destructor clears it only while it
// still points at that object.
AppCore *registeredApp = nullptr;

const char *const BG = "ColorBG";
const char *const SDGrid = "ColorSDGrid";
const char *const HDGrid = "ColorHDGrid";
const char *const Bezier = "ColorBezier";
const char *const EOSCurve = "ColorEOSCurve";
const char *const EightBitCurve = "Color8BitCurve";
const char *const GuideCurve = "ColorGuideCurve";

// Builds one channel key: prefix "ColorBG" with "-R" gives "ColorBG-R".
QString key(const QString &prefix, const char *channel)
{
    return prefix + QLatin1String(channel);
}

// Clamps a stored integer into one byte so a shifted channel cannot spill into its neighbour: -5
// gives 0 and 300 gives 255.
quint32 channel(qint64 v)
{
    return quint32(std::clamp<qint64>(v, 0, 255));
}

} // namespace

AppCore *App()
{
    return registeredApp;
}

AppCore::AppCore() = default;

// Clearing only when still registered keeps a destroyed, unregistered object from unregistering
// whichever object App() returns now.
AppCore::~AppCore()
{
    if (registeredApp == this)
        registeredApp = nullptr;
}

void AppCore::Register(AppCore *app)
{
    registeredApp = app;
}

const std::array<EditorColorLayer, 7> &AppCore::EditorColorLayers()
{
    // Built on the first call and kept for the program's life; SetUpPreferences walks it in this
    // order. Only HDGrid's default has a non-zero alpha byte; the others are opaque under the
    // alpha-as-transparency rule.
    static const std::array<EditorColorLayer, 7> layers = {{
        {BG, 0x00ECECECu},
        {SDGrid, 0x00AAAAAAu},
        {HDGrid, 0xBBBBBBBBu},
        {Bezier, 0x000066FFu},
        {EOSCurve, 0x00FF6600u},
        {EightBitCurve, 0x00006600u},
        {GuideCurve, 0x00DD00DDu},
    }};
    return layers;
}

void AppCore::SetUpPreferences(std::shared_ptr<UserDefaults> store)
{
    // `store` must not be null: it is dereferenced on the next line without a check.
    prefs = std::move(store);
    // Every presence test looks at this one snapshot, taken before anything is written.
    const QVariantMap present = prefs->dictionaryRepresentation();

    // Keys already present keep the user's value; only absent unit keys get defaults.
    if (!present.contains(QStringLiteral("UnitsDistance")))
        prefs->setStringValue(QStringLiteral("UnitsDistance"), QStringLiteral("in"));
    if (!present.contains(QStringLiteral("UnitsTime")))
        prefs->setStringValue(QStringLiteral("UnitsTime"), QStringLiteral("s"));

    // A layer missing any of its keys gets its whole default, overwriting the keys it had.
    for (const EditorColorLayer &layer : EditorColorLayers()) {
        const QString prefix = QLatin1String(layer.keyPrefix);
        bool complete = true;
        // The scan stops at the first absent key, since one missing channel is enough to rewrite
        // the layer.
        for (const char *c : {"-R", "-G", "-B", "-A"}) {
            if (!present.contains(key(prefix, c))) {
                complete = false;
                break;
            }
        }
        if (!complete)
            SetEditorColor(prefix, layer.defaultColor);
    }

    // One flush for all the unit and colour writes above.
    prefs->synchronize();
}

quint32 AppCore::EditorColor(const QString &keyPrefix) const
{
    // Without a store every colour reads as 0, which is opaque black under the
    // alpha-as-transparency rule.
    if (!prefs)
        return 0;
    const quint32 r = channel(prefs->integerForKey(key(keyPrefix, "-R")));
    const quint32 g = channel(prefs->integerForKey(key(keyPrefix, "-G")));
    const quint32 b = channel(prefs->integerForKey(key(keyPrefix, "-B")));
    const quint32 a = channel(prefs->integerForKey(key(keyPrefix, "-A")));
    // The clamped channels occupy separate bytes, so addition acts as OR. R=0, G=0x66, B=0xFF, A=0
    // gives 0x000066FF, the Bezier default.
    return (a << 24) + (r << 16) + (g << 8) + b;
}

void AppCore::SetEditorColor(const QString &keyPrefix, quint32 color)
{
    // Without a store the write is dropped silently.
    if (!prefs)
        return;
    // Splits 0xAARRGGBB into bytes: 0xBBBBBBBB stores 187 under each of the four keys.
    prefs->setIntegerValue(key(keyPrefix, "-R"), (color >> 16) & 0xFF);
    prefs->setIntegerValue(key(keyPrefix, "-G"), (color >> 8) & 0xFF);
    prefs->setIntegerValue(key(keyPrefix, "-B"), color & 0xFF);
    prefs->setIntegerValue(key(keyPrefix, "-A"), (color >> 24) & 0xFF);
}

// Each named accessor passes its layer's key prefix to EditorColor or SetEditorColor.
quint32 AppCore::EditorColorBG() const
{
    return EditorColor(QLatin1String(BG));
}
void AppCore::setEditorColorBG(quint32 c)
{
    SetEditorColor(QLatin1String(BG), c);
}
quint32 AppCore::EditorColorBezier() const
{
    return EditorColor(QLatin1String(Bezier));
}
void AppCore::setEditorColorBezier(quint32 c)
{
    SetEditorColor(QLatin1String(Bezier), c);
}
quint32 AppCore::EditorColor8BitCurve() const
{
    return EditorColor(QLatin1String(EightBitCurve));
}
void AppCore::setEditorColor8BitCurve(quint32 c)
{
    SetEditorColor(QLatin1String(EightBitCurve), c);
}
quint32 AppCore::EditorColorEOSCurve() const
{
    return EditorColor(QLatin1String(EOSCurve));
}
void AppCore::setEditorColorEOSCurve(quint32 c)
{
    SetEditorColor(QLatin1String(EOSCurve), c);
}
quint32 AppCore::EditorColorSDGrid() const
{
    return EditorColor(QLatin1String(SDGrid));
}
void AppCore::setEditorColorSDGrid(quint32 c)
{
    SetEditorColor(QLatin1String(SDGrid), c);
}
quint32 AppCore::EditorColorHDGrid() const
{
    return EditorColor(QLatin1String(HDGrid));
}
void AppCore::setEditorColorHDGrid(quint32 c)
{
    SetEditorColor(QLatin1String(HDGrid), c);
}
quint32 AppCore::EditorColorGuideCurve() const
{
    return EditorColor(QLatin1String(GuideCurve));
}
void AppCore::setEditorColorGuideCurve(quint32 c)
{
    SetEditorColor(QLatin1String(GuideCurve), c);
}

QString AppCore::ExecutableFile() const
{
    // Qt's path of the running executable.
    return QCoreApplication::applicationFilePath();
}
