#pragma once
// The sampling to output levels as it stood before its rewrite; see ReferenceSampling.cpp.

#include "model/Point.h"

#include <QList>
#include <QtGlobal>

class cCurve;

QList<Point> ReferenceRawCurveData(const cCurve &curve, qint64 resolution, qint64 oversampling);
