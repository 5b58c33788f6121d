#pragma once

// The OSC module: typed arguments, time tags and MIDI, messages and bundles with their packet
// encoding, decoding and dispatch, and the endpoint over TCP.
#include "osc/OSCAlign.h"
#include "osc/OSCContainer.h"
#include "osc/OSCDecode.h"
#include "osc/OSCErrors.h"
#include "osc/OSCFraming.h"
#include "osc/OSCMIDI.h"
#include "osc/OSCMethodDelegate.h"
#include "osc/OSCParameter.h"
#include "osc/OSCRawData.h"
#include "osc/OSCSocket.h"
#include "osc/OSCTCPSocket.h"
#include "osc/OSCTimeTag.h"
