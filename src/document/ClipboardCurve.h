#pragma once
// The clipboard curve text: one curve's single-curve JSON text, as Copy puts it on the clipboard,
// and the test by which a clipboard text is taken as a curve. The paste commands read the
// clipboard afresh when they run; the menus ask holdsCurve(), whose answer is kept until the
// clipboard reports a change or the application becomes active again, so the menus' frequent
// updates (after every edit, on every focus change) never wait for another program that owns
// the clipboard.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ClipboardCurve {

// Texts longer than this (in UTF-8 bytes) are not curves; no curve comes near it.
inline constexpr qsizetype MaxTextBytes = 1024 * 1024;

enum class Outcome {
    Accepted,   // a "FlexigraphCurve" object of version 1.0 or lower
    NoText,     // the clipboard holds no text
    Unreadable, // not a JSON object (blank, an array, prose, too long), or "object" or
                // "version" missing or of the wrong kind
    Foreign,    // a JSON object of another kind ("FlexigraphCollection", ...)
    Newer,      // a curve of a version above 1.0
};

struct Reading
{
    Outcome outcome = Outcome::NoText;
    QJsonObject object; // the parsed object when Accepted
};

// The test on a text. Cheap for what is plainly no curve: a text longer than MaxTextBytes or
// whose first character after blanks is not "{" is refused before any parsing.
Reading fromText(const QString &text);
// The test on what the clipboard holds now.
Reading fromClipboard();
// What a paste takes: the clipboard's accepted curve object when its curve reads in full, read
// from the clipboard now; nothing otherwise.
std::optional<QJsonObject> pasteable();
// Whether pasteable() holds something (see above for when it is read again).
bool holdsCurve();
// Starts watching the clipboard: a change refreshes the menus. Idempotent; the document window
// calls it when it opens.
void watch();

} // namespace ClipboardCurve
