#include "QtDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "PictureFiles.h"
#include "QImageCanvas.h"
#include "QtConvert.h"
#include "QtPrinter.h"
#include "basics/Color.h"

namespace sorvel::ui {

QString qtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int k = 0; k + 1 < parts.size(); k += 2) {
    QString pat = parts[k + 1];
    pat.replace(';', ' ');
    if (pat == "*.*") pat = "*";
    out << QString("%1 (%2)").arg(parts[k], pat);
  }
  return out.join(";;");
}

QtDesktop::QtDesktop(QWidget* mainWindow) : main_(mainWindow) {}

QtDesktop::~QtDesktop() = default;

void QtDesktop::setMainWindow(QWidget* w) {
  main_ = w;
  if (printer_) printer_->setParent(w);
}

void QtDesktop::ShowMessage(const std::string& text) {
  if (messageHook) {
    messageHook(text);
    return;
  }
  QMessageBox box(main_);
  box.setWindowTitle(QApplication::applicationDisplayName());
  box.setText(qs(text));
  box.exec();
}

ModalResult QtDesktop::Question(const std::string& text, const std::string& caption, bool withCancel) {
  auto buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  auto r = QMessageBox::question(main_, qs(caption), qs(text), buttons);
  if (r == QMessageBox::Yes) return ModalResult::Yes;
  if (r == QMessageBox::No) return ModalResult::No;
  return ModalResult::Cancel;
}

namespace {

// An open dialog that hands back a folder the caller reads as a whole: chosen with the OK button
// (or the folder the user stands in when nothing is chosen) instead of being entered.
class FolderAwareFileDialog : public QFileDialog {
 public:
  FolderAwareFileDialog(QWidget* parent, const QString& title, std::function<bool(const std::string&)> acceptFolder,
                        std::function<void(const std::string&)> tell)
      : QFileDialog(parent, title), acceptFolder_(std::move(acceptFolder)), tell_(std::move(tell)) {}
  QString folder;

