// The progress window that report plug-ins drive through the host: a text, a
// running animation, a bar and "Отмена".
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// Pages flying from a folder of station data into a spreadsheet; the cycle has
// 27 frames.
class TProgressAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrames = 27;
    explicit TProgressAnimation(QWidget* parent = nullptr);
    void Start();
    void Stop();
    int Frame() const { return FFrame; }
    bool Running() const { return FTimer.isActive(); }
    QSize sizeHint() const override { return {120, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer FTimer;
    int FFrame = 0;
};

// One instance, created at start-up and hidden until a report starts. Closing
// it, by "Отмена", Esc or the host's DoneProgress, gives input back to the
// owner window and sets Aborted.
class TProgressForm : public QWidget {
    Q_OBJECT
public:
    // owner: the window whose input the progress blocks; centred over it.
    explicit TProgressForm(QWidget* owner);

    bool Aborted() const { return FAborted; }
    void SetAborted(bool aborted) { FAborted = aborted; }
    int Progress() const;
    // Sets the bar (below 0 as 0, above 100 as 100) and repaints at once.
    void SetProgress(int percents);
    // Replaces the text; StandingText puts back the window's own.
    void SetText(const QString& text);
    void StandingText();
    QString Text() const;
    // Disables the owner until the window closes, which gives the focus back
    // where it was (disabling the owner takes it away).
    void BlockOwner();
    // Shows the window centred over its owner, translated, and paints it.
    void ShowProgress();
    void Retranslate();
    QWidget* Owner() const { return FOwner; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* FOwner;
    QPointer<QWidget> FOwnerFocus;  // the owner's focus when it was blocked
    QLabel* FText;
    TProgressAnimation* FAnimation;
    QProgressBar* FBar;
    QPushButton* FCancel;
    bool FAborted = false;
    bool FStanding = true;  // the text is the window's own, retranslated with it
};
