#pragma once

class QCoreApplication;
class QLocale;

// Qt's own texts (the standard buttons' OK and Cancel, the file dialog's) in `locale`'s language, from the
// translations Qt ships (Debian: qt6-translations-l10n). Our own texts are Chinese whatever the desktop's
// language; without these, a Chinese desktop would read 确定 on one line and "Cancel" beside it. False where
// the system has none for that language, and Qt's English stays.
bool InstallQtTranslations(QCoreApplication *application, const QLocale &locale);
