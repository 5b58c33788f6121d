// libFuzzer target: one received packet through the message and bundle decoders. The first
// byte sets the endpoint's policies and answers; the rest is the packet.
#include "FuzzSocket.h"
#include "osc/OSCDecode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzSocket socket(data[0]);
    // An exact-size copy, so any read past the packet's end is caught.
    const QByteArray packet(reinterpret_cast<const char *>(data + 1),
                            static_cast<qsizetype>(size - 1));
    PelkoOSC::DispatchReceivedPacket(socket, packet);
    PelkoOSC::ProcessMethod(socket, packet);
    const PelkoOSC::OSCTimeTag enclosing(QByteArray("\x83\xAA\x7E\x80\0\0\0\0", 8));
    PelkoOSC::ProcessBundle(socket, &enclosing, packet);
    return 0;
}
