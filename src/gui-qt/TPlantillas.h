#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QListWidget;

namespace pasavel {

class FrameDialog;
class WindowParts;

// The time-frame dialog: the frames of the chosen exchange file, of which the
// user picks one or two, and the hour slots of the frame shown. It draws the
// dialog's logic (FrameDialog) and hands it every click, key and change of
// the activation; it closes once the logic has finished.
class TPlantillas : public QDialog {
    Q_OBJECT
  public:
    TPlantillas(FrameDialog& dialog, QWidget* owner = nullptr);
    ~TPlantillas() override;

  signals:
    // F1: the help of this dialog.
    void helpRequested();

  public slots:
    // The close box and Escape validate as "Continuar" does.
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void showLogicState();

  private:
    void showFrames();

    FrameDialog& m_dialog;
    std::unique_ptr<WindowParts> m_parts;
    QListWidget* m_frames = nullptr;     // ListBox2
    QListWidget* m_hours = nullptr;      // ListBox1
    QComboBox* m_currentFrame = nullptr; // ComboBoxPlantilla
    unsigned m_framesShown = 0;
    bool m_shownBefore = false;
};

} // namespace pasavel
