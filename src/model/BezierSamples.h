#pragma once
// The raw samples behind cCurve::GetRawCurveData for the Bezier kinds, before any is kept or
// dropped: one (x, y) per t = i / n, i = 0..n, n = resolution * oversampling, in level units.
// The sampling takes its powers of t from a table kept per n; this lets a check hold every
// sample against the public evaluators. Empty when n is below 0.

#include <QList>
#include <QPointF>
#include <QtGlobal>

class cCurve;

QList<QPointF> BezierSamples(const cCurve &c, qint64 resolution, qint64 oversampling);
