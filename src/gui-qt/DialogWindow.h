#pragma once

#include "dialogs/WindowLayouts.h"

#include <QDialog>

#include <memory>

namespace pasavel {

class WindowParts;

// A dialog window over its logic: built from its layout and centred; F1
// asks for its help; the logic's first step runs once the window is on the
// screen; the close box and Escape go to the logic; whatever the logic has
// decided is on the screen before a message box covers the window; the
// window closes once the logic has finished.
class DialogWindow : public QDialog {
    Q_OBJECT
  public:
    DialogWindow(const layout::Window& look, QWidget* owner);
    ~DialogWindow() override;

  signals:
    void helpRequested();

  public slots:
    // The close box, and Escape where no control takes it.
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    WindowParts& parts() const { return *m_parts; }
    // Shows the logic's state; closes the window once the logic has finished.
    void showLogicState();

    virtual void firstShown() = 0;
    virtual void closeBox() = 0;
    virtual void showState() = 0;
    virtual bool finished() const = 0;

  private:
    std::unique_ptr<WindowParts> m_parts;
    bool m_shownBefore = false;
};

} // namespace pasavel
