#pragma once

#include <QIcon>

// The program's pictures, drawn in code: the two tab images (20 x 20) and
// the pictures of the large buttons.
namespace AppIcons {
QIcon settingsTab();
QIcon executeTab();
QIcon loadConfig();
QIcon saveConfig();
QIcon copyRun();
QIcon moveRun();
} // namespace AppIcons
