#pragma once

#include <QString>

// The program's data folder: Documents, then Quillmere and FanfileData;
// empty when there is no Documents folder.
QString fanfileDataFolder();
