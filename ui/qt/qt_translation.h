// Qt's own strings (context menus, standard buttons) in the user's language.
#pragma once

class QCoreApplication;

// Installs Qt's translation for the system locale into `app`, before any
// window is built. Returns false, leaving Qt's strings in English, when the
// locale is English or no translation for it is installed.
bool LoadQtTranslation(QCoreApplication& app);
