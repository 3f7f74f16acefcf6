// The other running copies of the program on this desktop: each copy listens on a local socket of
// its own in a private folder of the user, and a message for "the other copies" goes to every
// socket there but its own.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace sorvel::ui {

class MainWindow;

class CopyLink : public QObject {
  Q_OBJECT
 public:
  explicit CopyLink(QObject* parent = nullptr);
  ~CopyLink() override;
  // Sends one line to every other copy; returns how many took it. Sockets nobody listens on any
  // more (a copy that crashed) are removed on the way.
  int Broadcast(const QString& line);
  QString name() const { return path_; }
  // The folder of the sockets: $XDG_RUNTIME_DIR/sorvel-copies, or a private folder in /tmp.
  static QString Folder();

 signals:
  void received(const QString& line);

 private:
  QLocalServer server_;
  QString path_;
};

// Lets the window's "Equalize" and "Same size" reach the other copies, and theirs reach it.
void LinkOtherCopies(MainWindow& w);

}  // namespace sorvel::ui
