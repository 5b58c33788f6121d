#pragma once
// The Bernstein weights of the Bezier evaluators, each formed in exactly this order of
// operations. The evaluators (cCurve::Generate...Curve) and the sampling (Sampling.cpp) both form
// their weights here, so that a sample is bit for bit what the evaluator gives at its t. The
// quartic and quintic weights take their powers from std::pow, as the evaluators must; the
// sampling keeps them in a table per step count.
//
// Internal to the model library.

#include <cmath>

namespace BezierWeights {

struct QuarticPowers
{
    double u2, u3, u4, t2, t3, t4;
};

struct QuinticPowers
{
    double u1, u2, u3, u4, u5, t1, t2, t3, t4, t5;
};

inline QuarticPowers quarticPowers(double t, double u)
{
    return {std::pow(u, 2.0), std::pow(u, 3.0), std::pow(u, 4.0),
            std::pow(t, 2.0), std::pow(t, 3.0), std::pow(t, 4.0)};
}

inline QuinticPowers quinticPowers(double t, double u)
{
    return {std::pow(u, 1.0), std::pow(u, 2.0), std::pow(u, 3.0), std::pow(u, 4.0),
            std::pow(u, 5.0), std::pow(t, 1.0), std::pow(t, 2.0), std::pow(t, 3.0),
            std::pow(t, 4.0), std::pow(t, 5.0)};
}

inline void quadratic(double t, double u, double w[3])
{
    w[0] = u * u;
    w[1] = (u + u) * t;
    w[2] = t * t;
}

inline void cubic(double t, double u, double w[4])
{
    w[0] = (u * u) * u;
    w[1] = (u * (3 * u)) * t;
    w[2] = ((3 * u) * t) * t;
    w[3] = (t * t) * t;
}

inline void quartic(double t, double u, const QuarticPowers &p, double w[5])
{
    w[0] = p.u4;
    w[1] = (p.u3 * 4) * t;
    w[2] = p.t2 * (p.u2 * 6);
    w[3] = p.t3 * (u * 4);
    w[4] = p.t4;
}

inline void quintic(const QuinticPowers &p, double w[6])
{
    w[0] = p.u5;
    w[1] = p.t1 * (p.u4 * 5);
    w[2] = p.t2 * (p.u3 * 10);
    w[3] = p.t3 * (p.u2 * 10);
    w[4] = p.t4 * (p.u1 * 5);
    w[5] = p.t5;
}

// The weights of the given degree (2..5) at t, u = 1 - t, as the evaluator of that degree forms
// them.
inline void weights(int degree, double t, double u, double *w)
{
    switch (degree) {
    case 2:
        quadratic(t, u, w);
        break;
    case 3:
        cubic(t, u, w);
        break;
    case 4:
        quartic(t, u, quarticPowers(t, u), w);
        break;
    default:
        quintic(quinticPowers(t, u), w);
        break;
    }
}

// The point: terms added one at a time from the start point to the end point.
inline double combine(const double *w, const double *p, int count)
{
    double s = w[0] * p[0];
    for (int i = 1; i < count; ++i)
        s = s + w[i] * p[i];
    return s;
}

} // namespace BezierWeights
