#pragma once

#include "updater/job/TransferJob.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's window: the job's title, one progress bar per operation and a
// short log. Closing it during a run asks the run to stop.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    // `job` may be null when the job was refused; the window then only shows why.
    explicit UpdateWindow(const TransferJob* job, QWidget* parent = nullptr);

    bool isFinished() const { return m_finished; }
    // Moves the window so that its middle is on `centre` (the configurator's
    // screen), kept inside the screen there.
    void centreOn(const QPoint& centre);

public slots:
    void appendLog(const QString& line);
    void setProgress(int operation, int done, int total);
    void operationFinished(int operation, bool ok);
    void finish(bool ok, const QString& error);

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QList<QProgressBar*> m_bars;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_close = nullptr;
    bool m_finished = false;
};
