/*
 * Turns the menu tables' shortcut text into a one-key sequence by mapping each modifier word in
 * turn and letting Qt read only the final key part.
 */
#include "menus/MenuShortcut.h"

#include <QStringList>

QKeySequence shortcutFromLiteral(const QString &literal)
{
    if (literal.isEmpty())
        return {};

    // The key itself may be "+"-free punctuation only, so splitting on "+" is safe here.
    const QStringList parts = literal.split(QLatin1Char('+'));
    // A lone key with no modifier, such as "S", or a trailing "+" such as "Cmd+", gives no
    // shortcut.
    if (parts.size() < 2 || parts.last().isEmpty())
        return {};

    Qt::KeyboardModifiers modifiers;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString &m = parts.at(i);
        if (m == QLatin1String("Cmd"))
            modifiers |= Qt::ControlModifier;
        else if (m == QLatin1String("Shift"))
            modifiers |= Qt::ShiftModifier;
        else if (m == QLatin1String("Option") || m == QLatin1String("Control"))
            modifiers |= Qt::AltModifier;
        else
            return {};
    }

    const QKeySequence key = QKeySequence::fromString(parts.last(), QKeySequence::PortableText);
    // The final part must read as exactly one known key with no modifiers of its own, otherwise
    // the whole text gives no shortcut.
    if (key.count() != 1 || key[0].keyboardModifiers() != Qt::NoModifier
        || key[0].key() == Qt::Key_unknown)
        return {};
    return QKeySequence(QKeyCombination(modifiers, key[0].key()));
}
