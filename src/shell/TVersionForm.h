#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class EventPump;
class HandlerGuard;
struct WindowContext;

namespace Ui {
class TVersionForm;
} // namespace Ui

// The About window: product name, version, emblem, copyright line and the
// maker's web address, which opens in the browser. Hidden between showings.
class TVersionForm : public QDialog {
    Q_OBJECT

public:
    // Created once, after the main window (the context's window), whose font
    // rule `changeFont` it applies to itself; its width then follows the
    // address. Its handlers run inside the context's boundary; it lets events
    // run through the context's pump.
    TVersionForm(const WindowContext &context, const std::function<void(QWidget *)> &changeFont);
    ~TVersionForm() override;

    void LblURLClick(QObject *Sender);
    void LblURLMouseEnter(QObject *Sender);
    void LblURLMouseLeave(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const std::function<void(QWidget *)> &changeFont);
    void setURLColour(const QColor &colour);

    std::unique_ptr<Ui::TVersionForm> ui;
    HandlerGuard &m_handlers;
    EventPump &m_events;
};
