#pragma once

#include "gui-qt/DialogWindow.h"

class QComboBox;
class QListWidget;

namespace pasavel {

class FrameDialog;

// The time-frame dialog: the frames of the chosen exchange file, of which the
// user picks one or two, and the hour slots of the frame shown. It draws the
// dialog's logic (FrameDialog) and hands it every click, key and change of
// the activation. Its close box and Escape validate as "Continuar" does.
class TPlantillas : public DialogWindow {
    Q_OBJECT
  public:
    TPlantillas(FrameDialog& dialog, QWidget* owner = nullptr);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstShown() override;
    void closeBox() override;
    void showState() override;
    bool finished() const override;

  private:
    void showFrames();

    FrameDialog& m_dialog;
    QListWidget* m_frames = nullptr;     // ListBox2
    QListWidget* m_hours = nullptr;      // ListBox1
    QComboBox* m_currentFrame = nullptr; // ComboBoxPlantilla
    unsigned m_framesShown = 0;
};

} // namespace pasavel
