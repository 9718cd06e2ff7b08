#pragma once

#include <QObject>
#include <QString>

#include <functional>

class EventPump;
class ExecuteTab;
class Messages;
class SettingsTab;
class QWidget;
struct WindowContext;

// Saving the settings tab as an operation file and loading one into it.
class SaveLoadPanel : public QObject {
    Q_OBJECT

public:
    // The settings tab it reads and fills, the execute tab that lists what
    // is saved, and the data folder the save dialog starts in.
    SaveLoadPanel(SettingsTab &settings, ExecuteTab &executeTab, const QString &dataFolder,
                  const WindowContext &context, QObject *parent);

    // Asks for a file name and saves the settings tab there.
    void save();
    // Asks for an operation file and loads it.
    void loadChosen();
    // Puts the operation of the file `path` into the settings tab.
    void load(const QString &path);

private:
    SettingsTab &m_settings;
    ExecuteTab &m_executeTab;
    QString m_dataFolder;
    QWidget &m_window;
    Messages &m_messages;
    EventPump &m_events;
};
