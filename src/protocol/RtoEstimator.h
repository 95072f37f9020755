#pragma once

// Retransmission time-out from measured round trips: the smoothed round-trip
// time and its variance (gains 1/8 and 1/4), time-out = smoothed + 4 x variance,
// doubled on every time-out until a fresh measurement, kept within a floor and
// a ceiling. Only answers to requests sent once are measured, since an answer
// to a repeated request cannot tell which transmission it answers.
class RtoEstimator {
public:
    static constexpr double kFloorMs = 5;
    static constexpr double kCeilingMs = 2000;

    explicit RtoEstimator(double initialMs);

    void sample(double rttMs);
    void backOff();
    double timeoutMs() const { return m_rto; }
    double smoothedMs() const { return m_srtt; }
    bool measured() const { return m_measured; }

private:
    static double bounded(double ms);

    double m_srtt = 0;
    double m_rttvar = 0;
    double m_rto;
    bool m_measured = false;
};
