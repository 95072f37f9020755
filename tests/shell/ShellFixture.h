#pragma once

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/settings/Settings.h"
#include "ui/app/TFTessaroneFirmWare.h"
#include "ui/projects/TFNew_Project.h"
#include "ui/projects/TFOpenConf.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A dialog standing in for the windows of the other steps: counts its
// showings and closes itself at once with the chosen result.
class StubDialog : public QDialog {
public:
    explicit StubDialog(QWidget* parent, int result = QDialog::Accepted, std::function<void()> onShow = {})
        : QDialog(parent)
        , m_result(result)
        , m_onShow(std::move(onShow))
    {
    }
    int shown = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        ++shown;
        if (m_onShow)
            m_onShow();
        QTimer::singleShot(0, this, [this] { done(m_result); });
    }

private:
    int m_result;
    std::function<void()> m_onShow;
};

// Runs `action` on the next modal dialog as soon as it is up.
inline void onNextModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            action(w);
        }
    });
    poll->start();
}

// A program folder and the windows of the shell, wired as the program wires them.
struct Shell {
    QTemporaryDir dir;
    std::unique_ptr<TFTessaroneFirmWare> window;
    TFNew_Project* newProject = nullptr;
    TFOpenConf* openConf = nullptr;

    // Lets a test put files into the folder before the program starts.
    explicit Shell(const std::function<void(const QString&)>& prepare = {})
    {
        if (prepare)
            prepare(dir.path());
        window = std::make_unique<TFTessaroneFirmWare>(dir.path());
        newProject = new TFNew_Project(window.get());
        openConf = new TFOpenConf(window.get());
        window->setNewProjectDialog(newProject);
        window->setOpenConfDialog(openConf);
        window->show();
    }

    template <class T = QWidget>
    T* find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* button) const { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    QString settingsFile() const { return joinPath(appState().Exe_Path, ProjectLayout::settingsFileName()); }
};

inline QString entry(int i) { return appState().catalogue.text(i); }

inline void writeSettingsInto(const QString& folder, const Settings& s)
{
    QVERIFY(writeSettings(joinPath(folder, ProjectLayout::settingsFileName()), s).ok);
}
