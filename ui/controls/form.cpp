#include "form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QUrl>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "error_reports.h"
#include "qt_limits.h"

namespace {

// Wayland keeps the place of every window to the compositor: a program can
// neither set it nor learn it, and Qt reports the window at the screen's
// corner, less its frame.
bool WindowSystemTellsPosition()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

// The client area: as large as its visible controls reach, so that the scroll
// area shows scroll bars exactly when a control lies past the visible part.
// It rescans as each direct child moves or resizes, at once rather than
// later, so the scroll bars are right as soon as a handler returns; a handler
// that gives a control its whole bounds in one SetBounds costs one rescan.
class ClientArea : public QWidget {
public:
    explicit ClientArea(QWidget* parent) : QWidget(parent) {}

    void UpdateScrollRange()
    {
        int right = 0;
        int bottom = 0;
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || !child->isVisibleTo(this))
                continue;
            const QRect r = child->geometry();
            right = std::max(right, r.x() + r.width());
            bottom = std::max(bottom, r.y() + r.height());
        }
        if (size() != QSize(right, bottom))
            resize(right, bottom);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        return QWidget::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (watched->parent() == this)
                UpdateScrollRange();
            break;
        default:
            break;
        }
        return false;
    }
};

// The first local file, not a folder, among those a drop carries.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            return url.toLocalFile();
    }
    return {};
}

// The file is only read, so the drop is a copy (or a link), never a move:
// a source that moved a file would delete its own. None of these: refused.
bool TakeAsCopy(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            return true;
        }
    }
    return false;
}

}  // namespace

class TFormWindow : public QWidget {
public:
    explicit TFormWindow(TForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (form_.OnClosed)
            Guard(form_.OnClosed);
    }

    void dragEnterEvent(QDragEnterEvent* event) override { Consider(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Consider(event); }

    void dropEvent(QDropEvent* event) override
    {
        const QString path = DroppedFile(event->mimeData());
        if (path.isEmpty() || !form_.OnFileDropped || !TakeAsCopy(event)) {
            event->ignore();
            return;
        }
        event->accept();
        form_.RunLater([this, path] {
            if (form_.OnFileDropped)
                form_.OnFileDropped(&form_, path);
        });
    }

    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        // The window manager's frame is known only once it has framed the
        // window; the outer bounds are then set again so that they, and not
        // the client area, are what the program asked for.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
            isVisible() && frameGeometry() != geometry())
            form_.WindowFramed();
        return handled;
    }

private:
    void Consider(QDropEvent* event)
    {
        if (form_.OnFileDropped && !DroppedFile(event->mimeData()).isEmpty() && TakeAsCopy(event))
            event->accept();
        else
            event->ignore();
    }

    TForm& form_;
};

TForm::TForm(const QString& caption) : window_(std::make_unique<TFormWindow>(*this))
{
    window_->setWindowTitle(caption);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setAcceptDrops(true);

    scrollArea_ = new QScrollArea(window_.get());
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);  // the window itself never holds the focus
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollArea_->viewport()->setBackgroundRole(QPalette::Window);
    scrollArea_->viewport()->setAutoFillBackground(true);

    client_ = new ClientArea(scrollArea_);
    client_->setBackgroundRole(QPalette::Window);
    client_->setAutoFillBackground(true);
    // The controls sit at fixed places from the top left: as the client
    // grows or shrinks with the mat, only what it newly shows is painted,
    // not every control again.
    client_->setAttribute(Qt::WA_StaticContents);
    scrollArea_->setWidget(client_);

    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);
}

TForm::~TForm() = default;

QWidget* TForm::Client() const { return client_; }
QWidget* TForm::Window() const { return window_.get(); }
QScrollArea* TForm::ScrollArea() const { return scrollArea_; }

// Until the window is shown its bounds are the ones asked for; from then on
// the user may move and resize it, and the window system knows best, as far
// as it tells.
int32_t TForm::Left() const
{
    return shown_ && WindowSystemTellsPosition() ? window_->frameGeometry().x() : left_;
}
int32_t TForm::Top() const
{
    return shown_ && WindowSystemTellsPosition() ? window_->frameGeometry().y() : top_;
}
int32_t TForm::Width() const { return shown_ ? window_->frameGeometry().width() : width_; }
int32_t TForm::Height() const { return shown_ ? window_->frameGeometry().height() : height_; }

void TForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyBounds();
}

void TForm::ApplyBounds()
{
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const int frameWidth = framed_ ? frame.width() - inner.width() : 0;
    const int frameHeight = framed_ ? frame.height() - inner.height() : 0;
    window_->resize(ClampSize(int64_t{width_} - frameWidth), ClampSize(int64_t{height_} - frameHeight));
    // Once the window exists its frame is placed directly: moving the client
    // area instead lets the window system nudge a frame that starts off-screen.
    const QPoint position(ClampPosition(left_), ClampPosition(top_));
    if (QWindow* handle = window_->windowHandle())
        handle->setFramePosition(position);
    else
        window_->move(position);
}

void TForm::WindowFramed()
{
    if (framed_)
        return;
    framed_ = true;
    ApplyBounds();
}

// A desktop does not let a window grow past the free area of its screen, and
// Qt would allocate the whole window's pixels at its first paint: 6 GB for a
// stored 40000 x 40000. So the size asked for is reduced before the window
// is shown, on the screen that holds its place (or the one Qt picks for it).
// Positions, and sizes of zero or less, are left to the window system.
void TForm::FitToScreen()
{
    const QScreen* screen = QGuiApplication::screenAt(QPoint(ClampPosition(left_), ClampPosition(top_)));
    if (!screen)
        screen = window_->screen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize();
    if (room.isEmpty())
        return;
    width_ = std::min<int32_t>(width_, room.width());
    height_ = std::min<int32_t>(height_, room.height());
}

void TForm::Show()
{
    FitToScreen();
    ApplyBounds();
    window_->setWindowState(Qt::WindowNoState);
    window_->show();
    shown_ = true;
}

void TForm::Close() { window_->close(); }

void TForm::SetIcon(const QIcon& icon) { window_->setWindowIcon(icon); }

void TForm::RunLater(std::function<void()> handler)
{
    QMetaObject::invokeMethod(
        window_.get(), [handler = std::move(handler)] { Guard(handler); }, Qt::QueuedConnection);
}
