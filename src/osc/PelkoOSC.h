#pragma once

// The OSC module: typed arguments, time tags and MIDI, messages and bundles with their packet
// encoding, decoding and dispatch, and the endpoint over TCP.
#include "OSCAlign.h"
#include "OSCContainer.h"
#include "OSCDecode.h"
#include "OSCErrors.h"
#include "OSCFraming.h"
#include "OSCMIDI.h"
#include "OSCMethodDelegate.h"
#include "OSCParameter.h"
#include "OSCSocket.h"
#include "OSCTCPSocket.h"
#include "OSCTimeTag.h"
