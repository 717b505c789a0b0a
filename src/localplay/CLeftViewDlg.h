#pragma once
// The side panel of local playback: a read-only copy of the live device tree (its first root,
// areas and devices expanded), rebuilt each time local playback is shown, in which the operator
// clicks the channel to search for; the record search bar below it.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>

class CIDevice;
class LocalPlayBar;
class RegistryRemovalWatch;
class QTreeWidget;
class QTreeWidgetItem;
class TLocalPlayMngDlg;

class CLeftViewDlg : public QWidget {
    Q_OBJECT
public:
    CLeftViewDlg(TLocalPlayMngDlg* manager, QWidget* parent);
    ~CLeftViewDlg() override;

    bool FillTree();
    // The object of the last item clicked on its label or icon, found again in the registry: null
    // when none was clicked or the registry no longer holds it.
    CIDevice* SelectedObject() const;
    LocalPlayBar& SearchBar() const { return *m_bar; }
    QTreeWidget& Tree() const { return *m_tree; }
    // A click at a point of the tree's viewport, as the mouse gives it.
    void OnTreeClick(const QPoint& viewportPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CopyChildren(QTreeWidgetItem* from, QTreeWidgetItem* to);
    void ExpandAll(QTreeWidgetItem* item);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, CIDevice* object);
    // An area, device or channel the registry deletes leaves the tree (and the selection).
    void OnObjectRemoved(std::uint32_t uniqueId);

    QImage m_background;
    QImage m_icons;
    QTreeWidget* m_tree;
    LocalPlayBar* m_bar;
    std::uint32_t m_selectedId = 0;  // the registry's identifier, never a pointer kept across rebuilds
    std::unique_ptr<RegistryRemovalWatch> m_removals;
};
