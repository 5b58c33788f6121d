#pragma once
// The part of the application object that the curve model and the editor colours need: the
// preference store `prefs` and the seven editor colour properties over it, reached through the
// global accessor App().
//
// The full application object (a QApplication subclass) derives from AppCore as well and
// registers itself with AppCore::Register when start-up has built it; until something registers,
// App() returns nullptr. `prefs` stays empty until the open event sets it (SetUpPreferences).
//
// Colours are 0xAARRGGBB where the alpha byte is transparency: 0 opaque, 255 invisible. Convert to
// a QColor with 255 - alpha only where a QColor is made.

#include "core/UserDefaults.h"

#include <QString>

#include <array>
#include <memory>

struct EditorColorLayer
{
    const char *keyPrefix; // "ColorBG": keys "ColorBG-R", "-G", "-B", "-A"
    quint32 defaultColor;  // 0xAARRGGBB, alpha = transparency
};

class AppCore
{
public:
    AppCore();
    virtual ~AppCore();

    AppCore(const AppCore &) = delete;
    AppCore &operator=(const AppCore &) = delete;

    // Makes `app` the object that App() returns (nullptr unregisters).
    static void Register(AppCore *app);

    // The user's preference store; empty until the open event sets it.
    std::shared_ptr<UserDefaults> prefs;

    // Stores `store` in prefs, then writes the missing unit and colour defaults, looking for
    // absent keys in one snapshot taken before any write: "UnitsDistance" "in", "UnitsTime" "s",
    // and each colour layer whose four keys are not all present gets its whole default. Then the
    // store is synchronised.
    void SetUpPreferences(std::shared_ptr<UserDefaults> store);

    // The seven layers in the order the defaults are written: background, coarse grid, fine grid,
    // Bezier, Eos curve, 8-bit curve, guide curve.
    static const std::array<EditorColorLayer, 7> &EditorColorLayers();

    // Reads the four keys of a layer anew on each call; values outside 0..255 are clamped.
    quint32 EditorColor(const QString &keyPrefix) const;
    // Writes red, green, blue, alpha in that order; does not synchronise.
    void SetEditorColor(const QString &keyPrefix, quint32 color);

    quint32 EditorColorBG() const;
    void setEditorColorBG(quint32 c);
    quint32 EditorColorBezier() const;
    void setEditorColorBezier(quint32 c);
    quint32 EditorColor8BitCurve() const;
    void setEditorColor8BitCurve(quint32 c);
    quint32 EditorColorEOSCurve() const;
    void setEditorColorEOSCurve(quint32 c);
    quint32 EditorColorSDGrid() const;
    void setEditorColorSDGrid(quint32 c);
    quint32 EditorColorHDGrid() const;
    void setEditorColorHDGrid(quint32 c);
    quint32 EditorColorGuideCurve() const;
    void setEditorColorGuideCurve(quint32 c);
};

// The registered application object, or nullptr before start-up registers it.
AppCore *App();
