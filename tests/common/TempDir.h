#pragma once
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A fresh folder for one test, removed afterwards; path() ends in "/".
class TempDir {
public:
    TempDir();
    QString path() const;
    QString file(const QString& name) const { return path() + name; }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Points the program folder at a temporary folder for the lifetime of the object.
class TempProgramDir : public TempDir {
public:
    TempProgramDir();
    ~TempProgramDir();
};
