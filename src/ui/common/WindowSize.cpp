/*
 * Keeps window sizes in the application state's Window_Sizes map, keyed by object name.
 * rememberWindowSize attaches a SizeKeeper that the window owns and that filters the window's own
 * events: a non-spontaneous show restores the size, and a non-spontaneous hide stores it. Every
 * resize is capped by resizeWithinScreen.
 */
#include "ui/common/WindowSize.h"

#include "core/app/AppState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
class SizeKeeper final : public QObject {
public:
    SizeKeeper(QWidget* window, QSize preferred)
        : QObject(window)
        , m_window(window)
        , m_preferred(preferred)
    {
        window->installEventFilter(this);
        restore();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && !event->spontaneous()) {
            if (event->type() == QEvent::Show)
                restore();
            else if (event->type() == QEvent::Hide)
                appState().Window_Sizes.insert(m_window->objectName(), m_window->size());
        }
        return false;
    }

private:
    void restore()
    {
        // Windows with the same object name, or with none, share one entry; a missing entry gives
        // an invalid size, so the preferred size is used.
        const QSize kept = appState().Window_Sizes.value(m_window->objectName());
        resizeWithinScreen(m_window, kept.isValid() ? kept : m_preferred);
    }

    QWidget* m_window;
    QSize m_preferred;
};
} // namespace

void resizeWithinScreen(QWidget* window, QSize size)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Room for the title bar and frame, which lie outside the client area.
        const QSize frame = (window->frameGeometry().size() - window->geometry().size()).expandedTo(QSize(8, 32));
        // For example, a free area of 1920x1040 with the minimum 8x32 frame caps the window at
        // 1912x1008.
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    window->resize(size);
}

void rememberWindowSize(QWidget* window, QSize preferred) { new SizeKeeper(window, preferred); }
