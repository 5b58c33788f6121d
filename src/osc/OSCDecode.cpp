#include "osc/OSCDecode.h"

#include "osc/OSCAlign.h"

#include <QtEndian>
#include <cstring>

namespace PelkoOSC {

// Makes the decoder's arguments in place at the end of the list; the decoder then lays the
// received bytes straight into them.
struct WireArgument
{
    static OSCParameter &add(QList<OSCParameter> &list, OSCParameterType type)
    {
        OSCParameter &p = list.emplaceBack();
        p.InternalType = type;
        return p;
    }
    static void addBoolean(QList<OSCParameter> &list, bool value)
    {
        add(list, OSCParameterType::Boolean).InternalBoolean = value;
    }
};

namespace {

// The length of the zero-terminated run at pos, or -1 when its zero byte is not in the packet.
qsizetype terminatedLength(const char *data, qsizetype size, qsizetype pos)
{
    if (pos >= size)
        return -1;
    const void *nul = std::memchr(data + pos, 0, static_cast<size_t>(size - pos));
    return nul ? static_cast<const char *>(nul) - (data + pos) : -1;
}

bool isBundleText(const char *data, qsizetype size)
{
    // The bytes before the first NUL must be exactly "#bundle": byte 7 is that NUL, or, with no
    // NUL at all, the data is the seven bytes alone.
    if (size >= 8)
        return std::memcmp(data, "#bundle", 8) == 0;
    return size == 7 && std::memcmp(data, "#bundle", 7) == 0;
}

bool processMethod(OSCSocket &socket, const char *data, qsizetype size);

// Decodes the bytes in place; copies are made only for what is handed to an event.
void processBundleAt(OSCSocket &socket, const OSCTimeTag *enclosing, const char *data,
                     qsizetype size, int depth)
{
    auto broken = [&] { socket.RaiseBrokenBundleEvent(QByteArray(data, size)); };
    if (size > 0 && data[0] == '/') {
        if (!processMethod(socket, data, size))
            broken();
        return;
    }
    if (!isBundleText(data, size) || size < 20 || depth >= kMaxBundleDepth) {
        broken();
        return;
    }

    if (enclosing && socket.ShouldDiscardLateBundles()) {
        const OSCTimeTag now;
        const double tolerance = socket.GetLateBundleTolerance();
        const double lateness = now.TotalSeconds - enclosing->TotalSeconds;
        if (lateness > tolerance
            && !socket.RaiseBundleArrivedLateEvent(QByteArray(data, size), *enclosing, lateness))
            return;
    }

    const OSCTimeTag own(QByteArray(data + 8, 8));
    if (enclosing && socket.ShouldEnforceBundleTimeTagOrder()) {
        if (own.TotalSeconds < enclosing->TotalSeconds
            && !socket.RaiseBundleOutOfOrderEvent(QByteArray(data, size), own, *enclosing))
            return;
    }

    qsizetype pos = 16;
    while (pos < size) {
        // A size field cut short, a negative size or an element running past the end leaves the
        // rest of the bundle undecodable: it is reported once, with the bundle's bytes.
        if (size - pos < 4) {
            broken();
            return;
        }
        const qint32 n = qFromBigEndian<qint32>(data + pos);
        if (n < 0 || n > size - pos - 4) {
            broken();
            return;
        }
        const char *element = data + pos + 4;
        pos += 4 + static_cast<qsizetype>(n);
        processBundleAt(socket, &own, element, n, depth + 1);
    }
}

// The text of an address: ASCII, the usual case, is converted at its exact size.
QString addressText(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return QString::fromUtf8(data, size);
    return QString::fromLatin1(data, size);
}

// Lays a string field into an argument: the bytes, one NUL, NULs to a multiple of 4. Padding
// that arrived holding other bytes is written as zeros.
void storeStringField(OSCRawData &raw, const char *bytes, qsizetype length)
{
    const qsizetype field = length + 1 + Pad32Bit(length, 1);
    char *w = raw.allocate(field);
    std::memcpy(w, bytes, static_cast<size_t>(length));
    std::memset(w + length, 0, static_cast<size_t>(field - length));
}

bool processMethod(OSCSocket &socket, const char *data, qsizetype size)
{
    const qsizetype addressLength = terminatedLength(data, size, 0);
    if (addressLength < 0)
        return false;
    const qsizetype e = addressLength + 1 + Pad32Bit(addressLength, 1);
    if (e > size)
        return false;
    const QString address = addressText(data, addressLength);

    if (e == size) {
        if (socket.ShouldAcceptMissingTypeTag()
            || socket.RaiseIgnoredMissingTypeTagEvent(address)) {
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
    const char *letters = data + e + 1;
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
            std::memcpy(WireArgument::add(arguments, type).RawData.allocate(width), data + p,
                        static_cast<size_t>(width));
            p += width;
            return true;
        };
        auto text = [&](OSCParameterType type) -> bool {
            const qsizetype l = terminatedLength(data, size, p);
            if (l < 0)
                return false;
            storeStringField(WireArgument::add(arguments, type).RawData, data + p, l);
            p += l + 1 + Pad32Bit(l, 1);
            return true;
        };

        if (decoded) {
            bool ok = true;
            switch (letter) {
            case 'i':
                ok = fixed(OSCParameterType::Int32, 4);
                break;
            case 'f':
                ok = fixed(OSCParameterType::Float, 4);
                break;
            case 's':
                ok = text(OSCParameterType::String);
                break;
            case 'b': {
                if (p + 4 > size)
                    return false;
                const qint32 n = qFromBigEndian<qint32>(data + p);
                if (n < 0 || p + 4 + n > size)
                    return false;
                const qsizetype field = 4 + n + Pad32Bit(n, 0);
                char *w =
                    WireArgument::add(arguments, OSCParameterType::Blob).RawData.allocate(field);
                std::memcpy(w, data + p, static_cast<size_t>(4 + n));
                std::memset(w + 4 + n, 0, static_cast<size_t>(field - 4 - n));
                p += field;
                break;
            }
            case 'h':
                ok = fixed(OSCParameterType::Int64, 8);
                break;
            case 'd':
                ok = fixed(OSCParameterType::Double, 8);
                break;
            case 'S':
                ok = text(OSCParameterType::Symbol);
                break;
            case 'c': {
                if (p + 4 > size)
                    return false;
                char *w =
                    WireArgument::add(arguments, OSCParameterType::Character).RawData.allocate(4);
                std::memset(w, 0, 4);
                w[0] = data[p];
                p += 4;
                break;
            }
            case 'r':
                ok = fixed(OSCParameterType::Color, 4);
                break;
            case 'T':
            case 'F':
                WireArgument::addBoolean(arguments, letter == 'T');
                break;
            case 'N':
                WireArgument::add(arguments, OSCParameterType::Nil);
                break;
            case 'I':
                WireArgument::add(arguments, OSCParameterType::Impulse);
                break;
            default:
                decoded = false;
                break;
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
            if (given)
                arguments.append(std::move(*given));
            else
                WireArgument::add(arguments, OSCParameterType::Nil);
            p += width;
        }
    }
    socket.InvokeMethod(address, arguments);
    return true;
}

} // namespace

bool ProcessMethod(OSCSocket &socket, const QByteArray &packet)
{
    return processMethod(socket, packet.constData(), packet.size());
}

void ProcessBundle(OSCSocket &socket, const OSCTimeTag *enclosing, const QByteArray &data)
{
    processBundleAt(socket, enclosing, data.constData(), data.size(), 0);
}

bool DispatchReceivedPacket(OSCSocket &socket, const char *data, qsizetype size)
{
    if (size > 0 && data[0] == '/')
        return processMethod(socket, data, size);
    if (isBundleText(data, size)) {
        processBundleAt(socket, nullptr, data, size, 0);
        return true;
    }
    return false;
}

bool DispatchReceivedPacket(OSCSocket &socket, const QByteArray &packet)
{
    return DispatchReceivedPacket(socket, packet.constData(), packet.size());
}

} // namespace PelkoOSC
