#include "osc/OSCContainer.h"

#include "osc/OSCAlign.h"
#include "osc/OSCErrors.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace PelkoOSC {

namespace {

bool isAscii(QStringView text)
{
    const char16_t *u = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        if (u[i] >= 0x80)
            return false;
    return true;
}

// The length of a string field holding n bytes: one NUL unless they already end in one, then
// NULs to a multiple of 4.
qsizetype fieldLength(qsizetype n, bool endsInNul)
{
    const qsizetype used = n + (endsInNul ? 0 : 1);
    return used + Pad32Bit(used, 0);
}

// Writes the string field of bytes at w and returns the end of the field.
char *writeField(char *w, const char *bytes, qsizetype n)
{
    const qsizetype field = fieldLength(n, n > 0 && bytes[n - 1] == '\0');
    if (n > 0)
        std::memcpy(w, bytes, static_cast<size_t>(n));
    std::memset(w + n, 0, static_cast<size_t>(field - n));
    return w + field;
}

} // namespace

QByteArray OSCContainer::OSCData() const
{
    QByteArray out;
    out.reserve(std::max<qsizetype>(encodedSizeBound(), 0));
    AppendOSCData(out, 0);
    return out;
}

void OSCContainer::AppendOSCData(QByteArray &, int) const { }

qsizetype OSCContainer::encodedSizeBound(int) const
{
    return 0;
}

OSCMethod::OSCMethod(const QString &name, const QList<OSCParameter> &parameters)
    : Name(name), Parameters(parameters)
{ }

void OSCMethod::AddParameter(const OSCParameter &parameter)
{
    Parameters.append(parameter);
}

void OSCMethod::AddParameter(OSCParameterType type, const QVariant &value)
{
    Parameters.append(OSCParameter(type, value));
}

qsizetype OSCMethod::encodedSizeBound(int) const
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8; a custom tag the same per unit.
    qsizetype size = isAscii(Name)
        ? fieldLength(Name.size(), !Name.isEmpty() && Name.back() == QChar(0))
        : 3 * Name.size() + 4;
    if (Parameters.isEmpty())
        return size;
    qsizetype tags = 1; // the comma
    bool customTags = false;
    qsizetype dataSize = 0;
    for (const OSCParameter &p : Parameters) {
        const bool custom = p.tagLetter() == 0;
        customTags = customTags || custom;
        tags += custom ? 3 * p.InternalCustomType.size() : 1;
        dataSize += p.RawData.view().size();
    }
    return size + (customTags ? tags + 4 : fieldLength(tags, false)) + dataSize
        + Pad32Bit(dataSize, 0);
}

void OSCMethod::AppendOSCData(QByteArray &out, int) const
{
    // Addresses are nearly always ASCII: written straight from the text, without a temporary.
    const bool asciiName = isAscii(Name);
    const QByteArray utf8Name = asciiName ? QByteArray() : Name.toUtf8();
    const qsizetype nameBytes = asciiName ? Name.size() : utf8Name.size();
    const bool nameEndsInNul =
        nameBytes > 0 && (asciiName ? Name.back() == QChar(0) : utf8Name.back() == '\0');
    const qsizetype nameField = fieldLength(nameBytes, nameEndsInNul);

    // The type tags: one letter per argument, unless a custom argument brings its own text.
    bool customTags = false;
    qsizetype dataSize = 0;
    for (const OSCParameter &p : Parameters) {
        customTags = customTags || p.tagLetter() == 0;
        dataSize += p.RawData.view().size();
    }
    QByteArray tags;
    if (customTags) {
        tags = ",";
        for (const OSCParameter &p : Parameters) {
            const char letter = p.tagLetter();
            if (letter)
                tags.append(letter);
            else
                tags.append(p.InternalCustomType.toUtf8());
        }
    }
    const qsizetype tagBytes = customTags ? tags.size() : 1 + Parameters.size();
    const qsizetype tagField =
        Parameters.isEmpty() ? 0 : fieldLength(tagBytes, customTags && tags.back() == '\0');
    const qsizetype dataField = Parameters.isEmpty() ? 0 : dataSize + Pad32Bit(dataSize, 0);

    // Everything is laid out in place, in the room taken once.
    const qsizetype at = out.size();
    out.resize(at + nameField + tagField + dataField);
    char *w = out.data() + at;
    if (asciiName) {
        const char16_t *u = QStringView(Name).utf16();
        for (qsizetype i = 0; i < nameBytes; ++i)
            w[i] = static_cast<char>(u[i]);
        std::memset(w + nameBytes, 0, static_cast<size_t>(nameField - nameBytes));
        w += nameField;
    } else {
        w = writeField(w, utf8Name.constData(), nameBytes);
    }
    if (Parameters.isEmpty())
        return; // a message without arguments is its address field alone

    if (customTags) {
        w = writeField(w, tags.constData(), tags.size());
    } else {
        char *t = w;
        *t++ = ',';
        for (const OSCParameter &p : Parameters)
            *t++ = p.tagLetter();
        std::memset(t, 0, static_cast<size_t>(tagField - tagBytes));
        w += tagField;
    }
    for (const OSCParameter &p : Parameters) {
        const QByteArrayView raw = p.RawData.view();
        if (!raw.isEmpty()) {
            std::memcpy(w, raw.data(), static_cast<size_t>(raw.size()));
            w += raw.size();
        }
    }
    std::memset(w, 0, static_cast<size_t>(Pad32Bit(dataSize, 0)));
}

void OSCBundle::AddMethod(const QString &name, const QList<OSCParameter> &parameters)
{
    Contents.append(std::make_shared<OSCMethod>(name, parameters));
}

void OSCBundle::AddBundle(const QList<OSCContainerPtr> &contents)
{
    Contents.append(std::make_shared<OSCBundle>(contents));
}

void OSCBundle::Add(const OSCContainerPtr &container)
{
    Contents.append(container);
}

void OSCBundle::Add(const QList<OSCContainerPtr> &containers)
{
    Contents.append(containers);
}

void OSCBundle::AppendOSCData(QByteArray &out, int depth) const
{
    if (depth >= kMaxDepth)
        throw OSCEncodeError("bundles are nested too deeply");
    const qsizetype at = out.size();
    out.resize(at + 16);
    std::memcpy(out.data() + at, "#bundle", 8); // the text and its NUL
    (TimeTag ? *TimeTag : OSCTimeTag()).writeBundleValue(out.data() + at + 8);
    for (const OSCContainerPtr &element : Contents) {
        if (!element)
            throw NilObjectException("a bundle holds an absent element");
        const qsizetype sizeAt = out.size();
        out.append(4, '\0');
        element->AppendOSCData(out, depth + 1);
        const auto n = static_cast<quint32>(out.size() - sizeAt - 4);
        qToBigEndian(n, out.data() + sizeAt);
    }
}

qsizetype OSCBundle::encodedSizeBound(int depth) const
{
    // Past the nesting limit encoding fails anyway: the count stops at once (-1), so a bundle
    // that holds itself is not walked again for every sibling.
    if (depth >= kMaxDepth)
        return -1;
    qsizetype size = 16;
    for (const OSCContainerPtr &element : Contents) {
        const qsizetype n = element ? element->encodedSizeBound(depth + 1) : 0;
        if (n < 0)
            return -1;
        size += 4 + n;
    }
    return size;
}

} // namespace PelkoOSC
