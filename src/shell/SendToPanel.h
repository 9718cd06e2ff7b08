#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class EventPump;
class Messages;
class QLineEdit;
struct WindowContext;

struct SendToHost;

// The settings tab's Send To buttons: shortcuts to the selected destination
// folders in the file manager's Send To menu, under the name typed in
// LESendToName.
class SendToPanel : public QObject {
    Q_OBJECT

public:
    // `selectedFolders` gives the destination list's selected folders, in
    // list order, as they are when asked.
    SendToPanel(QLineEdit *name, std::function<QStringList()> selectedFolders,
                const WindowContext &context, QObject *parent);

    void add();
    void remove();

private:
    SendToHost host();

    QLineEdit *m_name;
    std::function<QStringList()> m_selectedFolders;
    Messages &m_messages;
    EventPump &m_events;
};