  void accept() override {
    if (acceptFolder_) {
      const QStringList sel = selectedFiles();
      QString candidate = sel.size() == 1 ? sel.first() : QString();
      if (candidate.isEmpty() || !QFileInfo(candidate).exists()) candidate = directory().absolutePath();
      if (QFileInfo(candidate).isDir() && acceptFolder_(candidate.toStdString())) {
        folder = candidate;
        QDialog::accept();
        return;
      }
      // OK in a folder that is no data set, with nothing chosen in it: say so rather than
      // nothing at all.
      const bool nothingChosen =
          sel.isEmpty() || sel.first().isEmpty() || QFileInfo(sel.first()).absoluteFilePath() == directory().absolutePath();
      if (nothingChosen && tell_) {
        tell_("No data set in " + candidate.toStdString());
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  std::function<bool(const std::string&)> acceptFolder_;
  std::function<void(const std::string&)> tell_;
};

}  // namespace

static std::optional<FileDialogResult> runFileDialog(QWidget* parent, const FileDialogOptions& o, bool save,
                                                    std::function<void(const std::string&)> tell = nullptr) {
  FolderAwareFileDialog dlg(parent, qs(o.title), save ? nullptr : o.acceptFolder, std::move(tell));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);  // so the button captions can be set
  if (!save || !o.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, !o.overwritePrompt);
  QString filters = qtFilter(o.filter);
  if (!filters.isEmpty()) {
    QStringList fl = filters.split(";;");
    dlg.setNameFilters(fl);
    if (o.filterIndex >= 1 && o.filterIndex <= fl.size()) dlg.selectNameFilter(fl[o.filterIndex - 1]);
  }
  if (!o.initialDir.empty()) dlg.setDirectory(qs(o.initialDir));
  if (!o.fileName.empty()) dlg.selectFile(qs(o.fileName));
  if (!o.defaultExt.empty()) dlg.setDefaultSuffix(qs(o.defaultExt));
  if (!o.okCaption.empty()) dlg.setLabelText(QFileDialog::Accept, qs(o.okCaption));
  if (!o.cancelCaption.empty()) dlg.setLabelText(QFileDialog::Reject, qs(o.cancelCaption));
  if (dlg.exec() != QDialog::Accepted || (dlg.folder.isEmpty() && dlg.selectedFiles().isEmpty())) return std::nullopt;
  FileDialogResult r;
  r.fileName = dlg.folder.isEmpty() ? dlg.selectedFiles().first().toStdString() : dlg.folder.toStdString();
  QStringList fl = dlg.nameFilters();
  r.filterIndex = static_cast<int>(fl.indexOf(dlg.selectedNameFilter())) + 1;
  if (r.filterIndex < 1) r.filterIndex = 1;
  return r;
}

std::optional<FileDialogResult> QtDesktop::OpenFile(const FileDialogOptions& o) {
  return runFileDialog(main_, o, false, [this](const std::string& m) { ShowMessage(m); });
}
std::optional<FileDialogResult> QtDesktop::SaveFile(const FileDialogOptions& o) { return runFileDialog(main_, o, true); }

std::optional<Font_Type> QtDesktop::ChooseFont(const Font_Type& initial) {
  QFont f(qs(initial.Name));
  f.setPointSize(std::max(1, initial.Size));
  f.setBold(initial.Style == "b");
  bool ok = false;
  QFont r = QFontDialog::getFont(&ok, f, main_);
  if (!ok) return std::nullopt;
  Font_Type t = initial;
  t.Name = r.family().toStdString();
  t.Size = r.pointSize() > 0 ? r.pointSize() : r.pixelSize();
  t.Style = r.bold() ? "b" : "n";
  return t;
}

std::optional<Color> QtDesktop::ChooseColor(Color initial) {
  QColor c = QColorDialog::getColor(toQColor(initial), main_);
  if (!c.isValid()) return std::nullopt;
  return fromQColor(c);
}

void QtDesktop::SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(qs(text)); }
std::string QtDesktop::ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtDesktop::SetBusyCursor(bool busy) {
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

bool QtDesktop::ShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

bool QtDesktop::StartProcess(const std::string& program, const std::vector<std::string>& args) {
  if (processHook) return processHook(program, args);
  QStringList a;
  for (const auto& s : args) a << qs(s);
  return QProcess::startDetached(qs(program), a);
}

bool QtDesktop::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

double QtDesktop::ScreenPixelsPerInch() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->logicalDotsPerInch() : 96.0;
}
int QtDesktop::ScreenWidth() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().width() : 1920;
}
int QtDesktop::ScreenHeight() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().height() : 1080;
}

ScreenRect QtDesktop::VirtualScreen() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return Desktop::VirtualScreen();
  const QRect r = s->virtualGeometry();
  return {r.left(), r.top(), r.width(), r.height()};
}

namespace {
QScreen* screenOf(QWidget* w) {
  if (w && w->screen()) return w->screen();
  return QGuiApplication::primaryScreen();
}
}  // namespace

ScreenRect QtDesktop::AvailableScreen() {
  QScreen* s = screenOf(main_);
  if (!s) return Desktop::AvailableScreen();
  const QRect r = s->availableGeometry();
  return {r.left(), r.top(), r.width(), r.height()};
}

ScreenRect QtDesktop::MainWindowFrame() {
  if (!main_ || !main_->isVisible()) return {};
  const QRect r = main_->frameGeometry();
  return {r.left(), r.top(), r.width(), r.height()};
}

QSize QtDesktop::frameAround(QSize inner) const {
  // The main window's own frame tells what the window manager adds; before it is shown (or
  // without a window manager) nothing is added.
  if (main_ && main_->isVisible()) {
    const QRect f = main_->frameGeometry(), g = main_->geometry();
    return inner + QSize(f.width() - g.width(), f.height() - g.height());
  }
  return inner;
}

void QtDesktop::MeasureDialog(DialogBase& dlg) {
  View* v = viewFor(dlg);
  if (!v) return;
  v->sync();
  QWidget* w = v->widget();
  if (!v->userSized()) w->adjustSize();
  const QSize outer = frameAround(w->size());
  dlg.Width = outer.width();
  dlg.Height = outer.height();
}

