#pragma once

#include <QApplication>

// The application object: shows an exception that escapes an event handler in the error box and
// carries on.
class ZorvekApplication : public QApplication
{
    Q_OBJECT
public:
    ZorvekApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
