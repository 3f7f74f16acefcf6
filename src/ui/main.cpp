#include <QApplication>

#include "MainWindow.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Sorvel");
  QApplication::setApplicationDisplayName("Sorvel");
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  sorvel::ui::MainWindow w(QApplication::applicationFilePath().toStdString(), args);
  if (w.form().Closed) return 1;
  w.show();
  return QApplication::exec();
}
