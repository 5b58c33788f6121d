#pragma once

#include "osc/OSCSocket.h"
#include "osc/OSCTimeTag.h"

#include <QByteArray>

namespace PelkoOSC {

// Bundles nested deeper than this inside one received packet are reported as broken, so a
// hostile packet cannot exhaust the stack.
inline constexpr int kMaxBundleDepth = 32;

// Decodes one received message (its first byte is "/") and hands address and arguments to the
// endpoint's InvokeMethod. False when the packet is not a well-formed message, or carries no
// type-tag string and the endpoint refuses that; nothing is handed on then. Nothing is read
// outside the packet. Exceptions from the endpoint's handlers pass through.
bool ProcessMethod(OSCSocket &socket, const QByteArray &packet);

// Decodes one received bundle or bundle element and everything nested in it, dispatching each
// message as it is reached. enclosing is the tag of the bundle that holds data, or null for a
// packet received at top level. What cannot be decoded is reported through
// RaiseBrokenBundleEvent with exactly its own bytes.
void ProcessBundle(OSCSocket &socket, const OSCTimeTag *enclosing, const QByteArray &data);

// Hands one complete received packet to the decoder it belongs to. Returns false when it is
// neither a message the decoder accepts nor a bundle: the caller reports it as a non-OSC packet.
bool DispatchReceivedPacket(OSCSocket &socket, const QByteArray &packet);
// The same over bytes that stay valid for the call.
bool DispatchReceivedPacket(OSCSocket &socket, const char *data, qsizetype size);

} // namespace PelkoOSC
