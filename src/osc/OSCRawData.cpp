#include "osc/OSCRawData.h"

#include <cstring>

namespace PelkoOSC {

QByteArray OSCRawData::value() const
{
    if (m_size == kHeap)
        return m_heap;
    return m_size > 0 ? QByteArray(m_inline, m_size) : QByteArray();
}

void OSCRawData::assign(const QByteArray &bytes)
{
    if (bytes.size() <= kInline) {
        assign(bytes.constData(), bytes.size());
        return;
    }
    if (m_size == kHeap) {
        m_heap = bytes;
        return;
    }
    new (&m_heap) QByteArray(bytes);
    m_size = kHeap;
}

void OSCRawData::assign(const char *data, qsizetype size)
{
    // The bytes may lie in this object's own storage: copy them out before it changes.
    if (size > kInline) {
        assign(QByteArray(data, size));
        return;
    }
    char bytes[kInline];
    if (size > 0)
        std::memcpy(bytes, data, static_cast<size_t>(size));
    char *to = allocate(size);
    if (size > 0)
        std::memcpy(to, bytes, static_cast<size_t>(size));
}

char *OSCRawData::allocate(qsizetype size)
{
    if (size <= kInline) {
        reset();
        m_size = static_cast<qint32>(size);
        return m_inline;
    }
    // A fresh block: the old one may be shared with a copy elsewhere.
    QByteArray block(size, Qt::Uninitialized);
    if (m_size == kHeap) {
        m_heap = std::move(block);
    } else {
        new (&m_heap) QByteArray(std::move(block));
        m_size = kHeap;
    }
    return m_heap.data();
}

} // namespace PelkoOSC
