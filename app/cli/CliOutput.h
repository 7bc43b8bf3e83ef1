// Where quorvane-cli's results go: standard output and the files of
// --output and --sql. Every write is checked, since a script reads a result
// it never got as "no differences"; a file is written beside its target
// and renamed over it when complete, so a run that fails leaves the old
// file as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the bytes to standard output and flushes them; raises "Stream
// write error on standard output: <reason>" when they do not all arrive.
void WriteStandardOutput(const QByteArray& bytes);

// Replaces the file with the bytes: written to a temporary file in the same
// folder and renamed over it. Where the name is no regular file (a device,
// a pipe) there is nothing to replace, and the bytes are written to it in
// place. Raises "Cannot create file <file>: <reason>" when it cannot be
// created and "Stream write error on the <role> <file>: <reason>" when the
// bytes do not all arrive.
void WriteWholeFile(const QString& fileName, const QString& role, const QByteArray& bytes);

// The scripts as a file for the database's own client: UTF-8, a line feed
// after each line.
QByteArray ScriptFileText(const QStringList& script);
