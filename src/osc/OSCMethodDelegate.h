#pragma once

#include "osc/OSCParameter.h"

#include <QList>
#include <QString>
#include <functional>

namespace PelkoOSC {

// A handler registered on an endpoint under an OSC address.
class OSCMethodDelegate
{
public:
    explicit OSCMethodDelegate(const QString &name) : Name(name) { }
    virtual ~OSCMethodDelegate() = default;

    // Hands the arguments to Invoked when a handler is attached.
    virtual void Invoke(const QList<OSCParameter> &arguments);

    // Whether the OSC address pattern matches Name, field by "/"-separated field: "?" one
    // character, "*" any run, "[..]" and "[!..]" character sets, "{a,b}" alternatives; other
    // characters match themselves. A field that does not translate into a valid expression (an
    // unclosed "[" or "{") matches nothing: a peer's malformed pattern is no match, not an error.
    virtual bool MatchesAddressPattern(const QString &pattern) const;

    QString Name;
    std::function<void(const QList<OSCParameter> &)> Invoked;
};

} // namespace PelkoOSC
