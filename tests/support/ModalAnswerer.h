#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Answers the next modal window that opens: polls every 10 ms, hands the
// window to `act` (which reads it and closes it), then stops.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_act(modal);
            }
        });
        m_timer.start(10);
    }

private:
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
};
