#pragma once

#include "core/app/StartProgram.h"
#include "core/common/Status.h"
#include "ui/common/Translatable.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <memory>

struct UpdateAttempt;
class EchoClient;
class WaitClock;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QThread;
class TitlePanel;

// Step 4: the device address and what to update; checks that the device answers,
// writes the job file and runs the external updater.
class TFBoot : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit TFBoot(QWidget* parent = nullptr);
    ~TFBoot() override;

    // 1: update over Ethernet, the only kind this product offers.
    int Form_Type = 1;
    // Outcome of the latest echo request: 0 none yet, 1 a reply, 2 no reply.
    int ping_res = 0;

    void Set_Lang() override;
    // True when the device at the typed address answered.
    bool Send_Ping();
    void PingReply(int bytesReceived);
    Status Compile_XML_Parameter_New_Boot();
    // Starts the update aside and returns at once; Cancel (or closing) stops
    // it, and its end is shown in the dialog until the dialog is closed.
    void Btn_UpdateClick();
    bool updateRunning() const { return m_worker != nullptr; }
    // Cancel, Esc and the window's close button: during an update they stop
    // it and the dialog stays to say so; otherwise they close it.
    void reject() override;
    // Reads the device at the typed address and lists where it differs from
    // the open configuration, before anything is written to it.
    void Btn_CompareClick();

    // The echo client of the check (not owned); nullptr puts back the ICMP one.
    void setEchoClient(EchoClient* client);
    // The clock of the check (not owned); nullptr puts back the steady one.
    void setWaitClock(WaitClock* clock);
    // How long an update waits for the updater to end.
    void setUpdaterWaitLimit(int ms) { m_waitLimitMs = ms; }

signals:
    // An update has ended and its result is shown.
    void updateEnded();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void captionForOption();
    void FormShow();
    bool KeyPress(QLineEdit* field, const QString& typed);
    QString typedAddress() const;
    void setButtonsEnabled(bool enabled);
    // Fixed size: the panels in use, at least as wide as their texts.
    void fitToShownPanels();
    void showFirmwareState();
    void setStatus(const QString& text);
    // The updater's own last lines under the status; none hides them.
    void setUpdaterLines(const QStringList& lines);
    void updateFinished(const UpdateAttempt& attempt);
    void stopUpdate();
    void setCompareTexts();
    QStringList updaterArguments() const;

    std::unique_ptr<EchoClient> m_icmp;
    EchoClient* m_ping;
    WaitClock* m_clock;
    int m_waitLimitMs = kStartProgramLimitMs;
    std::unique_ptr<QThread> m_worker; // the update under way
    std::atomic<bool> m_stop = false;

    TitlePanel* m_title;
    QWidget* m_addressPanel;
    QLabel* m_addressLabel;
    std::array<QLineEdit*, 4> m_ip;
    QWidget* m_searchPanel;
    QLabel* m_searchLabel;
    QTableView* m_searchGrid;
    QStandardItemModel* m_searchModel;
    QPushButton* m_search;
    QCheckBox* m_searchOption;
    QWidget* m_optionsPanel;
    QLabel* m_optionLabel;
    QComboBox* m_option;
    QCheckBox* m_readBack;
    QLabel* m_firmware;
    QFileSystemWatcher* m_masterWatch;
    QWidget* m_buttonPanel;
    QPushButton* m_cancel;
    QPushButton* m_update;
    QPushButton* m_compare;
    QLabel* m_status;
    QLabel* m_updaterLabel;
    QPlainTextEdit* m_updaterLines;
    QWidget* m_serialPanel;
    QLabel* m_serialLabel;
    QComboBox* m_serialPort;
};
