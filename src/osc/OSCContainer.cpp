#include "osc/OSCContainer.h"

#include "osc/OSCErrors.h"

#include <QtEndian>

namespace PelkoOSC {

namespace {

// Appends bytes, one NUL unless they already end in one, then NULs to a multiple of 4 bytes.
void appendAligned(QByteArray &out, const char *data, qsizetype size)
{
    out.append(data, size);
    const bool terminated = size > 0 && data[size - 1] == '\0';
    const qsizetype used = size + (terminated ? 0 : 1);
    out.append((terminated ? 0 : 1) + (4 - used % 4) % 4, '\0');
}

// Appends the UTF-8 form of text: addresses are nearly always ASCII, written without a
// temporary.
void appendUtf8(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const ushort *u = text.utf16();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = u[i] < 0x80;
    if (!ascii) {
        out.append(text.toUtf8());
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char *w = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        w[i] = static_cast<char>(u[i]);
}

void appendAlignedText(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    appendUtf8(out, text);
    const qsizetype size = out.size() - start;
    const bool terminated = size > 0 && out.back() == '\0';
    const qsizetype used = size + (terminated ? 0 : 1);
    out.append((terminated ? 0 : 1) + (4 - used % 4) % 4, '\0');
}

} // namespace

QByteArray OSCContainer::OSCData() const
{
    QByteArray out;
    AppendOSCData(out, 0);
    return out;
}

void OSCContainer::AppendOSCData(QByteArray &, int) const { }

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

void OSCMethod::AppendOSCData(QByteArray &out, int) const
{
    if (Parameters.isEmpty()) {
        out.reserve(out.size() + Name.size() + 4);
        appendAlignedText(out, Name);
        return;
    }

    qsizetype dataSize = 0;
    bool customTags = false;
    for (const OSCParameter &p : Parameters) {
        if (p.RawData)
            dataSize += p.RawData->size();
        customTags = customTags || p.tagLetter() == 0;
    }
    out.reserve(out.size() + Name.size() + 4 + Parameters.size() + 5 + dataSize + 3);
    appendAlignedText(out, Name);

    if (!customTags) {
        // The usual road: one letter per argument, written straight into the packet.
        const qsizetype tagStart = out.size();
        out.append(',');
        for (const OSCParameter &p : Parameters)
            out.append(p.tagLetter());
        const qsizetype tagLen = out.size() - tagStart;
        out.append(1 + (4 - (tagLen + 1) % 4) % 4, '\0');
    } else {
        QByteArray tags(",");
        for (const OSCParameter &p : Parameters) {
            const char letter = p.tagLetter();
            if (letter)
                tags.append(letter);
            else
                tags.append(p.InternalCustomType.toUtf8());
        }
        appendAligned(out, tags.constData(), tags.size());
    }

    const qsizetype argStart = out.size();
    for (const OSCParameter &p : Parameters) {
        if (p.RawData)
            out.append(*p.RawData);
    }
    out.append((4 - (out.size() - argStart) % 4) % 4, '\0');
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
    out.append("#bundle", 8); // the text and its NUL
    out.append(TimeTag ? TimeTag->BundleValue() : OSCTimeTag().BundleValue());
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

} // namespace PelkoOSC
