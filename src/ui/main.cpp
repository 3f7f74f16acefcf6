#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "MainWindow.h"

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Sorvel");
  // No display name: the platform would append it to every window title, and the captions are
  // the program's own text. The desktop entry ties the windows to the installed icon.
  QGuiApplication::setDesktopFileName("sorvel");
  QApplication::setWindowIcon(QIcon::fromTheme("sorvel", QIcon(":/sorvel.svg")));
  std::vector<std::string> args;
  for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
  sorvel::ui::MainWindow w(QApplication::applicationFilePath().toStdString(), args);
  if (w.form().Closed) return 1;

  // Ctrl+C in a terminal or a polite kill closes the window the usual way, so the settings are saved.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &qapp);
    QObject::connect(notifier, &QSocketNotifier::activated, &w, [&w] {
      char c = 0;
      [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
      w.close();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
  }
  w.show();
  return QApplication::exec();
}
