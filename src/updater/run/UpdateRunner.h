#pragma once

#include "protocol/HostLink.h"
#include "protocol/Payloads.h"
#include "updater/job/TransferJob.h"
#include "updater/run/RunObserver.h"

#include <atomic>
#include <functional>
#include <optional>

// Carries out a checked job against the device, operation after operation,
// and stops at the first failure. Blocking.
class UpdateRunner {
public:
    // `cancel`, when given, may be set from any thread; the run then ends as failed.
    UpdateRunner(const TransferJob& job, HostLink::Options options, RunObserver& observer,
                 const std::atomic<bool>* cancel = nullptr);

    // True only when every operation, read-back included, succeeded.
    bool run();
    QString error() const { return m_error; }
    int datagramsSent() const { return m_link.sent(); }
    int datagramsRetransmitted() const { return m_link.retransmissions(); }
    // HELLO tries per boot port before the application is asked to start the boot loader.
    static constexpr int kProbeRounds = 2;
    // Transmissions of HELLO and ENTER_BOOT to the application port: a device
    // already in boot mode, or one that switches before it answers, stays
    // silent there, and the boot ports decide.
    static constexpr int kApplicationTries = 10;
    // Highest protocol version this updater speaks.
    static constexpr uint8_t kProtocolVersion = 2;

private:
    struct Target {
        QHostAddress address;
        quint16 port = 0;
    };
    // Chunks answered so far of one operation, writes and reads together.
    struct Progress {
        int operation = 0;
        int done = 0;
        int total = 0;
    };
    // A file written and not yet read back: it is compared once every file
    // of the session is written, so that one written over it shows.
    struct Written {
        int operation = 0;
        Target boot;
        uint32_t start = 0;
        QByteArray data;
        Progress progress;
    };
    bool runOperation(int index, const TransferOperation& op);
    // Reads back every file written since the last check, then reports them finished.
    bool verifyWritten();
    bool jumpToApplication();
    bool writeImage(const Target& boot, uint32_t start, const QByteArray& data, Progress& progress);
    // Every byte read must equal the one written; the first difference fails.
    bool readBack(const Target& boot, uint32_t start, const QByteArray& data, Progress& progress);
    std::optional<quint16> enterBoot(const QHostAddress& address, const TransferOperation& op);
    std::optional<quint16> probeBoot(const QHostAddress& address, const TransferOperation& op, int rounds,
                                     bool stopOnApplication);
    bool call(const Target& to, MsgType type, const QByteArray& payload, const QString& what, Message* reply = nullptr);
    // Writes or reads of one operation, several in flight when the device takes it.
    bool callAll(const Target& to, MsgType type, int count, const HostLink::PayloadSource& payloadOf,
                 const std::function<QString(int)>& what, const HostLink::AnswerHandler& onAnswer);
    QString noAnswer(const Target& to, const QString& what, HostLink::Failure why, int transmissions) const;
    bool fail(const QString& text);

    const TransferJob& m_job;
    RunObserver& m_observer;
    HostLink m_link;
    std::atomic<bool> m_noCancel = false;
    const std::atomic<bool>* m_cancel;
    QString m_error;
    int m_chunk = 1024;
    int m_window = 1;             // requests in flight agreed with the boot loader
    std::optional<Target> m_boot; // where the boot loader answered last
    QList<Written> m_written;
    int m_verifying = -1; // the operation being read back
};
