#pragma once

#include <QKeySequence>
#include <QString>

// Turns a shortcut written the way the menu tables write it ("Cmd+Shift+S", "Cmd+Esc",
// "Cmd+Control+E") into the key sequence of this platform: Cmd becomes Ctrl, Option and
// Control become Alt, Shift stays Shift; the key ("S", "0", ",", "/", "]", "Esc") is kept.
// The empty text means no shortcut. Text that is not of that form gives an empty sequence.
QKeySequence shortcutFromLiteral(const QString &literal);