void QtDesktop::keepOnScreen(QWidget* w) const {
  QScreen* s = screenOf(main_ ? main_ : w);
  if (!s || !w) return;
  const QRect avail = s->availableGeometry();
  const QSize outer = frameAround(w->size());
  QPoint p = w->pos();
  p.setX(std::max(std::min(p.x(), avail.right() + 1 - outer.width()), avail.left()));
  p.setY(std::max(std::min(p.y(), avail.bottom() + 1 - outer.height()), avail.top()));
  if (p != w->pos()) w->move(p);
}

// Print to PDF is always there, so there is always a printer to lay pages out for.
std::optional<double> QtDesktop::PrinterPixelsPerInch() {
  const double dpi = qtPrinter().PixelsPerInch();
  if (dpi <= 0) return std::nullopt;
  return dpi;
}

QtPrinter& QtDesktop::qtPrinter() {
  if (!printer_) printer_ = std::make_unique<QtPrinter>(main_);
  return *printer_;
}

PrintDevice* QtDesktop::Printer() { return &qtPrinter(); }

std::unique_ptr<PictureFile> QtDesktop::NewPicture(const std::string& kind, int w, int h) {
  return MakePicture(kind, w, h);
}

std::unique_ptr<Canvas> QtDesktop::NewSurface(int w, int h) { return std::make_unique<QImageCanvas>(w, h); }

std::map<std::string, QtDesktop::Factory>& QtDesktop::factories() {
  static std::map<std::string, Factory> f;
  return f;
}

QtDesktop::Factory& QtDesktop::otherKinds() {
  static Factory f;
  return f;
}

void QtDesktop::purge() {
  for (auto it = views_.begin(); it != views_.end();) {
    if (!it->second.alive.expired()) {
      ++it;
      continue;
    }
    View* v = it->second.view.release();
    it = views_.erase(it);
    // Possibly inside one of its own event handlers: let Qt finish with it first.
    v->widget()->hide();
    if (auto* o = dynamic_cast<QObject*>(v)) o->deleteLater();
    else delete v;
  }
}

QtDesktop::View* QtDesktop::viewFor(DialogBase& dlg) {
  purge();  // a new dialog may live where a released one did
  auto it = views_.find(&dlg);
  if (it != views_.end()) return it->second.view.get();
  auto f = factories().find(dlg.Kind());
  const Factory& make = f != factories().end() ? f->second : otherKinds();
  View* v = make ? make(dlg, *this, main_) : nullptr;
  if (!v) return nullptr;
  views_[&dlg] = Entry{std::unique_ptr<View>(v), dlg.Liveness()};
  return v;
}

QtDesktop::View* QtDesktop::existingView(const DialogBase& dlg) const {
  auto it = views_.find(&dlg);
  return it == views_.end() || it->second.alive.expired() ? nullptr : it->second.view.get();
}

ModalResult QtDesktop::ShowModal(DialogBase& dlg) {
  View* v = viewFor(dlg);
  if (!v) return ModalResult::Cancel;
  v->sync();
  const auto r = static_cast<ModalResult>(v->exec());
  // Keys go back to the main window (its menu shortcuts), whatever the platform does.
  if (main_ && main_->isVisible()) {
    if (QWindow* h = main_->windowHandle()) h->requestActivate();
    main_->setFocus();
  }
  afterEvent();
  return r;
}

void QtDesktop::ShowModeless(DialogBase& dlg) {
  View* v = viewFor(dlg);
  if (!v) return;
  v->sync();
  v->widget()->show();
  v->widget()->raise();
}

void QtDesktop::HideDialog(DialogBase& dlg) {
  View* v = existingView(dlg);
  if (!v) return;
  v->done(dlg.modalResult);
  v->widget()->hide();
}

void QtDesktop::DialogChanged(DialogBase& dlg) {
  auto it = views_.find(&dlg);
  if (it != views_.end() && !it->second.alive.expired()) it->second.view->sync();
  else if (onUnviewedChanged) onUnviewedChanged(dlg);  // the main window mirrors itself
}

void QtDesktop::Repaint() {
  if (onRepaint) onRepaint();
}

void QtDesktop::ProcessEvents() { QApplication::processEvents(); }

}  // namespace sorvel::ui
