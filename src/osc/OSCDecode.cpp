#include "OSCDecode.h"

#include "OSCAlign.h"

#include <QtEndian>
#include <cstring>

namespace PelkoOSC {

namespace {

// The length of the zero-terminated run at pos, or -1 when its zero byte is not in the packet.
qsizetype terminatedLength(const char* data, qsizetype size, qsizetype pos)
{
    if (pos >= size)
        return -1;
    const void* nul = std::memchr(data + pos, 0, static_cast<size_t>(size - pos));
    return nul ? static_cast<const char*>(nul) - (data + pos) : -1;
}

bool startsWithBundleHeader(const QByteArray& data)
{
    // The bytes before the first NUL must be exactly "#bundle", so byte 7 is that NUL.
    return data.size() >= 8 && std::memcmp(data.constData(), "#bundle", 8) == 0;
}

bool isBundleText(const QByteArray& data)
{
    // With no NUL at all the whole data is compared, and "#bundle" alone would have none.
    if (startsWithBundleHeader(data))
        return true;
    return data.size() == 7 && std::memcmp(data.constData(), "#bundle", 7) == 0;
}

void processBundleAt(OSCSocket& socket, const OSCTimeTag* enclosing, const QByteArray& data, int depth)
{
    if (!data.isEmpty() && data.at(0) == '/') {
        if (!ProcessMethod(socket, data))
            socket.RaiseBrokenBundleEvent(data);
        return;
    }
    if (!isBundleText(data) || data.size() < 20 || depth >= kMaxBundleDepth) {
        socket.RaiseBrokenBundleEvent(data);
        return;
    }

    if (enclosing && socket.ShouldDiscardLateBundles()) {
        const OSCTimeTag now;
        const double tolerance = socket.GetLateBundleTolerance();
        const double lateness = now.TotalSeconds - enclosing->TotalSeconds;
        if (lateness > tolerance && !socket.RaiseBundleArrivedLateEvent(data, *enclosing, lateness))
            return;
    }

    const OSCTimeTag own(data.mid(8, 8));
    if (enclosing && socket.ShouldEnforceBundleTimeTagOrder()) {
        if (own.TotalSeconds < enclosing->TotalSeconds && !socket.RaiseBundleOutOfOrderEvent(data, own, *enclosing))
            return;
    }

    const qsizetype size = data.size();
    qsizetype pos = 16;
    while (pos < size) {
        // A size field cut short, a negative size or an element running past the end leaves the
        // rest of the bundle undecodable: it is reported once, with the bundle's bytes.
        if (size - pos < 4) {
            socket.RaiseBrokenBundleEvent(data);
            return;
        }
        const qint32 n = qFromBigEndian<qint32>(data.constData() + pos);
        if (n < 0 || n > size - pos - 4) {
            socket.RaiseBrokenBundleEvent(data);
            return;
        }
        const QByteArray element = data.mid(pos + 4, n);
        pos += 4 + static_cast<qsizetype>(n);
        processBundleAt(socket, &own, element, depth + 1);
    }
}

} // namespace

bool ProcessMethod(OSCSocket& socket, const QByteArray& packet)
{
    const char* data = packet.constData();
    const qsizetype size = packet.size();

    const qsizetype addressLength = terminatedLength(data, size, 0);
    if (addressLength < 0)
        return false;
    const qsizetype e = addressLength + 1 + Pad32Bit(addressLength, 1);
    if (e > size)
        return false;
    const QString address = QString::fromUtf8(data, addressLength);

    if (e == size) {
        if (socket.ShouldAcceptMissingTypeTag() || socket.RaiseIgnoredMissingTypeTagEvent(address)) {
            socket.InvokeMethod(address, {});
            return true;
        }
        return false;
    }
    if (data[e] != ',')
        return false;

    const qsizetype t = terminatedLength(data, size, e);
    if (t < 0)
        return false;
    const char* letters = data + e + 1;
    const qsizetype letterCount = t - 1;
    qsizetype p = e + t + 1 + Pad32Bit(t, 1);

    QList<OSCParameter> arguments;
    arguments.reserve(letterCount);
    for (qsizetype k = 0; k < letterCount; ++k) {
        const char letter = letters[k];
        bool nonstandard = false;
        switch (letter) {
        case 'i':
        case 'f':
        case 's':
        case 'b':
            break;
        default:
            nonstandard = true;
        }
        bool decoded = !nonstandard || socket.ShouldProcessNonstandardTypes();

        auto fixed = [&](OSCParameterType type, qsizetype width) -> bool {
            if (p + width > size)
                return false;
            arguments.append(MakeWireParameter(type, QByteArray(data + p, width)));
            p += width;
            return true;
        };
        auto text = [&](OSCParameterType type) -> bool {
            const qsizetype l = terminatedLength(data, size, p);
            if (l < 0)
                return false;
            arguments.append(MakeWireParameter(type, Align32Bit(QByteArray(data + p, l), true)));
            p += l + 1 + Pad32Bit(l, 1);
            return true;
        };

        if (decoded) {
            bool ok = true;
            switch (letter) {
            case 'i': ok = fixed(OSCParameterType::Int32, 4); break;
            case 'f': ok = fixed(OSCParameterType::Float, 4); break;
            case 's': ok = text(OSCParameterType::String); break;
            case 'b': {
                if (p + 4 > size)
                    return false;
                const qint32 n = qFromBigEndian<qint32>(data + p);
                if (n < 0 || p + 4 + n > size)
                    return false;
                arguments.append(MakeWireParameter(OSCParameterType::Blob,
                                                   QByteArray(data + p, 4 + n).append(Pad32Bit(n, 0), '\0')));
                p += 4 + n + Pad32Bit(n, 0);
                break;
            }
            case 'h': ok = fixed(OSCParameterType::Int64, 8); break;
            case 'd': ok = fixed(OSCParameterType::Double, 8); break;
            case 'S': ok = text(OSCParameterType::Symbol); break;
            case 'c': {
                if (p + 4 > size)
                    return false;
                QByteArray c(4, '\0');
                c[0] = data[p];
                arguments.append(MakeWireParameter(OSCParameterType::Character, c));
                p += 4;
                break;
            }
            case 'r': ok = fixed(OSCParameterType::Color, 4); break;
            case 'T': arguments.append(MakeBooleanParameter(true)); break;
            case 'F': arguments.append(MakeBooleanParameter(false)); break;
            case 'N': arguments.append(OSCParameter(OSCParameterType::Nil)); break;
            case 'I': arguments.append(OSCParameter(OSCParameterType::Impulse)); break;
            default: decoded = false; break;
            }
            if (!ok)
                return false;
        }
        if (!decoded) {
            // A letter this decoder does not decode is offered to the endpoint with the first
            // four bytes at its place. It takes four bytes, except the OSC types known to be
            // eight bytes wide (time tag, and 64-bit integer and double while nonstandard types
            // are off): taking four of those would shift every argument after it. With fewer
            // bytes left than it takes the message is refused.
            const qsizetype width = (letter == 't' || letter == 'h' || letter == 'd') ? 8 : 4;
            if (p + width > size)
                return false;
            const qint32 value = qFromBigEndian<qint32>(data + p);
            std::optional<OSCParameter> given =
                socket.RaiseGetNonstandardTypeEvent(address, QString(QLatin1Char(letter)), value);
            arguments.append(given ? std::move(*given) : OSCParameter(OSCParameterType::Nil));
            p += width;
        }
    }
    socket.InvokeMethod(address, arguments);
    return true;
}

void ProcessBundle(OSCSocket& socket, const OSCTimeTag* enclosing, const QByteArray& data)
{
    processBundleAt(socket, enclosing, data, 0);
}

bool DispatchReceivedPacket(OSCSocket& socket, const QByteArray& packet)
{
    if (!packet.isEmpty() && packet.at(0) == '/')
        return ProcessMethod(socket, packet);
    if (isBundleText(packet)) {
        ProcessBundle(socket, nullptr, packet);
        return true;
    }
    return false;
}

} // namespace PelkoOSC
