#pragma once
// The raw samples behind cCurve::GetRawCurveData for the Bezier kinds, before any is rounded, kept
// or dropped: one (x, y) per t = i / n, i = 0..n, n = resolution * oversampling, in level units,
// computed by the same code as the sampling. This lets a check hold every sample against the
// public evaluators. Empty when n is below 0 or above cCurve::MaxSampleSteps; n + 1 times (0, 0)
// for a kind without an evaluator.

#include <QList>
#include <QPointF>
#include <QtGlobal>

class cCurve;

QList<QPointF> BezierSamples(const cCurve &c, qint64 resolution, qint64 oversampling);
