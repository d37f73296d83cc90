#pragma once

#include <QObject>
#include <memory>

class QWidget;

// Whether the window manager shows a top-level window of ours minimised. Qt takes a minimise request for
// done the moment it is made, and a window manager may ignore it (weston does, for X windows): this follows
// the window manager's own word (ICCCM's WM_STATE on X11), and Qt's state where there is no other.
class TMinimisedWatch : public QObject
{
    Q_OBJECT
public:
    explicit TMinimisedWatch(QWidget *window);
    ~TMinimisedWatch() override;

    bool IsMinimised() const;

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TFilter;
    QWidget *FWindow;
    std::unique_ptr<TFilter> FFilter;
};
