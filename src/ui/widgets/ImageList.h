// A numbered set of small pictures that controls refer to by index.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QVector>

namespace ui {

class ImageList : public QObject {
    Q_OBJECT
  public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    void add(const QPixmap& image) { images_.append(image); }
    int count() const { return static_cast<int>(images_.size()); }
    // Empty picture for an index outside the list.
    QPixmap image(int index) const { return images_.value(index); }
    QIcon icon(int index) const { return QIcon(image(index)); }

  private:
    QVector<QPixmap> images_;
};

// The five 16 x 16 state balls of the file trees: 0 green, 1 green, 2 blue, 3 amber, 4 red.
ImageList* createStateImages(QObject* parent);

} // namespace ui
