#pragma once

#include <QString>
#include <QVariant>

// One INI file of settings (the format QSettings reads and writes) that several programs read and save
// at the same time. A read parses the bytes the file holds at that moment, never what this process
// remembers of it; a save replaces the file whole, one save at a time, and keeps every other value.
//
// A file reached through a symbolic link stays a link: the file it points to is the one read and
// replaced.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &path);

    // The file the path leads to once every symbolic link on the way is followed, also when that file
    // does not exist yet.
    QString target() const;

    // The value `name` of [General] as QSettings gives it; invalid when the file or the value is
    // missing. A file that is damaged further on reads as far as it goes.
    QVariant value(const QString &name) const;

    // Sets `name` in [General] to the text `value`. False when nothing was changed: the file cannot be
    // read whole, or is not one QSettings can parse throughout (it is then kept as it is), or the new
    // file cannot be written.
    bool setValue(const QString &name, const QString &value);

private:
    QString m_path;
};
