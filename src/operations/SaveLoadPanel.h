#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CommandButtons;
class DestinationListPanel;
class EventPump;
class ExecuteTab;
class Messages;
class OverwriteChoice;
class SourceListPanel;
class QWidget;
struct WindowContext;
struct Operation;

// Saving the settings tab as an operation file and loading one into it.
class SaveLoadPanel : public QObject {
    Q_OBJECT

public:
    // The settings tab's parts it reads and fills, the execute tab that
    // lists what is saved, and the data folder the save dialog starts in.
    SaveLoadPanel(SourceListPanel &sources, DestinationListPanel &destinations,
                  OverwriteChoice &overwrite, CommandButtons &commands, ExecuteTab &executeTab,
                  const QString &dataFolder, const WindowContext &context, QObject *parent);

    // Asks for a file name and saves the settings tab there.
    void save();
    // Asks for an operation file and loads it.
    void loadChosen();
    // Puts the operation of the file `path` into the settings tab.
    void load(const QString &path);

private:
    Operation current() const;

    SourceListPanel &m_sources;
    DestinationListPanel &m_destinations;
    OverwriteChoice &m_overwrite;
    CommandButtons &m_commands;
    ExecuteTab &m_executeTab;
    QString m_dataFolder;
    QWidget &m_window;
    Messages &m_messages;
    EventPump &m_events;
};
