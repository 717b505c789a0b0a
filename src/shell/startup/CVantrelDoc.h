#pragma once
// The document of the single-document template: the program opens no document, so it holds,
// loads and stores nothing.
#include <QtCore/QObject>

class CVantrelDoc : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool OnNewDocument() { return true; }
};
