#pragma once

class GlobalHotKey;
class QObject;

// The platform implementations; the X11 one is null without an X connection.
GlobalHotKey *CreateX11GlobalHotKey(QObject *parent);
GlobalHotKey *CreateNoGlobalHotKey(QObject *parent);
