#pragma once
// The view of the single-document template; it draws nothing.
#include <QtWidgets/QWidget>

class CVantrelDoc;

class CVantrelView : public QWidget {
    Q_OBJECT
public:
    explicit CVantrelView(CVantrelDoc* document = nullptr, QWidget* parent = nullptr)
        : QWidget(parent), m_document(document) {}
    CVantrelDoc* GetDocument() const { return m_document; }

private:
    CVantrelDoc* m_document;
};
