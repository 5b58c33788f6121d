/*
 * Matches OSC address patterns, calls handlers and sends messages. Invoke passes arguments to the
 * attached callback. MatchesAddressPattern turns each "/" field of the pattern into an anchored
 * regular expression and tests it against the same field of Name. SendOSCMethod builds an
 * OSCMethod from an address and arguments and sends it through an endpoint.
 */
#include "osc/OSCMethodDelegate.h"

#include "osc/OSCContainer.h"
#include "osc/OSCErrors.h"
#include "osc/OSCSocket.h"

#include <QRegularExpression>

namespace PelkoOSC {

void OSCMethodDelegate::Invoke(const QList<OSCParameter> &arguments)
{
    if (Invoked)
        Invoked(arguments);
}

bool OSCMethodDelegate::MatchesAddressPattern(const QString &pattern) const
{
    const QStringList patternFields = pattern.split(QLatin1Char('/'));
    const QStringList nameFields = Name.split(QLatin1Char('/'));
    if (patternFields.size() != nameFields.size())
        return false;
    // The text before the first "/" is never compared.
    for (qsizetype i = 1; i < patternFields.size(); ++i) {
        QString field = patternFields.at(i);
        // Characters written in the pattern are escaped first, so the full stops, bars and
        // parentheses inserted afterwards keep their regular-expression meaning.
        field.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        field.replace(QLatin1String("."), QLatin1String("\\."));
        field.replace(QLatin1String("^"), QLatin1String("\\^"));
        field.replace(QLatin1String("("), QLatin1String("\\("));
        field.replace(QLatin1String(")"), QLatin1String("\\)"));
        field.replace(QLatin1String("|"), QLatin1String("\\|"));
        // Wildcards are translated after the escaping so that their output is not escaped again.
        // For example, the field "v?{x,y}*" becomes "^v.(x|y).*$".
        field.replace(QLatin1String("?"), QLatin1String("."));
        field.replace(QLatin1String("*"), QLatin1String(".*"));
        field.replace(QLatin1String("[!"), QLatin1String("[^"));
        field.replace(QLatin1String("{"), QLatin1String("("));
        field.replace(QLatin1String(","), QLatin1String("|"));
        field.replace(QLatin1String("}"), QLatin1String(")"));
        const QRegularExpression re(QLatin1Char('^') + field + QLatin1Char('$'));
        if (!re.isValid() || !re.match(nameFields.at(i)).hasMatch())
            return false;
    }
    return true;
}

void SendOSCMethod(OSCSocket *endpoint, const QString &address,
                   const QList<OSCParameter> &arguments)
{
    // A null endpoint throws instead of being silently ignored.
    if (!endpoint)
        throw NilObjectException("no endpoint to send through");
    // The message lives only for the Send call, which receives its address.
    const OSCMethod message(address, arguments);
    endpoint->Send(&message);
}

} // namespace PelkoOSC
