#pragma once

#include <QByteArray>
#include <QMetaType>

namespace PelkoOSC {

// A 4-byte OSC MIDI message: port, status and two data bytes, unchecked against MIDI's rules.
class OSCMIDI
{
public:
    OSCMIDI() = default;
    // The same as assigning the block to RawData.
    explicit OSCMIDI(const QByteArray &block) { setRawData(block); }
    OSCMIDI(quint8 portID, quint8 status, quint8 data1, quint8 data2)
        : PortID(portID), Status(status), Data1(data1), Data2(data2)
    { }

    // A new 4-byte block: PortID, Status, Data1, Data2.
    QByteArray RawData() const;
    // A block shorter than 4 bytes sets all four to 0; bytes after the fourth are ignored.
    void setRawData(const QByteArray &block);

    friend bool operator==(const OSCMIDI &, const OSCMIDI &) = default;

    quint8 PortID = 0;
    quint8 Status = 0;
    quint8 Data1 = 0;
    quint8 Data2 = 0;
};

} // namespace PelkoOSC

Q_DECLARE_METATYPE(PelkoOSC::OSCMIDI)
