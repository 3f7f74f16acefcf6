// The notes window: the generic view of TNote (its memo and its Save / Close menu), whose close
// box and Escape go through the notes' own close so unsaved text is never dropped silently.
#pragma once

#include "GenericDialog.h"
#include "analysis/NotesWindow.h"

namespace sorvel::ui {

class NoteView : public GenericDialogView {
  Q_OBJECT
 public:
  NoteView(TNote& note, QtDesktop& desktop, QWidget* parent);

 public slots:
  void reject() override;

 private:
  TNote& note_;
  QtDesktop& desk_;
};

}  // namespace sorvel::ui
