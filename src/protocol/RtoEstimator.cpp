/*
 * Turns round-trip samples into a retransmission time-out that is kept between kFloorMs and
 * kCeilingMs; backOff doubles the current time-out, and the next sample replaces it.
 */
#include "RtoEstimator.h"

#include <algorithm>
#include <cmath>

RtoEstimator::RtoEstimator(double initialMs)
    : m_rto(bounded(initialMs))
{
}

double RtoEstimator::bounded(double ms) { return std::clamp(ms, kFloorMs, kCeilingMs); }

void RtoEstimator::sample(double rttMs)
{
    rttMs = std::max(0.0, rttMs);
    if (!m_measured) {
        m_srtt = rttMs;
        // For a first sample of 100 ms: smoothed 100, variance 50, time-out 100 + 4 x 50 = 300 ms.
        m_rttvar = rttMs / 2;
        m_measured = true;
    } else {
        m_rttvar = 0.75 * m_rttvar + 0.25 * std::abs(m_srtt - rttMs);
        m_srtt = 0.875 * m_srtt + 0.125 * rttMs;
    }
    m_rto = bounded(m_srtt + 4 * m_rttvar);
}

void RtoEstimator::backOff() { m_rto = bounded(2 * m_rto); }
