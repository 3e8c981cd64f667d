#pragma once
// The main window: a caption, outer bounds that include the window manager's
// frame, and a client area that scrolls by itself whenever a control reaches
// past it. The form owns its window; everything inside the window belongs to
// Qt's parent tree and goes with it.
//
// Its bounds are whatever the program asks for until the window is shown. As
// it is shown, a size larger than the screen's free area is reduced to fit,
// as the desktop would; from then on the window system reports the bounds,
// except a position it cannot tell (Wayland never tells a program where its
// window is): then the position asked for stands.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "object.h"

class QIcon;
class QScrollArea;
class QWidget;
class TFormWindow;

class TForm : public TObject {
public:
    explicit TForm(const QString& caption);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // The parent of the window's own controls.
    QWidget* Client() const;
    QWidget* Window() const;
    QScrollArea* ScrollArea() const;

    // The outer bounds on the screen, frame and caption bar included.
    int32_t Left() const;
    int32_t Top() const;
    int32_t Width() const;
    int32_t Height() const;
    void SetLeft(int32_t left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int32_t top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int32_t width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int32_t height) { SetBounds(Left(), Top(), Width(), height); }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

    // Shows the window in its normal state, no larger than the free area of
    // its screen.
    void Show();

    // Closes the window as its close button does.
    void Close();

    // The window's icon, which its dialogs and boxes show too.
    void SetIcon(const QIcon& icon);

    // Runs `handler` from the event loop, through the guard, after what is
    // queued before it; never once the form has gone.
    void RunLater(std::function<void()> handler);

    // Called when the user closes the window; whoever runs the event loop
    // sets it to end the loop. The window itself stays until the form goes.
    std::function<void()> OnClosed;

    // A file dropped anywhere on the window: its full path, the first local
    // file (not a folder) of those dropped. It runs just after the drop,
    // through the guard, so that the program the file came from is not kept
    // waiting. Unless it is set, and for a drop without such a file, the
    // window refuses the drop and the cursor shows it.
    std::function<void(TObject* sender, const QString& path)> OnFileDropped;

private:
    friend class TFormWindow;
    void ApplyBounds();
    void FitToScreen();
    void WindowFramed();

    std::unique_ptr<TFormWindow> window_;
    QScrollArea* scrollArea_;
    QWidget* client_;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool framed_ = false;
    bool shown_ = false;
};
