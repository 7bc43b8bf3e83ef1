// TVersionInfo: reads the version block of the program's own executable
// file and turns its file version into the version text the About window
// shows, such as "0.0.1.2 (DEBUG) ".
#pragma once

#include <QObject>
#include <QString>

class TVersionInfo : public QObject
{
    Q_OBJECT
public:
    explicit TVersionInfo(QObject* owner = nullptr);

    // Major.minor.release.build, followed by " (DEBUG) " when the file
    // flags are 0 or 1. Reads the file first while the major version is 0.
    QString GetVersionText();

    // The file read; empty (the default) means the program's own executable.
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    QString FileName() const { return FFileName; }

private:
    void ReadVersionInfo();

    quint16 FFileMajor = 0;
    quint16 FFileMinor = 0;
    quint16 FFileRelease = 0;
    quint16 FFileBuild = 0;
    quint32 FFileFlags = 0;
    QString FFileName;
};
