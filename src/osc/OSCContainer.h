#pragma once

#include "osc/OSCParameter.h"
#include "osc/OSCTimeTag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace PelkoOSC {

// What the module sends: one message or one bundle, and its packet bytes.
class OSCContainer
{
public:
    virtual ~OSCContainer() = default;

    // The packet, computed anew on every call. A container that is neither a message nor a
    // bundle encodes as nothing.
    QByteArray OSCData() const;
    // The packet's length in bytes.
    qint64 Size() const { return OSCData().size(); }

    // Appends this container's packet to out; depth counts the bundles around it.
    virtual void AppendOSCData(QByteArray &out, int depth = 0) const;
    // At least the packet's length in bytes, cheap to compute, so a frame can take its room in
    // one allocation: exact unless an address holds non-ASCII text. -1 when the container is
    // nested too deeply to encode.
    virtual qsizetype encodedSizeBound(int depth = 0) const;
};

using OSCContainerPtr = std::shared_ptr<OSCContainer>;

// One OSC message: an address (or address pattern) and its arguments in order.
class OSCMethod : public OSCContainer
{
public:
    explicit OSCMethod(const QString &name, const QList<OSCParameter> &parameters = {});

    void AddParameter(const OSCParameter &parameter);
    void AddParameter(OSCParameterType type, const QVariant &value);

    // The padded address; then, when there are arguments, the padded type-tag string and the
    // arguments' bytes. A message without arguments is its address field alone.
    void AppendOSCData(QByteArray &out, int depth = 0) const override;
    qsizetype encodedSizeBound(int depth = 0) const override;

    QString Name;
    QList<OSCParameter> Parameters;
};

// One OSC bundle: a time tag and its elements, messages and bundles in any mix.
class OSCBundle : public OSCContainer
{
public:
    // Bundles nested deeper than this are refused when encoding (a bundle may hold itself).
    static constexpr int kMaxDepth = 64;

    OSCBundle() = default;
    explicit OSCBundle(const QList<OSCContainerPtr> &contents) : Contents(contents) { }

    void AddMethod(const QString &name, const QList<OSCParameter> &parameters = {});
    void AddBundle(const QList<OSCContainerPtr> &contents);
    void Add(const OSCContainerPtr &container);
    void Add(const QList<OSCContainerPtr> &containers);

    // "#bundle", NUL, the time tag (the moment of encoding when none is set), then each element
    // as its unsigned 32-bit big-endian size and its bytes. An absent element throws
    // NilObjectException, nesting beyond kMaxDepth OSCEncodeError.
    void AppendOSCData(QByteArray &out, int depth = 0) const override;
    qsizetype encodedSizeBound(int depth = 0) const override;

    QList<OSCContainerPtr> Contents;
    std::optional<OSCTimeTag> TimeTag;
};

} // namespace PelkoOSC
