#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <new>
#include <optional>

namespace PelkoOSC {

// The data bytes of one OSC argument, or none. It reads like a std::optional<QByteArray>
// (has_value, a test for presence, *, ->, assignment from a QByteArray, reset), but a block of up
// to kInline bytes - every number, time tag, colour, MIDI message and character, and short
// strings - is held inside the object, so making, copying and destroying such an argument
// touches no heap. Longer blocks are one shared QByteArray. view() reads the bytes in place;
// * and -> hand out a QByteArray.
class OSCRawData
{
public:
    static constexpr qsizetype kInline = 24;

    OSCRawData() noexcept { }
    OSCRawData(std::nullopt_t) noexcept { }
    OSCRawData(const QByteArray &bytes) { assign(bytes); }
    OSCRawData(const std::optional<QByteArray> &bytes)
    {
        if (bytes)
            assign(*bytes);
    }
    OSCRawData(const OSCRawData &other) { copyFrom(other); }
    OSCRawData(OSCRawData &&other) noexcept { moveFrom(other); }
    OSCRawData &operator=(const OSCRawData &other)
    {
        if (this != &other) {
            reset();
            copyFrom(other);
        }
        return *this;
    }
    OSCRawData &operator=(OSCRawData &&other) noexcept
    {
        if (this != &other) {
            reset();
            moveFrom(other);
        }
        return *this;
    }
    ~OSCRawData() { reset(); }

    bool has_value() const { return m_size != kAbsent; }
    explicit operator bool() const { return has_value(); }
    void reset() noexcept
    {
        if (m_size == kHeap)
            m_heap.~QByteArray();
        m_size = kAbsent;
    }

    // The bytes where they are; empty when absent. Valid until the next change.
    QByteArrayView view() const
    {
        if (m_size == kHeap)
            return QByteArrayView(m_heap);
        return m_size > 0 ? QByteArrayView(m_inline, m_size) : QByteArrayView();
    }
    // The bytes as a QByteArray: an empty one when absent.
    QByteArray value() const;
    QByteArray operator*() const { return value(); }
    struct Arrow
    {
        QByteArray bytes;
        const QByteArray *operator->() const { return &bytes; }
    };
    Arrow operator->() const { return {value()}; }
    std::optional<QByteArray> toOptional() const
    {
        return has_value() ? std::optional<QByteArray>(value()) : std::nullopt;
    }

    // Present with exactly these bytes; a long QByteArray is shared, not copied.
    void assign(const QByteArray &bytes);
    void assign(const char *data, qsizetype size);
    // Present with size bytes for the caller to fill; returns where they start.
    char *allocate(qsizetype size);

    friend bool operator==(const OSCRawData &a, const OSCRawData &b)
    {
        return a.has_value() == b.has_value() && a.view() == b.view();
    }
    friend bool operator==(const OSCRawData &a, const std::optional<QByteArray> &b)
    {
        return a.has_value() == b.has_value() && (!b || a.view() == QByteArrayView(*b));
    }
    friend bool operator==(const OSCRawData &a, const QByteArray &b)
    {
        return a.has_value() && a.view() == QByteArrayView(b);
    }

private:
    static constexpr qint32 kAbsent = -1;
    static constexpr qint32 kHeap = -2;

    void copyFrom(const OSCRawData &other)
    {
        if (other.m_size == kHeap)
            new (&m_heap) QByteArray(other.m_heap);
        else if (other.m_size > 0)
            std::memcpy(m_inline, other.m_inline, static_cast<size_t>(other.m_size));
        m_size = other.m_size;
    }
    void moveFrom(OSCRawData &other) noexcept
    {
        if (other.m_size == kHeap) {
            new (&m_heap) QByteArray(std::move(other.m_heap));
            other.m_heap.~QByteArray();
        } else if (other.m_size > 0) {
            std::memcpy(m_inline, other.m_inline, static_cast<size_t>(other.m_size));
        }
        m_size = other.m_size;
        other.m_size = kAbsent;
    }

    union {
        char m_inline[kInline];
        QByteArray m_heap;
    };
    qint32 m_size = kAbsent; // kAbsent, kHeap, or the number of bytes held inline
};

} // namespace PelkoOSC
