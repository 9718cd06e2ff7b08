#pragma once

class QCoreApplication;

// Loads Qt's own Japanese texts (the standard buttons of the boxes, the file
// dialogs) so that they match the program's Japanese captions. Looks in the
// "translations" folder beside the program file first (the Windows folder
// carries one), then in Qt's translations folder. Returns whether a
// translation was installed; without one Qt's texts stay English.
bool loadQtTranslation(QCoreApplication &app);
