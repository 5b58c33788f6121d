#pragma once
// The automation panel's velocity graph: the profile of the last calculation as velocity over
// time (acceleration triangle, cruise rectangle, deceleration triangle), or, after a failed
// calculation, a sketch, a faint red wash and a message that names the fault.

#include "model/MotionProfile.h"

#include <QString>

class Graphics;

// The message the graph shows for a calculation's outcome; empty when the profile plot is drawn.
// outputEmpty is looked at only for CalculationError::None.
QString VelocityGraphMessage(CalculationError error, bool outputEmpty);

// Draws the whole graph into g (a picture of g.Width() x g.Height() pixels at backing scale s).
// Returns false when the picture is to be dropped: a profile whose total time or top velocity is
// 0 cannot be scaled, and then nothing at all goes onto the canvas.
bool DrawVelocityGraph(Graphics &g, const MotionProfile &profile, double s);
