/*
 * Converts an OSCMIDI to and from its 4-byte wire block, one byte per field, in the order PortID,
 * Status, Data1, Data2.
 */
#include "osc/OSCMIDI.h"

namespace PelkoOSC {

QByteArray OSCMIDI::RawData() const
{
    QByteArray out(4, '\0');
    out[0] = static_cast<char>(PortID);
    out[1] = static_cast<char>(Status);
    out[2] = static_cast<char>(Data1);
    out[3] = static_cast<char>(Data2);
    return out;
}

void OSCMIDI::setRawData(const QByteArray &block)
{
    // A short block sets every field to zero rather than leaving old values in place.
    if (block.size() < 4) {
        PortID = Status = Data1 = Data2 = 0;
        return;
    }
    const auto *b = reinterpret_cast<const quint8 *>(block.constData());
    PortID = b[0];
    Status = b[1];
    Data1 = b[2];
    Data2 = b[3];
}

} // namespace PelkoOSC
